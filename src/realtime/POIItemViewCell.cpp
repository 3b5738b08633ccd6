/*
 * Builds a place-list row from a number picture, three text labels and two outlined buttons, all
 * children of the content view and placed by hand. The constructor creates them, styles the
 * buttons through awakeFromNib and lays them out. showPlace fills them for one row, and each
 * resize lays them out again against the current width.
 */
#include "realtime/POIItemViewCell.h"

#include "platform/ui/Buttons.h"
#include "platform/ui/Labels.h"
#include "platform/ui/Palette.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"

#include <QLabel>

POIItemViewCell::POIItemViewCell(QWidget* parent)
    : UITableViewCell(QString::fromLatin1(kReuseIdentifier), parent) {
    QWidget* content = contentView();
    indexImageView = new UIImageView(content);
    indexImageView->setObjectName(QStringLiteral("indexImageView"));
    indexImageView->setAlignment(Qt::AlignCenter);
    nameLabel = ui::makePixelLabel(content, "nameLabel", 15, ui::palette::primaryText);
    addressLabel = ui::makePixelLabel(content, "addressLabel", 12, ui::palette::tertiaryText);
    distanceLabel = ui::makePixelLabel(content, "distanceLabel", 12, ui::palette::arrival);
    setStartPoint = ui::makePixelButton(content, "setStartPoint", QStringLiteral("设为起点"), 12);
    setEndPoint = ui::makePixelButton(content, "setEndPoint", QStringLiteral("设为终点"), 12);
    awakeFromNib();
    layoutParts();
}

// One rule for both buttons; %1 sets border and text colour, taken from the palette's start and
// end colours.
void POIItemViewCell::awakeFromNib() {
    const QString style = QStringLiteral(
        "QPushButton { border-radius: 3px; border: 1px solid %1; color: %1; background: white; padding: 2px 6px; }");
    setStartPoint->setStyleSheet(style.arg(ui::palette::css(ui::palette::placeStart)));
    setEndPoint->setStyleSheet(style.arg(ui::palette::css(ui::palette::placeEnd)));
}

void POIItemViewCell::showPlace(const AMapPOI& poi, int row) {
    constexpr int kNumbered = 10;
    // Rows 0–9 get numbered pictures 1–10, e.g. row 3 uses "icon_mark4"; row 10 and later use
    // "icon_mark_pt".
    QString image = row + 1 <= kNumbered ? QStringLiteral("icon_mark%1").arg(row + 1) : QStringLiteral("icon_mark_pt");
    if (!UIImage::exists(image)) image = QStringLiteral("icon_mark");
    indexImageView->setImageNamed(image);
    nameLabel->setText(poi.name);
    addressLabel->setText(poi.address);
    distanceLabel->setText(QStringLiteral("距离%1米").arg(poi.distance));
    // The row in each button's tag tells the button's handler which place was chosen.
    setStartPoint->setTag(row);
    setEndPoint->setTag(row);
}

void POIItemViewCell::resizeEvent(QResizeEvent* event) {
    UITableViewCell::resizeEvent(event);
    layoutParts();
}

void POIItemViewCell::layoutParts() {
    // 375 is used until the content view has a width of its own.
    const int w = contentView()->width() > 0 ? contentView()->width() : 375;
    indexImageView->setGeometry(10, 14, 26, 32);
    // The text column starts at 46 and leaves 86 on the right for the 70-wide buttons at w − 80.
    nameLabel->setGeometry(46, 10, w - 46 - 86, 22);
    addressLabel->setGeometry(46, 34, w - 46 - 86, 18);
    distanceLabel->setGeometry(46, 56, w - 46 - 86, 18);
    setStartPoint->setGeometry(w - 80, 12, 70, 26);
    setEndPoint->setGeometry(w - 80, 46, 70, 26);
}
