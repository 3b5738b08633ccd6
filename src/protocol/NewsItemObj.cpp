/*
 * NewsItemObj travels as these nine fields in this order; isQuanGuo is not in the list, so it
 * never travels.
 */
#include "protocol/NewsItemObj.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) {
    v(r.ID);
    v(r.type);
    v(r.title);
    v(r.content);
    v(r.imgdata);
    v(r.clickurl);
    v(r.imgtype);
    v(r.homepage);
    v(r.loginflag);
};
}  // namespace

QByteArray NewsItemObj::serialize() const { return wire::encode(*this, fields); }

NewsItemObj NewsItemObj::deserialize(const QByteArray& bytes) { return wire::decode<NewsItemObj>(bytes, fields); }
