/*
 * Writes and reads the envelope with the data streams: encode writes the command type and then the
 * payload as one block, and decode reads them back in the same order, accepting a body only when
 * those two reads use it up exactly.
 */
#include "protocol/HttpProcessorEnvelope.h"
#include "protocol/DataInputStream.h"
#include "protocol/DataOutputStream.h"
#include "protocol/DataStreamException.h"

namespace HttpProcessorEnvelope {

QByteArray encode(int32_t cmdType, const QByteArray& payload) {
    DataOutputStream out;
    out.writeInt(cmdType);
    out.writeData(payload);
    return out.toByteArray();
}

std::optional<Parsed> decode(const QByteArray& body, QString* error) {
    DataInputStream in(body);
    Parsed parsed;
    try {
        parsed.cmdType = in.readInt();
        parsed.payload = in.readData();
    } catch (const DataStreamException& e) {
        if (error) *error = QStringLiteral("truncated envelope (%1 bytes): %2").arg(body.size()).arg(QString::fromStdString(e.what()));
        return std::nullopt;
    }
    // A body with a valid block but leftover bytes is refused; for example, 12 bytes where type
    // (4), length (4) and a 2-byte payload end at 10 reports 2 bytes after the envelope.
    if (in.remaining() != 0) {
        if (error) *error = QStringLiteral("%1 bytes after the envelope").arg(in.remaining());
        return std::nullopt;
    }
    return parsed;
}

}  // namespace HttpProcessorEnvelope
