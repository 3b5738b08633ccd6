/*
 * One field list drives both encode and decode, so the nine fields travel in exactly this order;
 * reordering it changes the layout on both sides.
 */
#include "protocol/GuangGaoItem.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) {
    v(r.ID);
    v(r.displaylevel);
    v(r.title);
    v(r.content);
    v(r.route_or_station);
    v(r.loginflag);
    v(r.imgtype);
    v(r.imgurl);
    v(r.clickurl);
};
}  // namespace

QByteArray GuangGaoItem::serialize() const { return wire::encode(*this, fields); }

GuangGaoItem GuangGaoItem::deserialize(const QByteArray& bytes) { return wire::decode<GuangGaoItem>(bytes, fields); }
