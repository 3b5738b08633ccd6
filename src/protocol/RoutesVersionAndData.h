#pragma once
// Reply to the line data version check: the version text, then the lines in one block.
#include "protocol/BusLineQueryResultVer2.h"

#include <QString>

class RoutesVersionAndData : public ISerializeObject {
public:
    QString routesVersion;
    BusLineQueryResultVer2 busLineQueryResultVer2;

    [[nodiscard]] QByteArray serialize() const override;  // simulator side
    static RoutesVersionAndData deserialize(const QByteArray& bytes);
};
