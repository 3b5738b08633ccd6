#pragma once
// One line serving a stop. Eight texts, then three newer texts read under one guard: those
// read before the end of the data stay set, the rest stay absent.
// serialize() writes the three up to the first absent one.
#include "protocol/ISerializeObject.h"

#include <QString>
#include <optional>

class BusLineVerObj : public ISerializeObject {
public:
    QString cityName;
    QString busName;
    QString beginTime;
    QString endTime;
    QString upperOrDown;
    QString from;
    QString to;
    QString comments;
    std::optional<QString> stationName;
    std::optional<QString> stationID;
    std::optional<QString> commentStationName;

    [[nodiscard]] QByteArray serialize() const override;  // simulator side
    static BusLineVerObj deserialize(const QByteArray& bytes);
};
