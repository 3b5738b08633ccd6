#pragma once
// The delegate role of the map search: one answer per request, on a later turn.
#include "platform/MapSearchTypes.h"

class MapSearchDelegate {
public:
    virtual ~MapSearchDelegate() = default;
    virtual void onDistrictSearchDone(const AMapDistrictSearchRequest& request, const AMapDistrictSearchResponse& response) {}
    virtual void onReGeocodeSearchDone(const AMapReGeocodeSearchRequest& request,
                                       const AMapReGeocodeSearchResponse& response) {}
    // The request could not be answered (no service, network, malformed reply).
    virtual void searchRequestDidFail(const QString& error) {}
};
