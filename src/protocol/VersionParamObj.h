#pragma once
// Stop and line data version checks: five texts. Senders set only the fields they need;
// the rest go out as these defaults.
#include "protocol/ISerializeObject.h"

#include <QString>

class VersionParamObj : public ISerializeObject {
public:
    QString userPhone = QStringLiteral("00000000000");
    QString password = QStringLiteral("000000");
    QString iPhoneVersion;
    QString stationVersion;
    QString download_station_route = QStringLiteral("1");

    [[nodiscard]] QByteArray serialize() const override;
    static VersionParamObj deserialize(const QByteArray& bytes);  // simulator side
};
