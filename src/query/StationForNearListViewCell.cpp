#include "query/StationForNearListViewCell.h"
#include "platform/ui/Labels.h"
#include "platform/ui/Palette.h"

#include "platform/ui/UIButton.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

StationForNearListViewCell::StationForNearListViewCell(QWidget* parent)
    : UITableViewCell(QString::fromLatin1(kReuseIdentifier), parent) {
    QWidget* c = contentView();
    routeNOlabel = ui::makeLabel(c, "routeNOlabel", 17, ui::palette::primaryText);
    QFont bold = routeNOlabel->font();
    bold.setBold(true);
    routeNOlabel->setFont(bold);
    endStationLabel = ui::makeLabel(c, "endStationLabel", ui::fonts::rowCaption, ui::palette::secondaryText);
    endStationLabel->setTextFormat(Qt::PlainText);
    endStationLabel->setWordWrap(true);   // where the line goes and its hours, over two lines when need be
    realtimeLabel = ui::makeLabel(c, "realtimeLabel", ui::fonts::rowDetail, ui::palette::arrival);
    realtimeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    favButton = new UIButton(QStringLiteral("关注"), c);
    favButton->setObjectName(QStringLiteral("favButton"));
    closeButton = new UIButton(QStringLiteral("换向"), c);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    auto* grid = new QGridLayout(c);
    grid->setContentsMargins(14, 6, 10, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    grid->addWidget(routeNOlabel, 0, 0);
    // The nearest vehicle and, on a second line, the next one.
    grid->addWidget(realtimeLabel, 0, 1, 2, 1);
    grid->addWidget(endStationLabel, 1, 0, Qt::AlignTop);
    // The buttons one above the other beside the texts, leaving the rows' heights to them.
    auto* buttons = new QVBoxLayout();
    buttons->setSpacing(4);
    buttons->addWidget(favButton);
    buttons->addWidget(closeButton);
    grid->addLayout(buttons, 0, 2, 2, 1, Qt::AlignVCenter);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(1, 1);
    // The arrivals keep their whole width; the line's ends and hours wrap.
    realtimeLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    endStationLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setFollowed(false);
}

void StationForNearListViewCell::setSection(int section) {
    favButton->setTag(section);
    closeButton->setTag(section);
}

void StationForNearListViewCell::setFollowed(bool followed) {
    favButton->setSelected(followed);
    favButton->setText(followed ? QStringLiteral("已关注") : QStringLiteral("关注"));
}
