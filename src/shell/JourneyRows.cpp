/*
 * Turns a bus journey search reply into display rows and supports the screens that use them.
 * getBusProposalResultData pairs each transfer with its walk record through getTransfersInfo. That
 * step computes walking, riding, stops, minutes and service-hour tips. sortTransferResult then
 * orders the rows, and each row is numbered. createBusLineDirectionVector reads the same rows back
 * to build a deduplicated real-time query, with rtimeKey as the shared key form. The remaining
 * helpers format texts, fill in or strip "my position" points, and build search parameters.
 */
#include "shell/JourneyRows.h"

#include "platform/GPSAdjust.h"
#include "protocol/JourneyConventions.h"
#include "shell/AppDelegate.h"
#include "shell/TransferNames.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace JourneyRows {

namespace {

// 900000 ms is 15 minutes: a leg counts as out of service from 15 minutes before its last
// departure.
constexpr qint64 kServiceMarginMs = 900000;
// The unit separator cannot occur in the parts, so ("1", "23") and ("12", "3") give different
// keys.
const QChar kKeySeparator(0x1F);

QString s(const char* key) { return QString::fromLatin1(key); }

double legMinutes(const QString& planTime, qint64 metres, const QString& route) {
    bool ok = false;
    // A plan time that parses and is non-negative is used as given. Otherwise minutes are derived
    // from distance: at 15 km/h the speed is 250 m per minute, so 3000 m gives 12.
    const double given = planTime.trimmed().toDouble(&ok);
    if (ok && given >= 0) return given;
    return metres / (getRouteSpeed(route) * 1000.0 / 60.0);
}

bool hasText(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); }

std::optional<QTime> timeOf(const QString& text) {
    // "HH:mm" is tried first and "H:mm" second, so both "06:05" and "6:05" parse.
    const QTime t = QTime::fromString(text.trimmed(), QStringLiteral("HH:mm"));
    if (t.isValid()) return t;
    const QTime h = QTime::fromString(text.trimmed(), QStringLiteral("H:mm"));
    return h.isValid() ? std::optional<QTime>(h) : std::nullopt;
}

}  // namespace

