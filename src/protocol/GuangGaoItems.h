#pragma once
// Reply to the banner query. Layout: count, one block per GuangGaoItem.
#include "protocol/GuangGaoItem.h"

#include <QList>

class GuangGaoItems : public ISerializeObject {
public:
    QList<GuangGaoItem> items;

    [[nodiscard]] QByteArray serialize() const override;  // simulator side
    static GuangGaoItems deserialize(const QByteArray& bytes);
};
