// Documents files: any bytes, XML or binary, read as a property list. A file that cannot be
// read is refused with an error; nothing may abort. What reads back is written again.
// Bytes the scan lets through are also parsed by the library directly: the tree it builds
// must lie within the scan's bounds (a reading of the bytes that differs from the library's
// would show here), measured without recursion and before anything frees the tree.
#include "platform/PropertyList.h"
#include "platform/PropertyListScan.h"

#include <QByteArray>
#include <QString>

#include <plist/plist.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

void checkTheLibrarysTree(const QByteArray& bytes) {
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root) return;
    qint64 nodes = 0;
    std::vector<std::pair<plist_t, int>> pending{{root, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (++nodes > PropertyListScan::kMaxObjects || depth > PropertyList::kMaxDepth + 1) std::abort();
        if (plist_get_node_type(node) == PLIST_ARRAY) {
            for (uint32_t i = 0; i < plist_array_get_size(node); ++i) pending.emplace_back(plist_array_get_item(node, i), depth + 1);
        } else if (plist_get_node_type(node) == PLIST_DICT) {
            plist_dict_iter iter = nullptr;
            plist_dict_new_iter(node, &iter);
            for (;;) {
                char* key = nullptr;
                plist_t child = nullptr;
                plist_dict_next_item(node, iter, &key, &child);
                std::free(key);
                if (!child) break;
                pending.emplace_back(child, depth + 1);
            }
            std::free(iter);
        }
    }
    plist_free(root);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!bytes.isEmpty() && PropertyListScan::check(bytes)) checkTheLibrarysTree(bytes);
    QString error;
    const auto value = PropertyList::fromData(bytes, &error);
    if (value) {
        (void)PropertyList::toXml(*value);
        (void)PropertyList::toBinary(*value);
    }
    return 0;
}
