#pragma once
// The generic request record: two texts, two integers, two more texts.
// Also decoded from one reply (only the first four fields are read back).
#include "protocol/ISerializeObject.h"

#include <QString>
#include <cstdint>

class GeneralParam : public ISerializeObject {
public:
    QString str1;
    QString str2;
    int64_t int1 = 0;  // travels as 32 bits; saturates outside that range
    int64_t int2 = 0;
    QString str3;
    QString str4;

    [[nodiscard]] QByteArray serialize() const override;
    static GeneralParam deserialize(const QByteArray& bytes);
};
