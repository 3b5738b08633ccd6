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

// The most entries a city's lists may have. The largest bus networks have about 1,600 lines
// (3,200 line directions) and well under 20,000 stop names; the benchmarks' large city has
// 15,000 stops and 1,500 directions. A reply or a file of more is refused whole: every start in
// the city reads its files.
inline constexpr qsizetype kMaxStations = 50000;
inline constexpr qsizetype kMaxRoutes = 10000;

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

// Missing file -> empty; unreadable file, or one of more entries than kMaxStations or
// kMaxRoutes -> set aside, empty. Unusable entries are left out.
[[nodiscard]] Stations loadStations(const QString& cityCode);
[[nodiscard]] Routes loadRoutes(const QString& cityCode, const QString& cityName);
bool saveStations(const QString& cityCode, const Stations& stations);
bool saveRoutes(const QString& cityCode, const Routes& routes);

}  // namespace LocalLists
