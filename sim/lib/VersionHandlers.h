#pragma once
// The bus server's stop and line data version checks (commands 40 and 41): each city
// directory has a stop-name index and a line list with a version (sim/data/local-lists.json,
// or data given directly). A request that already holds the current version gets that version
// and no entries; any other gets everything. Main thread only.
#include <QJsonObject>
#include <QString>

class BusServer;

namespace VersionHandlers {

// Reads local-lists.json from dataDir (empty: CityListService::defaultDataDir()).
// False when the file cannot be read; the handlers are registered either way.
bool registerVersionHandlers(BusServer& server, const QString& dataDir = {});
// The same with the data given as the file's object.
void registerVersionHandlers(BusServer& server, const QJsonObject& data);

}  // namespace VersionHandlers
