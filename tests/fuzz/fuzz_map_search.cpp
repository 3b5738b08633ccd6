// Map search replies (JSON): districts, reverse geocoding, places, walking routes, and the
// polyline texts of a walk's steps.
#include "platform/MapSearch.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString error;
    (void)MapSearch::parseDistrictReply(body, &error);
    (void)MapSearch::parseReGeocodeReply(body, &error);
    (void)MapSearch::parsePOIReply(body, &error);
    if (const auto route = MapSearch::parseWalkingReply(body, &error))
        for (const AMapPath& path : route->route.paths)
            for (const AMapStep& step : path.steps) (void)AMapPolylineCoordinates(step.polyline);
    (void)AMapPolylineCoordinates(QString::fromUtf8(body));
    return 0;
}
