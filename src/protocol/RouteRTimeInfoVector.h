#pragma once
// Reply to the live-arrival requests: one RouteRTimeInfoObj per line direction asked for.
// Layout: count, one block per RouteRTimeInfoObj.
#include "protocol/RouteRTimeInfoObj.h"

#include <QList>

class RouteRTimeInfoVector : public ISerializeObject {
public:
    QList<RouteRTimeInfoObj> items;

    [[nodiscard]] QByteArray serialize() const override;  // simulator side
    static RouteRTimeInfoVector deserialize(const QByteArray& bytes);
};
