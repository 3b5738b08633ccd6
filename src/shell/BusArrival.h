#pragma once
// How far vehicles are from a stop, their order along a line, the near-and-next summary and
// the arrival reminder rule. Stateless.
//
// Positions: a vehicle's stationIndex and a stop's order are positions (from 0) in the line
// direction's stop list. statusType: "0" at the stop, "1" on the way to it, "2" waiting at
// the first stop before leaving (counted as at the stop).
//
// Distance in stops to the waiting stop w: a vehicle at stop i is w - i stops away; one on
// the way to stop i is between i - 1 and i and counts w - i + 1 (it still has stop i ahead);
// a vehicle past w has no distance.
#include "protocol/RTimeBusObj.h"
#include "protocol/RouteRTimeInfoObj.h"
#include "shell/RTimeLineObj.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace BusArrival {

inline constexpr char kAtStop[] = "0";
inline constexpr char kComing[] = "1";
inline constexpr char kWaiting[] = "2";

// Stops the vehicle still has to travel to reach the stop at waitIndex; nullopt when it is past.
[[nodiscard]] std::optional<int> stopsBefore(const RTimeBusObj& bus, int waitIndex);

// Orders vehicles along the line: by position (a vehicle on the way to stop i before one at
// stop i), then by vehicle number. Stable.
void paixu(QList<RTimeBusObj>& buses);

// Nearest and next vehicle to the line's stop (stationIndex of the record). A stop index that
// is not a number gives no vehicles.
[[nodiscard]] RTimeLineObj parseNearAndNextBusByStation(const RouteRTimeInfoObj& info);

// Parts of text between separators, empty parts kept (parallel lists stay aligned); an empty
// text gives no parts, an empty separator the whole text.
[[nodiscard]] QStringList splitString(const QString& text, const QString& separator);

// The arrival reminder: with notify 1 to 5 ("距离N站"), a vehicle at most notify stops before
// the chosen stop is due (stationOrder - busIndex from 0 to notify). notify 0 ("不提醒") and
// anything out of 1..5 never ring; a vehicle past the stop never rings.
[[nodiscard]] bool reminderDue(qint64 notify, qint64 busIndex, qint64 stationOrder);

}  // namespace BusArrival