qint64 metresOf(const QString& text) {
    // Takes the first run of digits: "步行350米" gives 350, text with no digits gives 0, and "1.5"
    // gives 1.
    static const QRegularExpression digits(QStringLiteral("(\\d+)"));
    const auto m = digits.match(text);
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

QString walkText(qint64 metres) {
    // Zero or negative metres show the no-walk text. 999 shows metres, and 1234 shows "1.23"
    // kilometres.
    if (metres <= 0) return QStringLiteral("无需步行");
    if (metres < 1000) return QStringLiteral("步行约%1米").arg(metres);
    return QStringLiteral("步行约%1千米").arg(QString::asprintf("%.2f", metres / 1000.0));
}

QString rideText(qint64 metres) {
    if (metres < 1000) return QStringLiteral("车程约%1米").arg(metres);
    return QStringLiteral("车程约%1千米").arg(QString::asprintf("%.2f", metres / 1000.0));
}

QString durationText(qint64 minutes) {
    // 59 minutes shows minutes, and 90 minutes shows "1.50" hours.
    if (minutes < 60) return QStringLiteral("耗时约%1分钟").arg(minutes);
    return QStringLiteral("耗时约%1小时").arg(QString::asprintf("%.2f", minutes / 60.0));
}

double getRouteSpeed(const QString& routeName) {
    const QString name = routeName.trimmed();
    // The speeds are in km/h: metro-like names get 35, names with 快 or starting with b or B get
    // 25, and all others get 15.
    if (name.contains(QStringLiteral("地铁")) || name.contains(QStringLiteral("号线"))) return 35.0;
    if (name.contains(QStringLiteral("快")) || name.startsWith(QLatin1Char('b'), Qt::CaseInsensitive)) return 25.0;
    return 15.0;
}

bool strInArray(const QString& text, const QStringList& list) {
    for (const QString& entry : list)
        if (entry.split(QLatin1Char('/')).contains(text)) return true;
    return false;
}

bool isNowInBeginEndTime2(const QString& beginTime, const QString& endTime, qint64 marginMs, QTime now) {
    const auto begin = timeOf(beginTime), end = timeOf(endTime);
    // A begin or end time that cannot be read counts as in service, so no tip is shown.
    if (!begin || !end) return true;
    const int day = 24 * 3600 * 1000;
    const int b = begin->msecsSinceStartOfDay();
    int e = end->msecsSinceStartOfDay();
    int n = now.msecsSinceStartOfDay();
    // For a service from 05:30 to 00:30, the end becomes 24:30 and a time of 00:10 becomes 24:10.
    // That is within the end minus 15 minutes (24:15), so it counts as in service.
    if (e < b) {   // past midnight
        e += day;
        if (n < b) n += day;
    }
    // For a service from 06:00 to 22:00 with the time at 21:50, the limit is 21:45, so the check
    // fails and a tip is shown.
    return n >= b && n <= e - marginMs;
}

QString getEndTimeTips(const Transfer& t, QTime now) {
    QString first;
    if (!isNowInBeginEndTime2(t.startBeginTime, t.startEndTime, kServiceMarginMs, now))
        first = QStringLiteral("%1已过首末班%2-%3").arg(TransferNames::getStartRouteNumber(t), t.startBeginTime, t.startEndTime);
    // Only a journey with a change (transferType 1) checks its second leg. When both legs fail,
    // the two lines are joined by a newline.
    if (t.transferType != 1 || isNowInBeginEndTime2(t.endBeginTime, t.endEndTime, kServiceMarginMs, now)) return first;
    const QString second =
        QStringLiteral("%1已过首末班%2-%3").arg(TransferNames::getEndRouteNumber(t), t.endBeginTime, t.endEndTime);
    return first.isEmpty() ? second : first + QLatin1Char('\n') + second;
}

QVariantList getTransfersInfo(const QList<Transfer>& transfers, const QList<WalkStationParamObj>& walks, QTime now) {
    QVariantList rows;
    // Transfers and walks are paired by index, so lists of unequal length give no rows at all.
    if (transfers.size() != walks.size()) return rows;
    for (qsizetype i = 0; i < transfers.size(); ++i) {
        const Transfer& t = transfers[i];
        const WalkStationParamObj& w = walks[i];
        const bool change = t.transferType == 1;
        const QString first = TransferNames::getStartRouteNumber(t);
        const QString second = change ? TransferNames::getEndRouteNumber(t) : QString();
        const qint64 startWalk = metresOf(w.startWalk), endWalk = metresOf(w.endWalk);
        qint64 changeWalk = 0;
        // The walk between change stations is added only when all four coordinate texts are
        // non-blank; otherwise it stays 0.
        if (change && hasText(t.startChangeStationLat) && hasText(t.startChangeStationLng) &&
            hasText(t.endChangeStationLat) && hasText(t.endChangeStationLng))
            changeWalk = AppDelegate::calcDistanceWith2PointP1Lat(t.startChangeStationLat->toDouble(), t.startChangeStationLng->toDouble(),
                                                                  t.endChangeStationLat->toDouble(), t.endChangeStationLng->toDouble());
        const qint64 ride1 = metresOf(t.startBusDistance), ride2 = change ? metresOf(t.endBusDistance) : 0;
        // Stop counts are clamped at 0, so station orders that run backwards never give a negative
        // count.
        const qint64 stops1 = std::max(0, (change ? t.changeStationOrderInStartRouteNumber : t.endStationOrder) - t.startStationOrder);
        const qint64 stops2 = change ? std::max(0, t.endStationOrder - t.changeStationOrderInEndRouteNumber) : 0;
        const qint64 walking = startWalk + changeWalk + endWalk;
        double minutes = walking / JourneyConventions::kWalkMetresPerMinute + legMinutes(t.startPlanTime, ride1, first);
        if (change) minutes += legMinutes(t.endPlanTime, ride2, second) + JourneyConventions::kChangePenaltyMinutes;
        // Minutes are rounded up, so an estimate of 17.2 shows as 18.
        const qint64 wholeMinutes = static_cast<qint64>(std::ceil(minutes));

        QVariantMap row;
        // The raw records are stored so that sorting and createBusLineDirectionVector can read the
        // transfer back from the row.
        row.insert(s("TransferVector"), QVariant::fromValue(t));
        row.insert(s("WalkDistanceVector"), QVariant::fromValue(w));
        // Boarded where the journey starts: no walk of 0 m.
        row.insert(s("startwalk"), startWalk > 0 ? QStringLiteral("步行%1米 在 ").arg(startWalk) : QStringLiteral("在 "));
        row.insert(s("startstation"), t.startStationName);
        if (change) {
            row.insert(s("hc_chengzuo_tip"), QStringLiteral("乘坐 "));
            row.insert(s("hc_start_route"), first);
            row.insert(s("hc_dao_tip"), QStringLiteral("到 "));
            row.insert(s("hc_station1"), TransferNames::getStartChangeStationName(t));
            row.insert(s("hc_tip"), QStringLiteral("换乘 "));
            row.insert(s("hc_end_route"), second);
            row.insert(s("hc_station2"), TransferNames::getEndChangeStationName(t));
            row.insert(s("hcStations_distance"), QString::number(changeWalk));
        } else {
            row.insert(s("zd_chengzuo_tip"), QStringLiteral("乘坐 直达线路 "));
            row.insert(s("zd_route"), first);
        }
        row.insert(s("tip_pass_time"), getEndTimeTips(t, now));
        // Time, Distance and WalkDistance are stored as numbers so the sort key can compare them
        // as integers.
        row.insert(s("Time"), wholeMinutes);
        row.insert(s("Distance"), ride1 + ride2);
        row.insert(s("WalkDistance"), walking);
        row.insert(s("max_stations"), stops1 + stops2);
        row.insert(s("max_stations_tips"), QString::number(stops1 + stops2));
        row.insert(s("max_walk_distance"), walkText(walking));
        row.insert(s("max_station_distance"), rideText(ride1 + ride2));
        row.insert(s("max_bus_time"), durationText(wholeMinutes));
        rows.append(row);
    }
    return rows;
}

void sortTransferResult(QVariantList& rows, const QString& key) {
    // The sort is stable, so rows that tie on every test keep the order of getTransfersInfo.
    std::stable_sort(rows.begin(), rows.end(), [&key](const QVariant& a, const QVariant& b) {
        const QVariantMap x = a.toMap(), y = b.toMap();
        const bool xChange = x.value(s("TransferVector")).value<Transfer>().transferType == 1;
        const bool yChange = y.value(s("TransferVector")).value<Transfer>().transferType == 1;
        // Direct journeys always come before journeys with a change, whatever the key.
        if (xChange != yChange) return !xChange;
        const qint64 xv = x.value(key).toLongLong(), yv = y.value(key).toLongLong();
        if (xv != yv) return xv < yv;
        // Rows that tie on the key are ordered by riding distance.
        return x.value(s("Distance")).toLongLong() < y.value(s("Distance")).toLongLong();
    });
}

QVariantList getBusProposalResultData(const ZhanZhanSearchResultObj& reply, QTime now) {
    // A reply whose lists do not match gives no rows before any row is built.
    if (!reply.busProposal.listsMatch()) return {};
    QVariantList rows = getTransfersInfo(reply.busProposal.transferArr, reply.busProposal.walkStationParamArr, now);
    sortTransferResult(rows);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QVariantMap row = rows[i].toMap();
        // Numbers are assigned after sorting and start at 1, so FangAnNumber follows the displayed
        // order.
        row.insert(s("FangAnNumber"), QString::number(i + 1));
        rows[i] = row;
    }
    return rows;
}

