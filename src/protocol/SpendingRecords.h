#pragma once
// Reply to the spending-record query.
// Layout: cardno text, then items as count + one block per SpendingRecord (count <= 0: none).
#include "protocol/SpendingRecord.h"

#include <QList>
#include <QString>

class SpendingRecords : public ISerializeObject {
public:
    QString cardno;
    QList<SpendingRecord> items;

    [[nodiscard]] QByteArray serialize() const override;  // simulator side
    static SpendingRecords deserialize(const QByteArray& bytes);
};
