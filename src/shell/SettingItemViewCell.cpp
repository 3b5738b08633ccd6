/*
 * Builds the settings row as a three-column grid. The title sits over the comment on the left, and
 * the value and the arrow span both rows on the right. The arrow is painted in code.
 */
#include "shell/SettingItemViewCell.h"
#include "platform/ui/Labels.h"
#include "platform/ui/Palette.h"

#include "platform/ui/UIImageView.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QPixmap SettingItemViewCell::arrowPicture() {
    // 8x14 is the same size tipImage is fixed to below, so the picture is not scaled.
    QPixmap picture(8, 14);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xC7, 0xC7, 0xCC), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    // The points are inset by 1.5 so the 2-pixel round-capped stroke stays inside the 8x14 pixmap.
    path.moveTo(1.5, 1.5);
    path.lineTo(6.5, 7.0);
    path.lineTo(1.5, 12.5);
    p.drawPath(path);
    return picture;
}

SettingItemViewCell::SettingItemViewCell(QWidget* parent) : UITableViewCell(QString::fromLatin1(kReuseIdentifier), parent) {
    QWidget* content = contentView();
    titleLabel = ui::makeLabel(content, "titleLabel", ui::fonts::rowTitle, ui::palette::primaryText);
    commentLabel = ui::makeLabel(content, "commentLabel", ui::fonts::rowNote, ui::palette::hintText);
    tipLabel = ui::makeLabel(content, "tipLabel", ui::fonts::rowDetail, ui::palette::tertiaryText);
    tipLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    tipImage = new UIImageView(content);
    tipImage->setObjectName(QStringLiteral("tipImage"));
    tipImage->setImage(arrowPicture());
    tipImage->setFixedSize(8, 14);

    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(15, 8, 12, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    grid->addWidget(titleLabel, 0, 0);
    grid->addWidget(commentLabel, 1, 0);
    // The tip and the arrow span both rows, so they stay vertically centred against the title and
    // comment pair.
    grid->addWidget(tipLabel, 0, 1, 2, 1);
    grid->addWidget(tipImage, 0, 2, 2, 1, Qt::AlignVCenter);
    // Only column 0 stretches, so spare width goes to the title and the value and arrow are pushed
    // to the right edge.
    grid->setColumnStretch(0, 1);
}
