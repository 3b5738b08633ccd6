#pragma once
// Schedule data of one line direction in a journey answer.
#include "protocol/ISerializeObject.h"

#include <QString>
#include <cstdint>

class ElecInfoObj : public ISerializeObject {
public:
    QString cityName;
    QString routeNumber;
    QString busNumber;
    QString from;
    QString to;
    int32_t count = 0;
    QString upperOrDown;
    QString planTime;
    QString beginTime;
    QString endTime;
    QString comments;

    [[nodiscard]] QByteArray serialize() const override;  // simulator side
    static ElecInfoObj deserialize(const QByteArray& bytes);
};
