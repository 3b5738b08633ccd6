/*
 * Builds one order row with fixed geometry: a 70 x 64 accent strip holding the centred order
 * label, and to its right three labels for the package name, its total traffic and its used
 * traffic. setMyOrderItem fills them for a row number. A dequeued cell is filled again for its new
 * row, so every label is set on each call.
 */
#include "services/traffic/KKMyOrderTableCell.h"

#include "platform/ui/Labels.h"
#include "platform/ui/Palette.h"
#include "shell/menus/KKMyOrderUtil.h"

namespace {
// Each label is made plain text, so package names from the order data are shown as typed and never
// as rich text.
QLabel* plainLabel(QWidget* parent, const char* name, qreal size, const QColor& colour, const QRect& frame) {
    QLabel* label = ui::makeLabel(parent, name, size, colour);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(frame);
    return label;
}
}  // namespace

KKMyOrderTableCell::KKMyOrderTableCell(QWidget* parent) : UITableViewCell(getCellName(), parent) {
    setSelectionStyle(SelectionStyle::None);
    QWidget* content = contentView();
    leftView = new QWidget(content);
    leftView->setObjectName(QStringLiteral("leftView"));
    leftView->setGeometry(10, 8, 70, 64);
    // Rounded on the left (8 x 8), square on the right.
    leftView->setStyleSheet(QStringLiteral("background: %1; border-top-left-radius: 8px; "
                                           "border-bottom-left-radius: 8px;").arg(ui::palette::css(ui::palette::accent)));
    orderLabel = plainLabel(leftView, "orderLabel", 13, Qt::white, QRect(0, 0, 70, 64));
    orderLabel->setAlignment(Qt::AlignCenter);
    dealname = plainLabel(content, "dealname", 14, ui::palette::primaryText, QRect(90, 8, 230, 22));
    sumflow = plainLabel(content, "sumflow", 12, ui::palette::secondaryText, QRect(90, 32, 230, 18));
    usedflow = plainLabel(content, "usedflow", 12, ui::palette::secondaryText, QRect(90, 52, 230, 18));
}

void KKMyOrderTableCell::setMyOrderItem(const KKMyOrderItemModel& item, int number) {
    myOrderItem = item;
    // The row number, counted from 0, becomes the label text through KKMyOrderUtil::orderLabel;
    // the header shows it as "套餐一" and so on.
    orderLabel->setText(KKMyOrderUtil::orderLabel(number));
    dealname->setText(item.dealname);
    // Both amounts go through KKMyOrderUtil::trafficConvert before "MB" is appended, the same
    // conversion the orders screen uses for its totals.
    sumflow->setText(QStringLiteral("套餐总流量%1MB").arg(KKMyOrderUtil::trafficConvert(item.sumflow)));
    usedflow->setText(QStringLiteral("当前已使用%1MB").arg(KKMyOrderUtil::trafficConvert(item.usedflow)));
}
