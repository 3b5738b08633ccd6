#include "realtime/LineFavViewCell.h"

#include "platform/ui/Labels.h"
#include "platform/ui/Palette.h"
#include "platform/ui/UIButton.h"

#include <QGridLayout>
#include <QLabel>

LineFavViewCell::LineFavViewCell(QWidget* parent) : UITableViewCell(QString::fromLatin1(kReuseIdentifier), parent) {
    QWidget* c = contentView();
    fanganIndex = ui::makeLabel(c, "fanganIndex", ui::fonts::rowCaption, ui::palette::tertiaryText);
    stationLabel = new ElidedLabel(c);
    ui::styleLabel(stationLabel, "stationLabel", 16, ui::palette::primaryText);
    QFont bold = stationLabel->font();
    bold.setBold(true);
    stationLabel->setFont(bold);
    lineFavInfoLabel = new ElidedLabel(c);
    ui::styleLabel(lineFavInfoLabel, "lineFavInfoLabel", ui::fonts::rowDetail, ui::palette::accent);
    nearLabel = ui::makeLabel(c, "nearLabel", ui::fonts::rowDetail, ui::palette::arrival);
    nextLabel = ui::makeLabel(c, "nextLabel", ui::fonts::rowDetail, ui::palette::secondaryText);
    switchButton = new UIButton(QStringLiteral("On"), c);
    switchButton->setObjectName(QStringLiteral("switchButton"));
    switchButton->setFixedWidth(48);
    moveUpButton = new UIButton(QStringLiteral("上移"), c);
    moveUpButton->setObjectName(QStringLiteral("moveUpButton"));
    auto* grid = new QGridLayout(c);
    grid->setContentsMargins(12, 6, 10, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    grid->addWidget(fanganIndex, 0, 0);
    grid->addWidget(stationLabel, 0, 1);
    grid->addWidget(switchButton, 0, 2);
    grid->addWidget(moveUpButton, 1, 2);
    grid->addWidget(lineFavInfoLabel, 1, 1);
    grid->addWidget(nearLabel, 2, 1);
    grid->addWidget(nextLabel, 2, 2);
    grid->setColumnStretch(1, 1);
}

void LineFavViewCell::setRow(int row, bool switchedOn, bool editing) {
    switchButton->setTag(row);
    moveUpButton->setTag(row);
    switchButton->setText(switchedOn ? QStringLiteral("On") : QStringLiteral("Off"));
    switchButton->setSelected(switchedOn);
    switchButton->setVisible(!editing);
    moveUpButton->setVisible(editing && row > 0);
    fanganIndex->setText(QString::number(row + 1));
}
