#pragma once
// One line direction at a stop, an element of a live-arrival request.
#include "protocol/ISerializeObject.h"

#include <QString>

class BusLineDirectionObj : public ISerializeObject {
public:
    QString routeNumber;
    QString upperOrDown;
    bool readAllStation = false;  // ask for the whole stop list of the direction in the reply
    QString stationName;
    bool isShow = false;  // screen-only display flag, never sent

    [[nodiscard]] QByteArray serialize() const override;
    static BusLineDirectionObj deserialize(const QByteArray& bytes);  // simulator side
};
