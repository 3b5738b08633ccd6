#pragma once
// Live-arrival request: line directions at a stop.
// Layout: the list (count, one block per direction), then stationName.
//   00000001 <block: BusLineDirectionObj> 0006 e7ab99e5908d
#include "protocol/BusLineDirectionObj.h"

#include <QList>
#include <QString>

class BusLineDirectionVector : public ISerializeObject {
public:
    QList<BusLineDirectionObj> busLineDirections;
    QString stationName;

    [[nodiscard]] QByteArray serialize() const override;
    static BusLineDirectionVector deserialize(const QByteArray& bytes);  // simulator side
};
