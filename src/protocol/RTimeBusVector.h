#pragma once
// The vehicles of one line direction. Layout: count, one block per RTimeBusObj.
#include "protocol/RTimeBusObj.h"

#include <QList>

class RTimeBusVector : public ISerializeObject {
public:
    QList<RTimeBusObj> items;

    [[nodiscard]] QByteArray serialize() const override;  // simulator side
    static RTimeBusVector deserialize(const QByteArray& bytes);
};
