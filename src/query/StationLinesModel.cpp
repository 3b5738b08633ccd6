/*
 * Turns a lines-at-stop reply into the stop screen's rows. setLines filters and orders the reply,
 * keeping every direction in m_all and one direction per line name in m_shown, and builds the
 * live-arrival request from the shown ones. changeRouteDirection swaps one section to another
 * direction of the same line and rebuilds that request. applyRealtime stores live records keyed by
 * line, direction and stop, and realtimeFor and the text methods read them back per section.
 * Section i means entry i of m_shown and of m_tmpBldv alike, so the two are always rebuilt
 * together.
 */
#include "query/StationLinesModel.h"

#include "shell/BusArrival.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// readAllStation stays false in these request entries. The entry built when a row is opened sets
// it to true.
BusLineDirectionObj directionOf(const BusLineVerObj& line, const QString& station) {
    BusLineDirectionObj d;
    d.routeNumber = line.busName;
    d.upperOrDown = line.upperOrDown;
    d.stationName = station;
    d.readAllStation = false;
    d.isShow = true;
    return d;
}

// Names in natural order: runs of digits compare by value ("7路" before "27路").
int naturalCompare(const QString& a, const QString& b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ie = i, je = j;
            while (ie < a.size() && a[ie].isDigit()) ++ie;
            while (je < b.size() && b[je].isDigit()) ++je;
            // Leading zeros are stripped before comparing, so "007" becomes "7". The lookahead
            // keeps the last digit, so "000" becomes "0" rather than empty.
            const QString da = a.mid(i, ie - i).remove(QRegularExpression(QStringLiteral("^0+(?=.)")));
            const QString db = b.mid(j, je - j).remove(QRegularExpression(QStringLiteral("^0+(?=.)")));
            // Without leading zeros, a shorter digit run is the smaller number, and equal-length
            // runs compare correctly as text. For example, "7" against "27" has lengths 1 and 2,
            // so it returns -1.
            if (da.size() != db.size()) return da.size() < db.size() ? -1 : 1;
            if (const int c = da.compare(db); c != 0) return c;
            i = ie;
            j = je;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    // When one name is a prefix of the other, the one with the shorter remaining tail sorts first,
    // so "7" comes before "7A".
    return (a.size() - i) < (b.size() - j) ? -1 : ((a.size() - i) > (b.size() - j) ? 1 : 0);
}

}  // namespace

QString StationLinesModel::key(const QString& routeNumber, const QString& upperOrDown, const QString& stationName) {
    // The parts are joined with no separator. applyRealtime and realtimeFor must build keys the
    // same way, and both pass m_station as the stop.
    return QStringLiteral("%1%2%3").arg(routeNumber, upperOrDown, stationName);
}

void StationLinesModel::clear() { *this = StationLinesModel(); }

void StationLinesModel::setLines(const BusLineQueryResultVer2& reply, const QString& stationName,
                                 const std::function<bool(const BusLineVerObj&)>& isFollowed) {
    // Clearing first drops the earlier stop's lines, requests and live records, so nothing from it
    // survives into the new rows.
    clear();
    m_station = stationName.trimmed();
    if (m_station.isEmpty())
        for (const BusLineVerObj& l : reply.lines)
            if (l.stationName && !l.stationName->trimmed().isEmpty()) {
                // Fallback: the first line whose optional stationName is not blank names the stop.
                m_station = l.stationName->trimmed();
                break;
            }
    for (const BusLineVerObj& l : reply.lines)
        if (!l.busName.trimmed().isEmpty()) m_all.lines.append(l);

    // An empty isFollowed counts as not followed, so the order then rests on names alone.
    const auto followed = [&](const BusLineVerObj& l) { return isFollowed && isFollowed(l); };
    // stable_sort keeps the reply's order for entries that compare equal. The predicate reads
    // m_station, which is already set to the new stop by this point.
    std::stable_sort(m_all.lines.begin(), m_all.lines.end(), [&](const BusLineVerObj& a, const BusLineVerObj& b) {
        const bool fa = followed(a), fb = followed(b);
        if (fa != fb) return fa;
        if (const int c = naturalCompare(a.busName, b.busName); c != 0) return c < 0;
        // At a terminus the direction that leaves from here comes before the one ending here.
        const bool ea = a.to.trimmed() == m_station, eb = b.to.trimmed() == m_station;
        // Returning eb puts a direction that ends at this stop after one that leaves from it. For
        // example, if a ends here and b does not, the comparator returns false, so a is not placed
        // before b.
        if (ea != eb) return eb;
        return a.upperOrDown < b.upperOrDown;
    });
    // One section per line: its first direction in that order (a followed one first).
    QStringList seen;
    // m_bldv gets every direction, because it is appended before the duplicate check. m_shown
    // keeps only the first direction of each line name, which gives one section per line.
    for (const BusLineVerObj& l : m_all.lines) {
        m_bldv.busLineDirections.append(directionOf(l, m_station));
        if (seen.contains(l.busName)) continue;
        seen.append(l.busName);
        m_shown.lines.append(l);
    }
    m_bldv.stationName = m_station;
    rebuildRequest();
}

