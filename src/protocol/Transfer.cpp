/*
 * Encodes and decodes one journey plan: 24 fields that are always present, then two nested groups
 * of optional fields. One field list serves both directions, so writer and reader keep the same
 * order.
 */
#include "protocol/Transfer.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) {
    v(r.transferType);
    v(r.startStationName);
    v(r.endStationName);
    v(r.changeStationName);
    v(r.startRouteNumber);
    v(r.endRouteNumber);
    v(r.startStationOrder);
    v(r.endStationOrder);
    v(r.startUpperOrDown);
    v(r.endUpperOrDown);
    v(r.changeStationOrderInStartRouteNumber);
    v(r.changeStationOrderInEndRouteNumber);
    v(r.startRouteId);
    v(r.endRouteId);
    v(r.startBeginTime);
    v(r.startEndTime);
    v(r.startPlanTime);
    v(r.endBeginTime);
    v(r.endEndTime);
    v(r.endPlanTime);
    v(r.startComments);
    v(r.endComments);
    v(r.startBusDistance);
    v(r.endBusDistance);
    // Every member inside the guards is a std::optional, so a shorter message still decodes; only
    // the 24 fields above are required.
    v.guard([&] {
        v(r.startRouteNumberNew);
        v(r.endRouteNumberNew);
        v(r.startChangeStationName);
        v(r.startChangeStationLat);
        v(r.startChangeStationLng);
        v(r.endChangeStationName);
        v(r.endChangeStationLat);
        v(r.endChangeStationLng);
        v(r.fromStationNameInStartRoute);
        v(r.fromStationLatInStartRoute);
        v(r.fromStationLngInStartRoute);
        v(r.toStationNameInStartRoute);
        v(r.toStationLatInStartRoute);
        v(r.toStationLngInStartRoute);
        v(r.fromStationNameInEndRoute);
        v(r.fromStationLatInEndRoute);
        v(r.fromStationLngInEndRoute);
        v(r.toStationNameInEndRoute);
        v(r.toStationLatInEndRoute);
        v(r.toStationLngInEndRoute);
        // Because this group is nested, these four stop positions can be present only when all
        // twenty fields of the outer group were read; a message that ends after those twenty
        // leaves only these four absent.
        v.guard([&] {
            v(r.startStationLat);
            v(r.startStationLng);
            v(r.endStationLat);
            v(r.endStationLng);
        });
    });
};
}  // namespace

QByteArray Transfer::serialize() const { return wire::encode(*this, fields); }

Transfer Transfer::deserialize(const QByteArray& bytes) { return wire::decode<Transfer>(bytes, fields); }
