#pragma once
// The rows of a journey's plans, as the plan list, the plan detail, the favourites tab and
// the map screen read them: one dictionary per plan with its records ("TransferVector",
// "WalkDistanceVector") and its texts; their order; the service-hours warning; the live
// arrivals a plan list asks for; the points a journey is asked and stored with. Stateless.
//
// Walks and riding distances on the wire are whole metres; a text that carries other words
// ("步行约300米") gives its first number. Time estimate: walks at 72 m/min, each line's
// riding minutes from the reply (else its distance at the line's speed), 5 minutes a change.
#include "protocol/BusLineDirectionVector.h"
#include "protocol/RouteRTimeInfoObj.h"
#include "protocol/Transfer.h"
#include "protocol/WalkStationParamObj.h"
#include "protocol/ZhanZhanSearchParamObj.h"
#include "protocol/ZhanZhanSearchResultObj.h"
#include "shell/RTimeLineObj.h"

#include <QString>
#include <QTime>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace JourneyRows {

// The plans of a reply as rows, plans on one line first, then by estimated time, then by
// riding distance; "FangAnNumber" counts from 1 in that order. A reply whose plan and walk
// lists differ in length gives no rows.
[[nodiscard]] QVariantList getBusProposalResultData(const ZhanZhanSearchResultObj& reply, QTime now);
// One row per plan, in reply order, without "FangAnNumber".
[[nodiscard]] QVariantList getTransfersInfo(const QList<Transfer>& transfers, const QList<WalkStationParamObj>& walks,
                                            QTime now);
// Orders rows by "Time" (or "Distance" when key is "Distance"), plans on one line first; stable.
void sortTransferResult(QVariantList& rows, const QString& key = QStringLiteral("Time"));
// Riding speed in km/h by the line's name: metro ("地铁", "号线") 35, express ("快", "快线",
// or a name starting with "b"/"B") 25, other lines 15.
[[nodiscard]] double getRouteSpeed(const QString& routeName);
// Whether text is one of the "/"-separated parts of any entry of list.
[[nodiscard]] bool strInArray(const QString& text, const QStringList& list);

// Service hours: YES when now lies between the first bus and 'margin' milliseconds before
// the last bus ("HH:mm"; a last bus before the first runs past midnight). Texts that are not
// times answer YES: nothing is known to warn about.
[[nodiscard]] bool isNowInBeginEndTime2(const QString& beginTime, const QString& endTime, qint64 marginMs, QTime now);
// The plan's warning: "%@已过首末班%@-%@" for each line outside its hours, one per line.
[[nodiscard]] QString getEndTimeTips(const Transfer& transfer, QTime now);

// The first number a text carries (0 when none).
[[nodiscard]] qint64 metresOf(const QString& text);
// "步行约%ld米" / "步行约%@千米" (two decimals from 1,000 m), "无需步行" for 0.
[[nodiscard]] QString walkText(qint64 metres);
[[nodiscard]] QString rideText(qint64 metres);      // "车程约%ld米" / "车程约%@千米"
[[nodiscard]] QString durationText(qint64 minutes); // "耗时约%ld分钟" / "耗时约%@小时"

// The line directions of the rows with live arrivals: each plan's first line at its boarding
// stop and, for a change, its second line where it is boarded; each once, no stop lists.
[[nodiscard]] BusLineDirectionVector createBusLineDirectionVector(const QVariantList& rows);
// The key of a line direction at a stop in a live-arrival dictionary. The parts are joined by
// a control character that no name holds, so different lines never share a key.
[[nodiscard]] QString rtimeKey(const QString& routeNumber, const QString& upperOrDown, const QString& stationName);
[[nodiscard]] QString rtimeKey(const RouteRTimeInfoObj& info);
// "最近公交:%d站" / "最近公交:1站" ... and "暂无信息" without live data.
[[nodiscard]] QString nearText(const std::optional<RTimeLineObj>& live);
[[nodiscard]] QString nextText(const std::optional<RTimeLineObj>& live);

// --- points ("name", "lat", "lng"; map coordinates)
// The device's own position: "我的位置" or "当前位置".
[[nodiscard]] bool isMyPosition(const QVariantMap& point);
// A point as history and favourites keep it: the device's own position without the
// coordinates of the moment, any other point as it is (only "name", "lat", "lng").
[[nodiscard]] QVariantMap storedPoint(const QVariantMap& point);
// The device's own position filled in (false when it is not known).
bool fillMyPosition(QVariantMap& point, bool positionKnown, double lat, double lng);
// The journey query for two points: names, and positions moved into device coordinates
// (empty when the point has none).
[[nodiscard]] ZhanZhanSearchParamObj searchParam(const QVariantMap& start, const QVariantMap& end);

}  // namespace JourneyRows
