#pragma once
// Choices of the journey query (command 120) that the application and the simulated planner
// share: the request's version, the reply's flag, the texts of the plan records and the
// figures of the time estimate.
#include <cstdint>

namespace JourneyConventions {

// ZhanZhanSearchParamObj.version the application sends. A request with a lower version is
// answered as an older server did: plan records that end after field 24.
inline constexpr int32_t kRequestVersion = 2;

// ZhanZhanSearchResultObj.flag and BusProposalReusult.flag.
inline constexpr int32_t kFlagNothingFound = 0;   // both ends known, no plan joins them
inline constexpr int32_t kFlagPlans = 1;          // at least one plan
inline constexpr int32_t kFlagUnknownEnd = -1;    // an end is neither a stop nor a usable position

// Walks, riding distances ("startWalk", "endWalk", "startBusDistance", "endBusDistance") are
// whole metres in decimal digits; "startPlanTime" / "endPlanTime" the estimated riding minutes
// of that line, in digits. Positions are device coordinates with six decimals.

// The time estimate: walking at 1.2 m/s, riding at the line's speed plus the dwell at each
// stop passed, and a fixed penalty for a change of line.
inline constexpr double kWalkMetresPerMinute = 72.0;
inline constexpr double kChangePenaltyMinutes = 5.0;

// How far the ends and a walking change reach, in metres (straight line).
inline constexpr double kEndRadiusMetres = 1000.0;
inline constexpr int kMaxEndStops = 8;
inline constexpr double kWalkingChangeMetres = 400.0;

// At most this many plans of each kind (on one line, with a change) in one answer.
inline constexpr int kMaxDirectPlans = 5;
inline constexpr int kMaxChangePlans = 6;

}  // namespace JourneyConventions
