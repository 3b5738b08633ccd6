/*
 * Reads the card balance reply, and writes it on the simulator side, through one ordered list of
 * its four texts.
 */
#include "protocol/CardInfo.h"
#include "protocol/WireFields.h"

namespace {
constexpr auto fields = [](auto& r, auto& v) {
    v(r.cardno);
    v(r.lastdate);
    v(r.cardrealno);
    v(r.balance);
};
}  // namespace

QByteArray CardInfo::serialize() const { return wire::encode(*this, fields); }

CardInfo CardInfo::deserialize(const QByteArray& bytes) { return wire::decode<CardInfo>(bytes, fields); }
