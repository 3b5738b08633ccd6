// The pop-up notice rules read from a click address: never a crash; an install scheme that is
// read always ends in "://".
#include "shell/news/PopNotice.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto params = PopNotice::parse(text);
    if (params && params->hasInstallPackage && !params->installScheme.endsWith(QLatin1String("://"))) std::abort();
    if (params) (void)PopNotice::initialStatus(params->poptype);
    (void)PopNotice::URLDecodedString(text);
    return 0;
}
