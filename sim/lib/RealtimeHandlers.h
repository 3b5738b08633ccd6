#pragma once
// The bus server's live-arrival and line/stop commands, answered from the simulated vehicles
// (VehicleSimulator) at the simulator's clock (platform Clock):
//   146 / 145  BusLineDirectionVector -> RouteRTimeInfoVector (one item per known direction)
//   147        BusSearchParamObj      -> RouteRTimeInfoVector (the vehicle's direction, or none)
//   27         BusLineQueryParam      -> BusLineQueryResultVer2 (lines at the stop by name)
//   28         GeneralParam (str1 id) -> BusLineQueryResultVer2 (lines at the stop by identifier)
//   26         BusLineQueryParam      -> BusLineStations (a direction's stops and shape)
// Positions on the wire are device coordinates (WGS-84). Main thread only.
#include "sim/lib/TransitNetwork.h"

#include "protocol/BusLineDirectionVector.h"
#include "protocol/BusLineQueryParam.h"
#include "protocol/BusLineQueryResultVer2.h"
#include "protocol/BusLineStations.h"
#include "protocol/BusSearchParamObj.h"
#include "protocol/RouteRTimeInfoVector.h"

#include <memory>

class BusServer;

namespace RealtimeHandlers {

// Reads realtime-lines.json from dataDir (empty: CityListService::defaultDataDir()).
// False when it cannot be read; the handlers are registered either way (answering nothing found).
bool registerRealtimeHandlers(BusServer& server, const QString& dataDir = {});
void registerRealtimeHandlers(BusServer& server, std::shared_ptr<const sim::TransitNetwork> network);

// The replies, as pure functions of the city and the time (msecs since the epoch).
[[nodiscard]] RouteRTimeInfoVector lineRealtime(const sim::City& city, const BusLineDirectionVector& request,
                                                qint64 msecs);
[[nodiscard]] RouteRTimeInfoVector busNumber(const sim::City& city, const BusSearchParamObj& request, qint64 msecs);
[[nodiscard]] BusLineQueryResultVer2 linesAtStop(const sim::City& city, int stopIndex);
[[nodiscard]] BusLineStations lineStations(const sim::City& city, const BusLineQueryParam& request);

// "lat,lng;lat,lng;..." through the stops of a direction, with points between them.
[[nodiscard]] QString shapeText(const sim::City& city, const sim::Direction& direction);

}  // namespace RealtimeHandlers