QString rtimeKey(const QString& routeNumber, const QString& upperOrDown, const QString& stationName) {
    // Each part is trimmed, so " 12路" and "12路" give the same key.
    return routeNumber.trimmed() + kKeySeparator + upperOrDown.trimmed() + kKeySeparator + stationName.trimmed();
}

QString rtimeKey(const RouteRTimeInfoObj& info) { return rtimeKey(info.routeName, info.upperOrDown, info.stationName); }

BusLineDirectionVector createBusLineDirectionVector(const QVariantList& rows) {
    BusLineDirectionVector vector;
    QSet<QString> asked;
    const auto add = [&](const QString& route, const QString& direction, const QString& station) {
        // A leg with a blank route or station is not queried.
        if (route.trimmed().isEmpty() || station.trimmed().isEmpty()) return;
        // A route, direction and station already asked for by an earlier row is queried once only.
        if (asked.contains(rtimeKey(route, direction, station))) return;
        asked.insert(rtimeKey(route, direction, station));
        BusLineDirectionObj d;
        d.routeNumber = route;
        d.upperOrDown = direction;
        d.stationName = station;
        d.readAllStation = false;
        vector.busLineDirections.append(d);
    };
    for (const QVariant& v : rows) {
        const QVariant record = v.toMap().value(s("TransferVector"));
        // A row without a stored Transfer is skipped rather than read as an empty one.
        if (!record.canConvert<Transfer>()) continue;
        const Transfer t = record.value<Transfer>();
        add(TransferNames::getStartRouteNumber(t), t.startUpperOrDown, t.startStationName);
        if (t.transferType == 1)
            add(TransferNames::getEndRouteNumber(t), t.endUpperOrDown, TransferNames::getEndChangeStationName(t));
    }
    return vector;
}

