/*
 * Builds one row of the More tab: a fixed-size icon, a plain-text title, a drawn "NEW" badge, a
 * right-aligned tip and a disclosure arrow, laid out left to right in one horizontal layout. A
 * stretch pushes the tip and the arrow to the right edge. The cell carries kReuseIdentifier so the
 * table can hand it back for reuse. The controller sets the title, tip, icon and badge visibility
 * for each row it shows.
 */
#include "shell/menus/MoreItemViewCell.h"

#include "platform/ui/Labels.h"
#include "platform/ui/Palette.h"
#include "shell/SettingItemViewCell.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
// Each cell paints its own badge into a transparent 28×14 pixmap. The corner radius of 7 is half
// the height, so both ends come out as full semicircles.
QPixmap newMark() {
    QPixmap picture(28, 14);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xF0, 0x44, 0x3A));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, 28, 14), 7, 7);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(0, 0, 28, 14), Qt::AlignCenter, QStringLiteral("NEW"));
    return picture;
}
}  // namespace

MoreItemViewCell::MoreItemViewCell(QWidget* parent) : UITableViewCell(QString::fromLatin1(kReuseIdentifier), parent) {
    setBackgroundColor(Qt::white);
    QWidget* content = contentView();
    menuCellIcon = new UIImageView(content);
    menuCellIcon->setObjectName(QStringLiteral("menuCellIcon"));
    menuCellIcon->setFixedSize(26, 26);
    menuCellIcon->setScaledContents(true);   // a signed-in user's avatar is drawn larger than the icons
    menuCellTitle = ui::makeLabel(content, "menuCellTitle", ui::fonts::rowTitle, ui::palette::primaryText);
    // Plain text, so a title or user name containing markup characters is shown literally rather
    // than interpreted.
    menuCellTitle->setTextFormat(Qt::PlainText);
    menuCellNewImage = new UIImageView(content);
    menuCellNewImage->setObjectName(QStringLiteral("menuCellNewImage"));
    menuCellNewImage->setImage(newMark());
    menuCellNewImage->setFixedSize(28, 14);
    menuCellTip = ui::makeLabel(content, "menuCellTip", ui::fonts::rowDetail, ui::palette::hintText);
    menuCellTip->setTextFormat(Qt::PlainText);
    menuCellTip->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    menuCellNext = new UIImageView(content);
    menuCellNext->setObjectName(QStringLiteral("menuCellNext"));
    menuCellNext->setImage(SettingItemViewCell::arrowPicture());
    menuCellNext->setFixedSize(8, 14);
    diverImage = new UIImageView(content);
    diverImage->setObjectName(QStringLiteral("diverImage"));
    diverImage->hide();   // the table draws the dividers

    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(15, 0, 12, 0);
    row->setSpacing(10);
    row->addWidget(menuCellIcon);
    row->addWidget(menuCellTitle);
    row->addWidget(menuCellNewImage);
    // The stretch takes all spare width, so the tip and arrow stay flush right however long the
    // title is.
    row->addStretch(1);
    row->addWidget(menuCellTip);
    row->addWidget(menuCellNext);
}
