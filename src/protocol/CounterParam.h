#pragma once
#include "protocol/ISerializeObject.h"

#include <cstdint>

// The visit report of a city change: one 32-bit value.
class CounterParam : public ISerializeObject {
public:
    int32_t visitType = 0;
    [[nodiscard]] QByteArray serialize() const override;
};
