#pragma once
// The benchmarks' large city: 15,000 stops and 1,500 line directions, made once per process
// and saved as the program saves the lists it gets from the server.
#include "protocol/BusLineVerObj.h"
#include "shell/LocalLists.h"

#include <QList>
#include <QString>

namespace LargeCity {

inline constexpr int kStops = 15000;
inline constexpr int kLines = 1500;

inline QString stopName(int i) {
    static const char16_t* parts[] = {u"火车东站", u"武林广场", u"西湖文化广场", u"黄龙体育中心", u"城站", u"龙翔桥"};
    return QString::fromUtf16(parts[i % 6]) + QString::number(i);
}

// The lists of city `code` with the given data version (pinyin made once per process).
inline const LocalLists::Stations& stations(const QString& code, const QString& version) {
    static LocalLists::Stations made = [&] {
        QList<QString> names;
        for (int i = 0; i < kStops; ++i) names.append(stopName(i));
        return LocalLists::stationsFromNames(names, code);
    }();
    made.version = version;
    return made;
}

inline const LocalLists::Routes& routes(const QString& code, const QString& cityName, const QString& version) {
    static LocalLists::Routes made = [&] {
        QList<BusLineVerObj> lines;
        for (int i = 0; i < kLines; ++i) {
            BusLineVerObj l;
            l.busName = QStringLiteral("%1路").arg(i / 2);
            l.upperOrDown = QString::number(i % 2);
            l.from = stopName(i);
            l.to = stopName(i + 7);
            l.beginTime = QStringLiteral("06:00");
            l.endTime = QStringLiteral("22:00");
            lines.append(l);
        }
        return LocalLists::routesFromLines(lines, code, cityName);
    }();
    made.version = version;
    return made;
}

// Saves both lists as city `code`'s files in the current documents directory.
inline bool save(const QString& code, const QString& cityName, const QString& version) {
    return LocalLists::saveStations(code, stations(code, version)) &&
           LocalLists::saveRoutes(code, routes(code, cityName, version));
}

}  // namespace LargeCity
