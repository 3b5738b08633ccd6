// The query-parameter split and the web-address test on any text: never a crash, and every
// name found is non-empty and came from the text.
#include "shell/AppDelegate.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QVariantMap params = AppDelegate::parseDictWithURL(text);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        if (it.key().isEmpty() || !text.contains(it.key())) std::abort();
    (void)AppDelegate::isURL(text);
    return 0;
}
