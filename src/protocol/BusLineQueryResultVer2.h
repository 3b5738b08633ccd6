#pragma once
// The lines serving a stop. Layout: count, one block per BusLineVerObj.
#include "protocol/BusLineVerObj.h"

#include <QList>

class BusLineQueryResultVer2 : public ISerializeObject {
public:
    QList<BusLineVerObj> lines;

    [[nodiscard]] QByteArray serialize() const override;  // simulator side
    static BusLineQueryResultVer2 deserialize(const QByteArray& bytes);
};
