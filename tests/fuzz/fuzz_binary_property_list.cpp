// The stop and line list files as their reader sees them: any bytes opened as a binary
// property list and walked as the reader walks them (the root dictionary's entries, arrays of
// texts, dictionaries inside them). Nothing may read outside the bytes or abort.
#include "platform/BinaryPropertyList.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

void walk(const BinaryPropertyList& plist, BinaryPropertyList::Ref ref, int depth) {
    (void)plist.text(ref);
    (void)plist.asciiText(ref);
    if (depth > 3) return;
    if (const auto array = plist.array(ref))
        for (quint64 i = 0; i < array->count && i < 64; ++i) walk(plist, plist.member(*array, i), depth + 1);
    if (const auto dict = plist.dictionary(ref)) {
        for (quint64 i = 0; i < dict->count && i < 64; ++i) {
            (void)plist.asciiText(plist.keyAt(*dict, i));
            walk(plist, plist.valueAt(*dict, i), depth + 1);
        }
        (void)plist.value(ref, QLatin1StringView("stations"));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto plist = BinaryPropertyList::open(bytes)) walk(*plist, plist->root(), 0);
    return 0;
}
