#pragma once
// Station-to-station journey query: start and end point, then a version number.
#include "protocol/ISerializeObject.h"

#include <QString>
#include <cstdint>

class ZhanZhanSearchParamObj : public ISerializeObject {
public:
    QString StartPointName;
    QString StartPointLat;
    QString StartPointLng;
    QString EndPointName;
    QString EndPointLat;
    QString EndPointLng;
    int32_t version = 0;

    [[nodiscard]] QByteArray serialize() const override;
    static ZhanZhanSearchParamObj deserialize(const QByteArray& bytes);  // simulator side
};
