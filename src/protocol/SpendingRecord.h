#pragma once
// One transaction of a card: four texts.
#include "protocol/ISerializeObject.h"

#include <QString>

class SpendingRecord : public ISerializeObject {
public:
    QString spendingType;
    QString spendingAmount;
    QString spendingDate;
    QString spendingUnit;

    [[nodiscard]] QByteArray serialize() const override;  // simulator side
    static SpendingRecord deserialize(const QByteArray& bytes);
};
