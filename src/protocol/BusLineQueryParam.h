#pragma once
// Stop-list request (a line direction) and lines-at-a-stop request; also the query that the
// screens hand to each other. Texts nobody sets go out as empty texts, isFirst as NO.
#include "protocol/ISerializeObject.h"

#include <QString>

class BusLineQueryParam : public ISerializeObject {
public:
    QString cityName;
    QString routeNumber;
    QString upperOrDown;
    QString stationName;
    QString stationOrder;
    bool isFirst = false;

    [[nodiscard]] QByteArray serialize() const override;
    static BusLineQueryParam deserialize(const QByteArray& bytes);  // simulator side
};
