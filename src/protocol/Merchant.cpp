/*
 * Maps Merchant to and from its wire bytes: one field list, visited in order, drives both
 * serialize and deserialize.
 */
#include "protocol/Merchant.h"
#include "protocol/WireFields.h"

namespace {
// The wire order is this list's order, not the declaration order; moving, adding or removing an
// entry changes both directions at once, so bytes laid out in the old order no longer land in the
// right fields.
constexpr auto fields = [](auto& r, auto& v) {
    v(r._id);
    v(r.merchantid);
    v(r.name);
    v(r.area);
    v(r.areaname);
    v(r.businessarea);
    v(r.businessareaname);
    v(r.street);
    v(r.streetname);
    v(r.merchanttype);
    v(r.merchanttypename);
    v(r.audits);
    v(r.qyflag);
    v(r.spflag);
    v(r.yhjflag);
    v(r.hdflag);
    v(r.tgflag);
    v(r.aveprice);
    v(r.recommend);
    v(r.hot);
    v(r.click);
    v(r.goodstype);
    v(r.contact);
    v(r.moblie);
    v(r.phone);
    v(r.address);
    v(r.context);
    v(r.bus);
    v(r.poix);
    v(r.poiy);
    v(r.datetime);
    v(r.audatetime);
    v(r.status);
    v(r.datecheck);
    v(r.timecheck);
    v(r.imageurl);
};
}  // namespace

QByteArray Merchant::serialize() const { return wire::encode(*this, fields); }

Merchant Merchant::deserialize(const QByteArray& bytes) { return wire::decode<Merchant>(bytes, fields); }
