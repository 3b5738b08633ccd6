#pragma once
// The walking legs of a plan and its boarding and final stops: eight texts.
#include "protocol/ISerializeObject.h"

#include <QString>

class WalkStationParamObj : public ISerializeObject {
public:
    QString startWalk;
    QString startStationName;
    QString startStationLat;
    QString startStationLng;
    QString endStationName;
    QString endStationLat;
    QString endStationLng;
    QString endWalk;

    [[nodiscard]] QByteArray serialize() const override;  // simulator side
    static WalkStationParamObj deserialize(const QByteArray& bytes);
};
