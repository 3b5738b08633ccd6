#pragma once

#include "shell/LocalRouteObj.h"
#include "shell/LocalStationObj.h"

#include <QList>
#include <QString>
#include <QVariantMap>

class BusLineVerObj;

// The local stop and line lists of a city and their files "<code>-stations" and
// "<code>-routes": {"version": text, "stations": [name, ...], "initials": [pinyin, ...]} and
// {"version": text, "routes": [{"routenumber", "upperordown", "from_text", "to_text",
// "begintime", "endtime", "routenumber_py", "from_py", "to_py"}, ...]}.
// Pinyin forms are made when a list arrives from the server and stored with it, so a start
// reads them and needs no transliteration; a file without them (or with a bad one) gets them
// made on load and is written again once. Stateless; main thread only (pinyin).
namespace LocalLists {

struct Stations {
    QString version;
    QList<LocalStationObj> stations;
};
struct Routes {
    QString version;
    QList<LocalRouteObj> routes;
};

// A stop or line name worth keeping: not empty, no control characters, at most 64 characters.
[[nodiscard]] bool isUsableName(const QString& name);

[[nodiscard]] Stations stationsFromNames(const QList<QString>& names, const QString& cityCode);
[[nodiscard]] Routes routesFromLines(const QList<BusLineVerObj>& lines, const QString& cityCode,
                                     const QString& cityName);

// Missing file -> empty; unreadable file -> set aside, empty. Unusable entries are left out.
[[nodiscard]] Stations loadStations(const QString& cityCode);
[[nodiscard]] Routes loadRoutes(const QString& cityCode, const QString& cityName);
bool saveStations(const QString& cityCode, const Stations& stations);
bool saveRoutes(const QString& cityCode, const Routes& routes);

}  // namespace LocalLists
