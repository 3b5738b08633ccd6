// The published city list (JSON): any bytes parsed, every city that passes read back through
// the stored-city check, which must accept it unchanged.
#include "shell/CityList.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto parsed = CityList::parse(json, QStringLiteral("0592"));
    if (!parsed) return 0;
    for (const QVariant& city : parsed->cities) {
        const auto again = CityList::checkedCity(city.toMap());
        if (!again || *again != city.toMap()) std::abort();
    }
    return 0;
}
