#pragma once
// The delegate role of the map search: one answer per request, on a later turn, to the
// delegate that was current when the request went out.
#include "platform/MapSearchTypes.h"

class MapSearchDelegate {
public:
    virtual ~MapSearchDelegate() = default;
    virtual void onDistrictSearchDone(const AMapDistrictSearchRequest& request, const AMapDistrictSearchResponse& response) {}
    virtual void onReGeocodeSearchDone(const AMapReGeocodeSearchRequest& request,
                                       const AMapReGeocodeSearchResponse& response) {}
    // Both place searches answer here (request is the keyword or the around request).
    virtual void onPOISearchDone(const AMapPOISearchBaseRequest& request, const AMapPOISearchResponse& response) {}
    virtual void onRouteSearchDone(const AMapWalkingRouteSearchRequest& request, const AMapRouteSearchResponse& response) {}
    // The request could not be answered (no service, network, malformed reply).
    virtual void searchRequestDidFail(const QString& error) {}
};
