#pragma once
// Reply to the card balance query: four texts.
#include "protocol/ISerializeObject.h"

#include <QString>

class CardInfo : public ISerializeObject {
public:
    QString cardno;
    QString lastdate;
    QString cardrealno;
    QString balance;  // decimal number as text

    [[nodiscard]] QByteArray serialize() const override;  // simulator side
    static CardInfo deserialize(const QByteArray& bytes);
};
