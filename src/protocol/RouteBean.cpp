/*
 * RouteBean's wire order: the identifier first, then the eighteen texts in declaration order, with
 * one list driving both serialize and deserialize, so a change here changes both directions.
 */
#include "protocol/RouteBean.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) {
    v(r.routeId);
    v(r.cityName);
    v(r.routeName);
    v(r.suTime);
    v(r.euTime);
    v(r.sdTime);
    v(r.edTime);
    v(r.interval);
    v(r.comments);
    v(r.regBusCount);
    v(r.company);
    v(r.loopType);
    v(r.routeLevel);
    v(r.routeArea);
    v(r.runType);
    v(r.routeType);
    v(r.hasReal);
    v(r.routeColor);
    v(r.routeAlias);
};
}  // namespace

QByteArray RouteBean::serialize() const { return wire::encode(*this, fields); }

RouteBean RouteBean::deserialize(const QByteArray& bytes) { return wire::decode<RouteBean>(bytes, fields); }
