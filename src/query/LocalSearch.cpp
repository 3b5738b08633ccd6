/*
 * Matches typed text against lower-case keys prepared once by setLists, putting name-prefix
 * matches ahead of the rest while each group keeps the lists' order.
 */
#include "query/LocalSearch.h"

namespace {

// Reports whether text occurs in key and raises prefix when it occurs at the start; prefix is only
// ever set and never cleared, so calls on several keys combine.
bool startsOrContains(const QString& key, const QString& text, bool& prefix) {
    const qsizetype at = key.indexOf(text);
    if (at < 0) return false;
    prefix = prefix || at == 0;
    return true;
}

}  // namespace

QString LocalSearch::bounded(const QString& text) {
    QString t = text.trimmed();
    if (t.size() > kMaxTextLength) {
        qsizetype cut = kMaxTextLength;
        // A lone high surrogate must not end the text: when the 32nd unit is one, only 31 units
        // are kept.
        if (t.at(cut - 1).isHighSurrogate()) --cut;
        t.truncate(cut);
        // Trimmed again, since the cut may end on a space.
        t = t.trimmed();
    }
    return t;
}

QString LocalSearch::normalized(const QString& text) { return bounded(text).toLower(); }

void LocalSearch::setLists(const QList<LocalRouteObj>& routes, const QList<LocalStationObj>& stations) {
    m_routes = routes;
    m_stations = stations;
    m_routeKeys.clear();
    m_routeKeys.reserve(routes.size());
    for (const LocalRouteObj& r : routes)
        m_routeKeys.append({r.routeNumber.toLower(), r.routeNumberPY.toLower(), r.from.toLower(), r.fromPY.toLower(),
                            r.to.toLower(), r.toPY.toLower()});
    m_stationKeys.clear();
    m_stationKeys.reserve(stations.size());
    for (const LocalStationObj& s : stations) m_stationKeys.append({s.stationName.toLower(), s.stationNamePY.toLower()});
}

QList<int> LocalSearch::searchRoute(const QString& text) const {
    const QString t = normalized(text);
    QList<int> first, rest;
    if (t.isEmpty()) return first;
    for (int i = 0; i < m_routeKeys.size(); ++i) {
        const RouteKeys& k = m_routeKeys[i];
        bool prefix = false;
        const bool inName = startsOrContains(k.name, t, prefix);
        // Both name keys are tested before the ||, so prefix means a start in the name or in its
        // initials; a match only in an end stop always goes to rest.
        const bool byName = startsOrContains(k.namePY, t, prefix) || inName;
        if (byName && prefix) {
            first.append(i);
        } else if (byName || k.from.contains(t) || k.fromPY.contains(t) || k.to.contains(t) || k.toPY.contains(t)) {
            rest.append(i);
        }
    }
    first.append(rest);
    return first;
}

QList<int> LocalSearch::searchStation(const QString& text) const {
    const QString t = normalized(text);
    QList<int> first, rest;
    if (t.isEmpty()) return first;
    for (int i = 0; i < m_stationKeys.size(); ++i) {
        const StationKeys& k = m_stationKeys[i];
        bool prefix = false;
        const bool inName = startsOrContains(k.name, t, prefix);
        if (startsOrContains(k.namePY, t, prefix) || inName) (prefix ? first : rest).append(i);
    }
    first.append(rest);
    return first;
}
