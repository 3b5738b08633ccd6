/*
 * Encodes and decodes the nearby place search request through one field list that both directions
 * share, so writer and reader visit the sixteen members in the same order.
 */
#include "protocol/SearchPoiParam.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) {
    v(r.area);
    v(r.shangquan);
    v(r.lat);
    v(r.lng);
    v(r.radius);
    v(r.searchtype);
    v(r.keyword);
    v(r.price);
    v(r.qyflag);
    v(r.spflag);
    v(r.yhjflag);
    v(r.hdflag);
    v(r.tgflag);
    v(r.perpage_count);
    v(r.page_index);
    v(r.citycode);
};
}  // namespace

QByteArray SearchPoiParam::serialize() const { return wire::encode(*this, fields); }

SearchPoiParam SearchPoiParam::deserialize(const QByteArray& bytes) {
    return wire::decode<SearchPoiParam>(bytes, fields);
}
