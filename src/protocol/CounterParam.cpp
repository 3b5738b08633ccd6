/*
 * Serializes the visit report as one big-endian 32-bit integer, four bytes long.
 */
#include "protocol/CounterParam.h"
#include "protocol/DataOutputStream.h"

QByteArray CounterParam::serialize() const {
    DataOutputStream out;
    out.writeInt(visitType);
    return out.toByteArray();
}
