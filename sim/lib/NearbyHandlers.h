#pragma once
// The bus server's place search (command 130): SearchPoiParam -> MerchantVector, answered
// from the simulated operator's stops (sim/data/realtime-lines.json). Only the search type
// "公交站" (bus stops) has places; any other type answers an empty list.
//   - With "lat" and "lng" (device coordinates, WGS-84): the stops within "radius" metres
//     (default 3000, at most 50000), nearest first.
//   - With "keyword": the stops whose name holds it, the exact name first; with a position
//     too, within the radius and nearest first.
//   - Neither: nothing.
//   - Paging: "perpage_count" (1 to 50) places of page "page_index" (from 1).
// A Merchant carries the stop's number (merchantid), name, the city (areaname), the type
// "公交站", the lines serving it (bus, "、"-separated), its position (poix longitude, poiy
// latitude, six decimals) and status 1. Main thread only.
#include "sim/lib/TransitNetwork.h"

#include "protocol/MerchantVector.h"
#include "protocol/SearchPoiParam.h"

#include <memory>

class BusServer;

namespace NearbyHandlers {

inline constexpr int kDefaultRadius = 3000;
inline constexpr int kMaxRadius = 50000;
inline constexpr int kMaxPageSize = 50;

// Reads realtime-lines.json from dataDir (empty: CityListService::defaultDataDir()). False
// when it cannot be read; the handler is registered either way (answering nothing found).
bool registerNearbyHandlers(BusServer& server, const QString& dataDir = {});
void registerNearbyHandlers(BusServer& server, std::shared_ptr<const sim::TransitNetwork> network);

// The reply, as a pure function of the city.
[[nodiscard]] MerchantVector nearbyStops(const sim::City& city, const SearchPoiParam& request);

}  // namespace NearbyHandlers
