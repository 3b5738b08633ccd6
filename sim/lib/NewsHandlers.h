#pragma once
// The bus server's news commands: 153 (news items) and 154 (banners) from news.json, the
// city's list or the nationwide one by the request's directory, and 156 (a click report:
// GeneralParam with the item's ID and the list's slot; empty reply, counted).
// In the data file "${WEB}" stands for the operator web host ("http://127.0.0.1:PORT") and
// "${OTHER}" for the web host that is not an operator host, also percent-encoded inside an
// address's query (Placeholders). Main thread only.
#include "protocol/GeneralParam.h"

#include <QList>
#include <QString>

class BusServer;

namespace NewsHandlers {

struct Click {
    int64_t id = 0;
    int64_t slot = 0;
    bool nationwide = false;
};

// dataDir empty: CityListService::defaultDataDir(). False when news.json cannot be read
// (the commands then answer empty lists).
bool registerNewsHandlers(BusServer& server, const QString& webBase, const QString& otherBase,
                          const QString& dataDir = {});
// Click reports received so far (all servers of this process).
[[nodiscard]] const QList<Click>& clicks();
void clearClicks();

}  // namespace NewsHandlers
