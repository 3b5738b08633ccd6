/*
 * Builds the city row's name label and two badge images inside the content view, then places them
 * in one pass. The name sits at x 15 and spans the row's height, and each badge follows it,
 * centred vertically. layoutParts runs at construction, on every resize, and when the city table's
 * cell setup calls it after changing the text or which badges show, so positions always follow the
 * current text.
 */
#include "shell/CityItemViewCell.h"

#include "platform/ui/Palette.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UITableView.h"
#include "shell/LaunchArtwork.h"

#include <QLabel>
#include <QResizeEvent>

CityItemViewCell::CityItemViewCell(QWidget* parent) : UITableViewCell(QString::fromLatin1(kIdentifier), parent) {
    auto* name = new QLabel(contentView());
    name->setObjectName(QStringLiteral("cityNameLabel"));
    name->setStyleSheet(QStringLiteral("color: %1; font-size: 16px;").arg(ui::palette::css(ui::palette::primaryText)));
    cityNameLabel = name;

    auto* real = new UIImageView(contentView());
    real->setObjectName(QStringLiteral("hasRealImage"));
    real->setImage(LaunchArtwork::badge(QStringLiteral("实时"), ui::palette::brand));
    hasRealImage = real;

    auto* fresh = new UIImageView(contentView());
    fresh->setObjectName(QStringLiteral("isNewImage"));
    fresh->setImage(LaunchArtwork::badge(QStringLiteral("新"), QColor(235, 87, 87)));
    isNewImage = fresh;
    layoutParts();
}

void CityItemViewCell::setSelected(bool selected, bool animated) { UITableViewCell::setSelected(selected, animated); }

void CityItemViewCell::resizeEvent(QResizeEvent* event) {
    UITableViewCell::resizeEvent(event);
    layoutParts();
}

void CityItemViewCell::layoutParts() {
    // Before the cell has a height (content view still 0 high), kHeight (44) is used so the label
    // and badges get a usable vertical position.
    const int h = contentView()->height() > 0 ? contentView()->height() : kHeight;
    if (cityNameLabel) {
        cityNameLabel->adjustSize();
        cityNameLabel->setGeometry(15, 0, cityNameLabel->width(), h);
    }
    int x = 15 + (cityNameLabel ? cityNameLabel->width() : 0) + 8;
    // A hidden badge still gets a geometry but does not move x on, so a shown badge takes the
    // first slot. Example: with the label 60 wide the first badge goes to x 83; if it is 30 wide
    // and shown, the second goes to 119.
    for (UIImageView* mark : {hasRealImage.data(), isNewImage.data()}) {
        if (!mark) continue;
        const QSize size = mark->pixmap().size();
        mark->setGeometry(x, (h - size.height()) / 2, size.width(), size.height());
        if (!mark->isHidden()) x += size.width() + 6;
    }
}
