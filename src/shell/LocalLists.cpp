#include "shell/LocalLists.h"

#include "protocol/BusLineVerObj.h"
#include "shell/LocalFiles.h"
#include "shell/Pinyin.h"

#include <QVariantList>

namespace LocalLists {

namespace {

QString textOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    return v.typeId() == QMetaType::QString ? v.toString().trimmed() : QString();
}

bool isShortText(const QString& s) {
    if (s.size() > 64) return false;
    for (const QChar c : s)
        if (c.category() == QChar::Other_Control) return false;
    return true;
}

LocalRouteObj makeRoute(const QString& code, const QString& cityName, const QString& number, const QString& dir,
                        const QString& from, const QString& to, const QString& begin, const QString& end) {
    LocalRouteObj r;
    r.cityCode = code;
    r.cityName = cityName;
    r.routeNumber = number;
    r.routeNumberPY = Pinyin::initials(number);
    r.upperOrDown = dir;
    r.from = from;
    r.fromPY = Pinyin::initials(from);
    r.to = to;
    r.toPY = Pinyin::initials(to);
    r.begintime = begin;
    r.endtime = end;
    return r;
}

bool usableRoute(const LocalRouteObj& r) {
    return isUsableName(r.routeNumber) && isShortText(r.upperOrDown) && isShortText(r.from) && isShortText(r.to) &&
           isShortText(r.begintime) && isShortText(r.endtime);
}

}  // namespace

bool isUsableName(const QString& name) { return !name.trimmed().isEmpty() && isShortText(name); }

Stations stationsFromNames(const QList<QString>& names, const QString& cityCode) {
    Stations out;
    out.stations.reserve(names.size());
    for (const QString& raw : names) {
        const QString name = raw.trimmed();
        if (!isUsableName(name)) continue;
        out.stations.append(LocalStationObj{cityCode, name, Pinyin::initials(name)});
    }
    return out;
}

Routes routesFromLines(const QList<BusLineVerObj>& lines, const QString& cityCode, const QString& cityName) {
    Routes out;
    out.routes.reserve(lines.size());
    for (const BusLineVerObj& l : lines) {
        LocalRouteObj r = makeRoute(cityCode, cityName, l.busName.trimmed(), l.upperOrDown.trimmed(), l.from.trimmed(),
                                    l.to.trimmed(), l.beginTime.trimmed(), l.endTime.trimmed());
        if (usableRoute(r)) out.routes.append(std::move(r));
    }
    return out;
}

Stations loadStations(const QString& cityCode) {
    Stations out;
    const QString name = LocalFiles::cityFileName(LocalFiles::kStations, cityCode);
    if (name.isEmpty()) return out;
    const auto dict = LocalFiles::loadDictionary(name);
    if (!dict) return out;
    QList<QString> names;
    for (const QVariant& v : dict->value(QStringLiteral("stations")).toList())
        if (v.typeId() == QMetaType::QString) names.append(v.toString());
    out = stationsFromNames(names, cityCode);
    out.version = textOf(*dict, "version");
    return out;
}

Routes loadRoutes(const QString& cityCode, const QString& cityName) {
    Routes out;
    const QString name = LocalFiles::cityFileName(LocalFiles::kRoutes, cityCode);
    if (name.isEmpty()) return out;
    const auto dict = LocalFiles::loadDictionary(name);
    if (!dict) return out;
    const QVariantList entries = dict->value(QStringLiteral("routes")).toList();
    out.routes.reserve(entries.size());
    for (const QVariant& v : entries) {
        if (v.typeId() != QMetaType::QVariantMap) continue;
        const QVariantMap m = v.toMap();
        LocalRouteObj r = makeRoute(cityCode, cityName, textOf(m, "routenumber"), textOf(m, "upperordown"),
                                    textOf(m, "from_text"), textOf(m, "to_text"), textOf(m, "begintime"),
                                    textOf(m, "endtime"));
        if (usableRoute(r)) out.routes.append(std::move(r));
    }
    out.version = textOf(*dict, "version");
    return out;
}

bool saveStations(const QString& cityCode, const Stations& stations) {
    const QString name = LocalFiles::cityFileName(LocalFiles::kStations, cityCode);
    if (name.isEmpty()) return false;
    QVariantList names;
    names.reserve(stations.stations.size());
    for (const LocalStationObj& s : stations.stations) names.append(s.stationName);
    return LocalFiles::saveDictionary(name, QVariantMap{{QStringLiteral("version"), stations.version},
                                                        {QStringLiteral("stations"), names}});
}

bool saveRoutes(const QString& cityCode, const Routes& routes) {
    const QString name = LocalFiles::cityFileName(LocalFiles::kRoutes, cityCode);
    if (name.isEmpty()) return false;
    QVariantList list;
    list.reserve(routes.routes.size());
    for (const LocalRouteObj& r : routes.routes)
        list.append(QVariantMap{{QStringLiteral("routenumber"), r.routeNumber},
                                {QStringLiteral("upperordown"), r.upperOrDown},
                                {QStringLiteral("from_text"), r.from},
                                {QStringLiteral("to_text"), r.to},
                                {QStringLiteral("begintime"), r.begintime},
                                {QStringLiteral("endtime"), r.endtime}});
    return LocalFiles::saveDictionary(name, QVariantMap{{QStringLiteral("version"), routes.version},
                                                        {QStringLiteral("routes"), list}});
}

}  // namespace LocalLists
