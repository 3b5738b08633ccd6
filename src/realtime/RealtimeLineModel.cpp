/*
 * Turns a live-arrival reply into the line screen's state. apply picks one reply item: the first
 * in bus-number mode, or the one whose trimmed line and direction match the request in line mode.
 * It rebuilds the stops only when the line, the direction or the stop text changed, and it
 * refreshes the vehicles on every call. All work goes into the copy `next`, which replaces the
 * model only at the end, so an early failure leaves the model untouched. Positions pass through
 * toMap here, so stops, shape, vehicles and the user's position all compare in map coordinates.
 */
#include "realtime/RealtimeLineModel.h"

#include "shell/AppDelegate.h"
#include "shell/BusArrival.h"
#include "platform/GPSAdjust.h"

#include <cmath>
#include <limits>

namespace {

const QString kNotFoundLine = QStringLiteral("没有找到该线路或该线路已停运");
const QString kNotFoundBus = QStringLiteral("暂无该车辆的运营信息...");
const QString kNoSuchLine = QStringLiteral("搜索不到该线路");
const QString kBadReply = QStringLiteral("数据加载失败,请稍候再试...");

// Rejects NaN or infinite values, out-of-range degrees and the exact (0, 0) point; for example
// (0.0, 0.0) gives false while (31.2, 0.0) gives true.
bool usable(double lat, double lng) {
    return std::isfinite(lat) && std::isfinite(lng) && std::fabs(lat) <= 90.0 && std::fabs(lng) <= 180.0 &&
           !(lat == 0.0 && lng == 0.0);
}

// Fixed six decimals, so 31.2 is stored as "31.200000".
QString coordText(double v) { return QString::number(v, 'f', 6); }

// Whitespace-only text counts as empty and gives "-"; any other text is returned with its spaces
// kept.
QString orDash(const QString& text) { return text.trimmed().isEmpty() ? QStringLiteral("-") : text; }

}  // namespace

QPointF RealtimeLineModel::toMap(double lat, double lng) {
    // Unusable points skip GPSAdjust but still come back as (x longitude, y latitude), so callers
    // read both cases the same way.
    if (!usable(lat, lng)) return {lng, lat};
    return GPSAdjust::adjust(QPointF(lng, lat));
}

int RealtimeLineModel::nearestStation(const QStringList& lats, const QStringList& lngs, QPointF position) {
    // Builds a fresh LineGeometry from the text lists on each call; the other overload reuses a
    // geometry that is already built.
    return nearestStation(LineGeometry(lats, lngs), position);
}

// Linear scan over every stop. Only a strictly smaller distance replaces the best, so on a tie the
// earlier row wins; when no stop has a position the result stays -1.
int RealtimeLineModel::nearestStation(const LineGeometry& line, QPointF position) {
    int best = -1;
    qint64 bestMetres = std::numeric_limits<qint64>::max();
    for (int i = 0; i < line.size(); ++i) {
        const auto stop = line.stop(i);
        if (!stop) continue;
        // The position is (x longitude, y latitude), so y is passed first as the latitude.
        const qint64 m = AppDelegate::calcDistanceWith2PointP1Lat(position.y(), position.x(), stop->first, stop->second);
        if (m < bestMetres) {
            bestMetres = m;
            best = i;
        }
    }
    return best;
}

// Assigning a default-constructed model resets every member, including m_selected back to -1.
void RealtimeLineModel::clear() { *this = RealtimeLineModel(); }

bool RealtimeLineModel::selectStation(int index) {
    // An out-of-range row leaves the previous selection in place.
    if (index < 0 || index >= m_names.size()) return false;
    m_selected = index;
    return true;
}

// Priority: a wanted stop found by exact name; else, when a wanted stop is given but missing, the
// nearest stop, the reply's index or row 0, with a toast; else in bus-number mode the reply's
// index or 0 with no toast; else the nearest stop with a toast; else the reply's index or 0.
// Example: wanted stop missing, nearest 3, reply index 5 gives 3. toast must point somewhere
// whenever a toast can be written.
int RealtimeLineModel::chooseStation(const RouteRTimeInfoObj& item, const Context& context, QString* toast) const {
    const int count = static_cast<int>(m_names.size());
    bool ok = false;
    const int replyIndex = item.stationIndex.trimmed().toInt(&ok);
    // The reply's index counts only when it parses and lies inside the stops; "7" with 5 stops
    // gives -1.
    const int fromReply = ok && replyIndex >= 0 && replyIndex < count ? replyIndex : -1;
    const int nearest = context.position ? nearestStation(m_geometry, *context.position) : -1;
    const QString wanted = context.wantedStation.trimmed();
    if (!wanted.isEmpty()) {
        const int at = static_cast<int>(m_names.indexOf(wanted));
        if (at >= 0) return at;
        const int instead = nearest >= 0 ? nearest : (fromReply >= 0 ? fromReply : 0);
        *toast = QStringLiteral("该方向未途径 %1 已为您定位至 %2").arg(wanted, m_names[instead]);
        return instead;
    }
    if (context.mode == Mode::BusNumber) return fromReply >= 0 ? fromReply : 0;
    if (nearest >= 0) {
        *toast = QStringLiteral("已自动定位到最近站点 %1").arg(m_names[nearest]);
        return nearest;
    }
    return fromReply >= 0 ? fromReply : 0;
}

