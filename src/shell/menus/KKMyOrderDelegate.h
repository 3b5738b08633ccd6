#pragma once
// Receives the orders screen's request for the packages that can be applied for.
#include "shell/menus/KKMyOrderModel.h"

class KKMyOrderDelegate {
public:
    virtual void queryAllDataflow(const QList<KKMyOrderItemModel>& orders) = 0;

protected:
    virtual ~KKMyOrderDelegate() = default;
};
