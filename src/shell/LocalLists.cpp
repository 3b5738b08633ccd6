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
    r.upperOrDown = dir;
    r.from = from;
    r.to = to;
    r.begintime = begin;
    r.endtime = end;
    return r;
}

void fillInitials(LocalRouteObj& r) {
    r.routeNumberPY = Pinyin::initials(r.routeNumber);
    r.fromPY = Pinyin::initials(r.from);
    r.toPY = Pinyin::initials(r.to);
}

// Stored initials: lower-case letters and digits only, at most one per character of the name.
bool isInitialsOf(const QVariant& stored, const QString& name) {
    if (stored.typeId() != QMetaType::QString) return false;
    const QString s = stored.toString();
    if (s.size() > name.size()) return false;
    for (const QChar c : s)
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))) return false;
    return true;
}

// The stored initials of a name, or (a file written before they were stored, or a bad entry)
// made now; *made tells which.
QString storedInitials(const QVariant& stored, const QString& name, bool* made) {
    if (isInitialsOf(stored, name)) return stored.toString();
    *made = true;
    return Pinyin::initials(name);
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
        if (!usableRoute(r)) continue;
        fillInitials(r);
        out.routes.append(std::move(r));
    }
    return out;
}

Stations loadStations(const QString& cityCode) {
    Stations out;
    const QString name = LocalFiles::cityFileName(LocalFiles::kStations, cityCode);
    if (name.isEmpty()) return out;
    const auto dict = LocalFiles::loadDictionary(name);
    if (!dict) return out;
    const QVariantList names = dict->value(QStringLiteral("stations")).toList();
    const QVariantList initials = dict->value(QStringLiteral("initials")).toList();
    bool made = false;
    out.stations.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].typeId() != QMetaType::QString) continue;
        const QString station = names[i].toString().trimmed();
        if (!isUsableName(station)) continue;
        out.stations.append(LocalStationObj{cityCode, station, storedInitials(initials.value(i), station, &made)});
    }
    out.version = textOf(*dict, "version");
    if (made) saveStations(cityCode, out);   // the next start reads them
    return out;
}

Routes loadRoutes(const QString& cityCode, const QString& cityName) {
    Routes out;
    const QString name = LocalFiles::cityFileName(LocalFiles::kRoutes, cityCode);
    if (name.isEmpty()) return out;
    const auto dict = LocalFiles::loadDictionary(name);
    if (!dict) return out;
    const QVariantList entries = dict->value(QStringLiteral("routes")).toList();
    bool made = false;
    out.routes.reserve(entries.size());
    for (const QVariant& v : entries) {
        if (v.typeId() != QMetaType::QVariantMap) continue;
        const QVariantMap m = v.toMap();
        LocalRouteObj r = makeRoute(cityCode, cityName, textOf(m, "routenumber"), textOf(m, "upperordown"),
                                    textOf(m, "from_text"), textOf(m, "to_text"), textOf(m, "begintime"),
                                    textOf(m, "endtime"));
        if (!usableRoute(r)) continue;
        r.routeNumberPY = storedInitials(m.value(QStringLiteral("routenumber_py")), r.routeNumber, &made);
        r.fromPY = storedInitials(m.value(QStringLiteral("from_py")), r.from, &made);
        r.toPY = storedInitials(m.value(QStringLiteral("to_py")), r.to, &made);
        out.routes.append(std::move(r));
    }
    out.version = textOf(*dict, "version");
    if (made) saveRoutes(cityCode, out);   // the next start reads them
    return out;
}

bool saveStations(const QString& cityCode, const Stations& stations) {
    const QString name = LocalFiles::cityFileName(LocalFiles::kStations, cityCode);
    if (name.isEmpty()) return false;
    QVariantList names, initials;
    names.reserve(stations.stations.size());
    initials.reserve(stations.stations.size());
    for (const LocalStationObj& s : stations.stations) {
        names.append(s.stationName);
        initials.append(s.stationNamePY);
    }
    return LocalFiles::saveDictionary(name, QVariantMap{{QStringLiteral("version"), stations.version},
                                                        {QStringLiteral("stations"), names},
                                                        {QStringLiteral("initials"), initials}});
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
                                {QStringLiteral("endtime"), r.endtime},
                                {QStringLiteral("routenumber_py"), r.routeNumberPY},
                                {QStringLiteral("from_py"), r.fromPY},
                                {QStringLiteral("to_py"), r.toPY}});
    return LocalFiles::saveDictionary(name, QVariantMap{{QStringLiteral("version"), routes.version},
                                                        {QStringLiteral("routes"), list}});
}

}  // namespace LocalLists
