/*
 * Builds the favourite-line row as a grid: the row number on the left, then the stop, line,
 * nearest and next bus stacked in the middle, and the switch and move-up button sharing one right
 * column. setRow then sets each reused cell's row, switch state and editing controls.
 */
#include "realtime/LineFavViewCell.h"

#include "platform/ui/Labels.h"
#include "platform/ui/Palette.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UISwitch.h"

#include <QGridLayout>
#include <QLabel>

LineFavViewCell::LineFavViewCell(QWidget* parent) : UITableViewCell(QString::fromLatin1(kReuseIdentifier), parent) {
    QWidget* c = contentView();
    fanganIndex = ui::makeLabel(c, "fanganIndex", ui::fonts::rowCaption, ui::palette::tertiaryText);
    // Makes an ElidedLabel, so long stop and line texts are cut instead of widening the row,
    // styled like the other labels through ui::styleLabel.
    const auto elided = [c](const char* name, qreal size, const QColor& colour) {
        auto* label = new ElidedLabel(c);
        ui::styleLabel(label, name, size, colour);
        return label;
    };
    stationLabel = elided("stationLabel", 16, ui::palette::primaryText);
    // Bold is set on a copy of the font that styleLabel applied, so the size it chose is kept.
    QFont bold = stationLabel->font();
    bold.setBold(true);
    stationLabel->setFont(bold);
    lineFavInfoLabel = elided("lineFavInfoLabel", ui::fonts::rowDetail, ui::palette::accent);
    nearLabel = elided("nearLabel", ui::fonts::rowDetail, ui::palette::arrival);
    nextLabel = elided("nextLabel", ui::fonts::rowDetail, ui::palette::secondaryText);
    switchButton = new UISwitch(c);
    switchButton->setObjectName(QStringLiteral("switchButton"));
    moveUpButton = new UIButton(QStringLiteral("上移"), c);
    moveUpButton->setObjectName(QStringLiteral("moveUpButton"));
    // As narrow as its title allows, to leave the row's texts their room.
    moveUpButton->setFixedWidth(moveUpButton->fontMetrics().horizontalAdvance(moveUpButton->text()) + 16);
    auto* grid = new QGridLayout(c);
    grid->setContentsMargins(12, 6, 10, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    // The index alone fills column 0, aligned to the top so it stays level with the stop name on
    // the four-line row.
    grid->addWidget(fanganIndex, 0, 0, Qt::AlignTop);
    grid->addWidget(stationLabel, 0, 1);
    grid->addWidget(lineFavInfoLabel, 1, 1);
    grid->addWidget(nearLabel, 2, 1);
    grid->addWidget(nextLabel, 3, 1);
    // One of the two at a time, in a column of their own at the row's right end.
    grid->addWidget(switchButton, 0, 2, 4, 1, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(moveUpButton, 0, 2, 4, 1, Qt::AlignRight | Qt::AlignVCenter);
    // Only the middle column stretches, so the index and the right-end control keep their natural
    // widths.
    grid->setColumnStretch(1, 1);
}

void LineFavViewCell::setRow(int row, bool switchedOn, bool editing) {
    // Tags are rewritten on every call because a reused cell may have shown another row, and the
    // tag is the only row a button carries.
    switchButton->setTag(row);
    moveUpButton->setTag(row);
    switchButton->setOn(switchedOn);
    switchButton->setVisible(!editing);
    // The first row has nothing above it, so row 0 while editing shows neither the switch nor the
    // move-up button.
    moveUpButton->setVisible(editing && row > 0);
    // Rows are numbered from 1: row 0 shows "1".
    fanganIndex->setText(QString::number(row + 1));
}