QString nearText(const std::optional<RTimeLineObj>& live) {
    if (!live) return QStringLiteral("暂无信息");
    // With no live record the text says so plainly; a negative count means the record holds no
    // nearest bus.
    if (live->nearAmount < 0) return QStringLiteral("最近公交:暂无信息");
    return QStringLiteral("最近公交:%1站").arg(live->nearAmount);
}

QString nextText(const std::optional<RTimeLineObj>& live) {
    if (!live || live->nextAmoung < 0) return QStringLiteral("下一公交:暂无信息");
    return QStringLiteral("下一公交:%1站").arg(live->nextAmoung);
}

bool isMyPosition(const QVariantMap& point) {
    const QString name = point.value(s("name")).toString().trimmed();
    return name == QStringLiteral("我的位置") || name == QStringLiteral("当前位置");
}

// A "my position" point is stored with empty coordinates, so fillMyPosition must give it the
// current position before it is used.
QVariantMap storedPoint(const QVariantMap& point) {
    QVariantMap out{{s("name"), point.value(s("name")).toString()},
                    {s("lat"), point.value(s("lat")).toString()},
                    {s("lng"), point.value(s("lng")).toString()}};
    if (isMyPosition(point)) {
        out.insert(s("lat"), QString());
        out.insert(s("lng"), QString());
    }
    return out;
}

bool fillMyPosition(QVariantMap& point, bool positionKnown, double lat, double lng) {
    // Points other than "my position" are left untouched and count as ready.
    if (!isMyPosition(point)) return true;
    // Returns false and leaves the point unchanged when no position is known.
    if (!positionKnown) return false;
    point.insert(s("lat"), QString::asprintf("%f", lat));
    point.insert(s("lng"), QString::asprintf("%f", lng));
    return true;
}

ZhanZhanSearchParamObj searchParam(const QVariantMap& start, const QVariantMap& end) {
    // A point whose lat or lng text does not parse leaves both fields empty. A parsed point is
    // converted with unAdjustCoordinate and written with six decimals.
    const auto device = [](const QVariantMap& p, QString& lat, QString& lng) {
        bool okLat = false, okLng = false;
        const double la = p.value(s("lat")).toString().toDouble(&okLat);
        const double ln = p.value(s("lng")).toString().toDouble(&okLng);
        if (!okLat || !okLng) return;
        const CLLocationCoordinate2D d = GPSAdjust::unAdjustCoordinate(CLLocationCoordinate2D{la, ln});
        lat = QString::number(d.latitude, 'f', 6);
        lng = QString::number(d.longitude, 'f', 6);
    };
    ZhanZhanSearchParamObj p;
    p.StartPointName = start.value(s("name")).toString();
    p.EndPointName = end.value(s("name")).toString();
    device(start, p.StartPointLat, p.StartPointLng);
    device(end, p.EndPointLat, p.EndPointLng);
    // Points are set separately, so one unreadable point does not clear the other's coordinates.
    p.version = JourneyConventions::kRequestVersion;
    return p;
}

}  // namespace JourneyRows