RealtimeLineModel::Outcome RealtimeLineModel::apply(const RouteRTimeInfoVector& reply, const Context& context) {
    Outcome out;
    const auto fail = [&out](Result r, const QString& message) {
        out.result = r;
        out.message = message;
        return out;
    };
    // An empty reply is NotFound, with a message that depends on the mode.
    if (reply.items.isEmpty()) return fail(Result::NotFound, context.mode == Mode::BusNumber ? kNotFoundBus : kNotFoundLine);

    const RouteRTimeInfoObj* item = nullptr;
    if (context.mode == Mode::BusNumber) {
        item = &reply.items.first();
    } else {
        for (const RouteRTimeInfoObj& o : reply.items)
            if (o.routeName.trimmed() == context.routeNumber.trimmed() &&
                o.upperOrDown.trimmed() == context.upperOrDown.trimmed()) {
                item = &o;
                break;
            }
        // In line mode an item that matches neither line nor direction fails before anything
        // changes.
        if (!item) return fail(Result::NotFound, kNoSuchLine);
    }

    // Stop lists that come must agree, whether or not they are new.
    if (!item->allStations.isEmpty() && !item->stationListsMatch()) return fail(Result::BadReply, kBadReply);
    // sameLine compares the untrimmed text. An item on the same line with an empty stop list keeps
    // the current stops and refreshes only the vehicles.
    const bool sameLine = hasStations() && item->routeName == m_info.routeName && item->upperOrDown == m_info.upperOrDown;
    const bool reload = !sameLine || (!item->allStations.isEmpty() && item->allStations != m_allStations);
    RealtimeLineModel next = *this;
    if (reload) {
        // A reload needs a stop list; another line arriving without one fails and the old stops
        // stay.
        if (item->allStations.trimmed().isEmpty()) return fail(Result::NotFound, kNoSuchLine);
        const QString sep{QLatin1Char(RouteRTimeInfoObj::kStationSeparator)};
        const QStringList names = BusArrival::splitString(item->allStations, sep);
        const QStringList lats = BusArrival::splitString(item->allStationLat, sep);
        const QStringList lngs = BusArrival::splitString(item->allStationLng, sep);
        // Names and coordinates must line up row for row; any length mismatch is BadReply.
        if (names.size() != lats.size() || names.size() != lngs.size()) return fail(Result::BadReply, kBadReply);
        next.m_names.clear();
        next.m_lats.clear();
        next.m_lngs.clear();
        for (qsizetype i = 0; i < names.size(); ++i) {
            bool okLat = false, okLng = false;
            const double lat = lats[i].trimmed().toDouble(&okLat), lng = lngs[i].trimmed().toDouble(&okLng);
            next.m_names.append(names[i].trimmed());
            if (okLat && okLng && usable(lat, lng)) {
                const QPointF p = toMap(lat, lng);
                next.m_lats.append(coordText(p.y()));
                next.m_lngs.append(coordText(p.x()));
            } else {  // a stop without a usable position keeps its row
                next.m_lats.append(QString());
                next.m_lngs.append(QString());
            }
        }
        // Built from the converted text, so the geometry holds map coordinates, like the lists.
        next.m_geometry = LineGeometry(next.m_lats, next.m_lngs);
        next.m_allStations = item->allStations;
        next.m_nihePoints.clear();
        if (item->routeNiHePointLatLng)
            for (const PointDouble& p : AppDelegate::getNiHePointsFrmStr(*item->routeNiHePointLatLng)) {
                // Fitted points store x as longitude and y as latitude, so they are passed to
                // toMap as (y, x).
                const QPointF m = toMap(p.y, p.x);
                next.m_nihePoints.append(PointDouble{m.x(), m.y()});
            }
    }

    next.m_buses.clear();
    for (RTimeBusObj bus : item->rTimeBusVector.items) {
        // Without a reload, next.m_names still holds the previous stops, so vehicles are checked
        // against whichever stop list is current.
        if (bus.stationIndex < 0 || bus.stationIndex >= next.m_names.size()) continue;   // not on these stops
        const QPointF b = toMap(bus.bus_lat, bus.bus_lng);
        const QPointF s = toMap(bus.station_lat, bus.station_lng);
        bus.bus_lat = b.y();
        bus.bus_lng = b.x();
        bus.station_lat = s.y();
        bus.station_lng = s.x();
        next.m_buses.append(bus);
    }
    BusArrival::paixu(next.m_buses);
    next.m_info = *item;

    // The stop is rechosen only on a reload. Otherwise the user's selection stays, falling back to
    // row 0 when it is out of range.
    if (reload) next.m_selected = next.chooseStation(*item, context, &out.toast);
    if (next.m_selected < 0 || next.m_selected >= next.m_names.size()) next.m_selected = 0;
    *this = std::move(next);
    out.stationsReloaded = reload;
    return out;
}

QString RealtimeLineModel::title(Mode mode, const QString& busNumber) const {
    if (mode == Mode::BusNumber) return QStringLiteral("%1 [%2]").arg(m_info.routeName, busNumber);
    return m_info.routeName;
}

QString RealtimeLineModel::fromtoText() const {
    if (m_names.isEmpty()) return QStringLiteral("-");
    // A single stop gives "A→A".
    return QStringLiteral("%1→%2").arg(m_names.first(), m_names.last());
}

QString RealtimeLineModel::startEndText() const {
    // Gives "-" only when both times are blank; a single missing time leaves its side empty, for
    // example "06:00-".
    if (m_info.beginTime.trimmed().isEmpty() && m_info.endTime.trimmed().isEmpty()) return QStringLiteral("-");
    return QStringLiteral("%1-%2").arg(m_info.beginTime, m_info.endTime);
}

QString RealtimeLineModel::commonText() const { return orDash(m_info.comments); }

QString RealtimeLineModel::planText() const { return orDash(m_info.planTime); }
