// The offline-map package list (JSON): parsing, and writing back what was kept.
#include "platform/OfflineMapList.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto list = OfflineMapList::parse(body)) {
        const auto again = OfflineMapList::parse(list->toJson());
        if (!again || again->toJson() != list->toJson()) __builtin_trap();   // what was kept reads back the same
        for (const OfflineItem* item : list->allItems())
            if (!OfflineMapList::isPackageCode(item->adcode)) __builtin_trap();
    }
    return 0;
}
