#pragma once
// Vehicle-number query: eight texts, a search box, a first-search flag.
#include "protocol/ISerializeObject.h"

#include <QString>

class BusSearchParamObj : public ISerializeObject {
public:
    QString cityName;
    QString routeNumber;
    QString beginStation;
    QString endStation;
    QString passStation;
    QString busNumber;
    QString param1;
    QString param2;
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
    bool isFirstSearch = false;

    [[nodiscard]] QByteArray serialize() const override;
    static BusSearchParamObj deserialize(const QByteArray& bytes);  // simulator side
};
