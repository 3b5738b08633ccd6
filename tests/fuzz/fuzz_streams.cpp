// Reads a script of typed values from fuzzer bytes: the first byte of each step picks the read.
// Only DataStreamException may leave the streams; anything else is a finding. The text decoder
// also reads the whole input: never more UTF-16 units than bytes, and for well-formed UTF-8
// (without a leading byte order mark, which it keeps) the same text as Qt's decoder.
#include "protocol/DataInputStream.h"
#include "protocol/GeneralParam.h"
#include "protocol/Utf8Text.h"
#include "protocol/WireRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = Utf8Text::decode(bytes.constData(), bytes.size());
    if (text.size() > bytes.size()) std::abort();
    if (QByteArrayView(bytes).isValidUtf8() && !bytes.startsWith("\xEF\xBB\xBF") && text != QString::fromUtf8(bytes))
        std::abort();
    try {
        (void)GeneralParam::deserialize(bytes);
    } catch (const DataStreamException&) {
    }
    DataInputStream in(bytes);
    try {
        while (in.remaining() > 0) {
            switch (in.read() % 9) {
            case 0: in.readChar(); break;
            case 1: in.readShort(); break;
            case 2: in.readInt(); break;
            case 3: in.readLong(); break;
            case 4: in.readDouble(); break;
            case 5: in.readUTF(); break;
            case 6: in.readData(); break;
            case 7: (void)wire::readList<GeneralParam>(in); break;
            default: (void)wire::readRecord<GeneralParam>(in); break;
            }
        }
    } catch (const DataStreamException&) {
    }
    return 0;
}
