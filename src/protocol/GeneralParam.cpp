/*
 * Writes the six fields in declaration order, each integer clamped to 32 bits by wire::saturate32;
 * reading stops after the second integer, so str3 and str4 stay empty.
 */
#include "protocol/GeneralParam.h"
#include "protocol/WireRecord.h"

QByteArray GeneralParam::serialize() const {
    DataOutputStream out;
    out.writeUTF(str1);
    out.writeUTF(str2);
    out.writeInt(wire::saturate32(int1));
    out.writeInt(wire::saturate32(int2));
    out.writeUTF(str3);
    out.writeUTF(str4);
    return out.toByteArray();
}

GeneralParam GeneralParam::deserialize(const QByteArray& bytes) {
    DataInputStream in(bytes);
    GeneralParam p;
    p.str1 = in.readUTF();
    p.str2 = in.readUTF();
    p.int1 = in.readInt();
    p.int2 = in.readInt();
    return p;
}
