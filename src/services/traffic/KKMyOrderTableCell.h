#pragma once
// One order on the orders screen: a coloured strip at the left (rounded on its left corners),
// the order label ("套餐一" ...), the package name, its total and its used traffic in MB.
#include "platform/ui/UITableViewCell.h"
#include "shell/menus/KKMyOrderModel.h"

#include <QLabel>
#include <QPointer>

class KKMyOrderTableCell : public UITableViewCell {
    Q_OBJECT
public:
    explicit KKMyOrderTableCell(QWidget* parent = nullptr);
    [[nodiscard]] static QString getCellName() { return QStringLiteral("KKMyOrderTableCell"); }

    QPointer<QWidget> leftView;
    QPointer<QLabel> orderLabel, dealname, sumflow, usedflow;
    KKMyOrderItemModel myOrderItem;

    // number: the row counted from 0.
    void setMyOrderItem(const KKMyOrderItemModel& item, int number);
};
