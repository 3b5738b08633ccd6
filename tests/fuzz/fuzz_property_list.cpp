// Documents files: any bytes, XML or binary, read as a property list. A file that cannot be
// read is refused with an error; nothing may abort. What reads back is written again.
#include "platform/PropertyList.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString error;
    const auto value = PropertyList::fromData(bytes, &error);
    if (value) {
        (void)PropertyList::toXml(*value);
        (void)PropertyList::toBinary(*value);
    }
    return 0;
}
