#pragma once
// Reply to the stop data version check.
// Layout, in this order: userValidationFlag I32 (non-zero = YES), userName text,
// versionValidationFlag I32, serverVersion, downloadAddress, updateMessage, stationVersion
// texts, then stations: count + one block per stop, each block holding the stop's name as a
// text. All unguarded.
#include "protocol/ISerializeObject.h"

#include <QList>
#include <QString>

class OnlineStationObj : public ISerializeObject {
public:
    bool userValidationFlag = false;
    QString userName;
    bool versionValidationFlag = false;
    QString serverVersion;
    QString downloadAddress;
    QString updateMessage;
    QString stationVersion;
    QList<QString> stations;  // stop names

    [[nodiscard]] QByteArray serialize() const override;  // simulator side
    static OnlineStationObj deserialize(const QByteArray& bytes);
};
