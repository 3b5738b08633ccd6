/*
 * Builds one package row: a plain-text name label and an 80 x 32 button at the right.
 * setProductItem fills both and picks the apply or cancel look from the item's operation. A click
 * goes through click to the delegate, carrying the command word held in code, which the owning
 * controller sets separately after each fill.
 */
#include "services/traffic/KKProductTableCell.h"

#include "platform/ui/Buttons.h"
#include "platform/ui/Labels.h"
#include "platform/ui/Palette.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"

KKProductTableCell::KKProductTableCell(QWidget* parent) : UITableViewCell(getCellName(), parent) {
    setSelectionStyle(SelectionStyle::None);
    QWidget* content = contentView();
    dealname = ui::makeLabel(content, "dealname", ui::fonts::rowCaption, ui::palette::primaryText);
    dealname->setTextFormat(Qt::PlainText);
    dealname->setGeometry(15, 10, 250, 40);
    operation = new UIButton(content);
    operation->setObjectName(QStringLiteral("operation"));
    operation->setGeometry(280, 14, 80, 32);
    connect(operation, &QPushButton::clicked, this, [this] { click(); });
}

void KKProductTableCell::setProductItem(const KKProductItemModel& item) {
    productItem = item;
    dealname->setText(item.dealname);
    // The tag is the trimmed product code read as an integer; a code that is not numeric gives 0.
    operation->setTag(item.productcode.trimmed().toInt());
    // Only an exact "申请" gives the apply look; any other operation, including an empty one, shows
    // the cancel look.
    const bool apply = item.operation == QStringLiteral("申请");
    operation->setText(apply ? QStringLiteral("申请") : QStringLiteral("取消"));
    // The button pictures where the resources have them; the styled button otherwise.
    const QString normal = apply ? QStringLiteral("apply_normal.png") : QStringLiteral("cancel_normal.png");
    // The cancel picture has no highlighted image, so an empty name is passed for it. When the
    // picture is absent, the image is cleared and the style sheet below alone draws the button.
    if (UIImage::exists(normal))
        operation->setImageNamed(normal, apply ? QStringLiteral("apply_highlight.png") : QString());
    else
        operation->setImageNamed(QString());
    operation->setStyleSheet(ui::filledButtonStyle(apply ? ui::palette::accent : ui::palette::destructive));
}

void KKProductTableCell::click() {
    // Nothing happens when no delegate was set or the delegate object has been destroyed. An unset
    // code is passed on as an empty string.
    if (m_delegateObject && m_delegate) m_delegate->clickWithCode(code);
}
