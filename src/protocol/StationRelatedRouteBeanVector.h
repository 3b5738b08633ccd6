#pragma once
// The other lines serving a stop. Layout: count, one block per StationRelatedRouteBean.
#include "protocol/StationRelatedRouteBean.h"

#include <QList>

class StationRelatedRouteBeanVector : public ISerializeObject {
public:
    QList<StationRelatedRouteBean> items;

    [[nodiscard]] QByteArray serialize() const override;  // simulator side
    static StationRelatedRouteBeanVector deserialize(const QByteArray& bytes);
};
