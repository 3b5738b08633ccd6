/*
 * One field list drives both encode and decode, walking total_count, current_count and then
 * replyItems in that order, so both directions keep the same wire layout.
 */
#include "protocol/FeedbackReplyVector.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) {
    v(r.total_count);
    v(r.current_count);
    v(r.replyItems);
};
}  // namespace

QByteArray FeedbackReplyVector::serialize() const { return wire::encode(*this, fields); }

FeedbackReplyVector FeedbackReplyVector::deserialize(const QByteArray& bytes) {
    return wire::decode<FeedbackReplyVector>(bytes, fields);
}
