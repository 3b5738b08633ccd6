#pragma once
// The description of a line: its identifier and eighteen texts kept as received.
#include "protocol/ISerializeObject.h"

#include <QString>
#include <cstdint>

class RouteBean : public ISerializeObject {
public:
    int64_t routeId = 0;  // travels as a signed 32-bit value
    QString cityName;
    QString routeName;
    QString suTime;
    QString euTime;
    QString sdTime;
    QString edTime;
    QString interval;
    QString comments;
    QString regBusCount;
    QString company;
    QString loopType;
    QString routeLevel;
    QString routeArea;
    QString runType;
    QString routeType;
    QString hasReal = QStringLiteral("1");
    QString routeColor;
    QString routeAlias;

    [[nodiscard]] QByteArray serialize() const override;  // simulator side
    static RouteBean deserialize(const QByteArray& bytes);
};
