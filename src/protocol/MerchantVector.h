#pragma once
// Reply to the place search. Layout: count, one block per Merchant.
#include "protocol/Merchant.h"

#include <QList>

class MerchantVector : public ISerializeObject {
public:
    QList<Merchant> items;

    [[nodiscard]] QByteArray serialize() const override;  // simulator side
    static MerchantVector deserialize(const QByteArray& bytes);
};