void StationLinesModel::rebuildRequest() {
    // Rebuilt from m_shown, so request entry i always belongs to section i.
    m_tmpBldv = BusLineDirectionVector{};
    m_tmpBldv.stationName = m_station;
    for (const BusLineVerObj& l : m_shown.lines) m_tmpBldv.busLineDirections.append(directionOf(l, m_station));
}

bool StationLinesModel::changeRouteDirection(int section) {
    // Out-of-range sections return false, just as a line with only one direction here does.
    if (section < 0 || section >= m_shown.lines.size()) return false;
    const BusLineVerObj& current = m_shown.lines[section];
    // Takes the first entry in sorted order that has the same line name and a different direction.
    for (const BusLineVerObj& l : m_all.lines)
        if (l.busName == current.busName && l.upperOrDown != current.upperOrDown) {
            m_shown.lines[section] = l;
            rebuildRequest();
            return true;
        }
    return false;
}

void StationLinesModel::switchShow(int section) {
    // The request has exactly one entry per section, so this bound matches count().
    if (section < 0 || section >= m_tmpBldv.busLineDirections.size()) return;
    auto& d = m_tmpBldv.busLineDirections[section];
    d.isShow = !d.isShow;
}

int StationLinesModel::applyRealtime(const RouteRTimeInfoVector& reply) {
    int applied = 0;
    for (const RouteRTimeInfoObj& item : reply.items) {
        // A blank stop name in an item is read as this stop, so such items are kept.
        const QString station = item.stationName.trimmed().isEmpty() ? m_station : item.stationName.trimmed();
        if (station != m_station) continue;   // another stop's answer
        // Only the direction currently shown for a line is stored. Items for its other direction,
        // or for lines not on display, are skipped and not counted.
        const bool shown = std::any_of(m_shown.lines.begin(), m_shown.lines.end(), [&](const BusLineVerObj& l) {
            return l.busName == item.routeName && l.upperOrDown == item.upperOrDown;
        });
        if (!shown) continue;
        // insert replaces any earlier record under the same key, so each refresh overwrites the
        // last one.
        m_rtime.insert(key(item.routeName, item.upperOrDown, m_station), BusArrival::parseNearAndNextBusByStation(item));
        ++applied;
    }
    return applied;
}

std::optional<RTimeLineObj> StationLinesModel::realtimeFor(int section) const {
    if (section < 0 || section >= m_shown.lines.size()) return std::nullopt;
    const BusLineVerObj& l = m_shown.lines[section];
    const auto it = m_rtime.constFind(key(l.busName, l.upperOrDown, m_station));
    if (it == m_rtime.constEnd()) return std::nullopt;
    return *it;
}

QString StationLinesModel::routeText(int section) const {
    return section >= 0 && section < m_shown.lines.size() ? m_shown.lines[section].busName : QString();
}

QString StationLinesModel::endStationText(int section) const {
    if (section < 0 || section >= m_shown.lines.size()) return {};
    const BusLineVerObj& l = m_shown.lines[section];
    // For example, "06:00" and "22:00" give "06:00-22:00". Both empty give "-", and only one empty
    // gives "06:00-".
    const QString hours = l.beginTime.isEmpty() && l.endTime.isEmpty() ? QStringLiteral("-")
                                                                       : QStringLiteral("%1-%2").arg(l.beginTime, l.endTime);
    return QStringLiteral("%1 [%2]").arg(l.to, hours);
}

namespace {

// "已到站" or "N站", then where the vehicle is when the reply names it.
QString busText(int32_t amount, const QString& where) {
    // An amount of 0 means the vehicle has arrived. For example, 3 with where "Z" gives "3站 · Z".
    const QString stops = amount == 0 ? QStringLiteral("已到站") : QString::asprintf("%d站", amount);
    const QString place = where.trimmed();
    return place.isEmpty() ? stops : QStringLiteral("%1%2%3").arg(stops, QStringLiteral(" · "), place);
}

}  // namespace

QString StationLinesModel::realtimeText(int section) const {
    const auto rt = realtimeFor(section);
    if (!rt) return QStringLiteral("暂无信息");
    // A negative nearest amount means no vehicle is on its way, so the next vehicle is not looked
    // at.
    if (rt->nearAmount < 0) return QStringLiteral("等待发车...");
    QString text = busText(rt->nearAmount, rt->nearStaionString);
    // The second line is added only when the next amount is not negative.
    if (rt->nextAmoung >= 0) text += QStringLiteral("\n下一辆 ") + busText(rt->nextAmoung, rt->nextStationString);
    return text;
}
