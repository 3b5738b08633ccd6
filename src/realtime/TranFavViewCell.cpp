/*
 * Builds a favourites-table row as a two-row grid: the index number spans both rows at the left,
 * the start and end marks with their texts sit in the middle, and the move-up button spans both
 * rows at the right. setRow then fits the row to its position and to the table's edit state.
 */
#include "realtime/TranFavViewCell.h"

#include "platform/ui/Labels.h"
#include "platform/ui/Palette.h"
#include "platform/ui/UIButton.h"

#include <QGridLayout>
#include <QLabel>

TranFavViewCell::TranFavViewCell(QWidget* parent) : UITableViewCell(QString::fromLatin1(kReuseIdentifier), parent) {
    QWidget* c = contentView();
    fanganIndex = ui::makeLabel(c, "fanganIndex", ui::fonts::rowCaption, ui::palette::tertiaryText);
    fromTextLabel = new ElidedLabel(c);
    ui::styleLabel(fromTextLabel, "fromTextLabel", ui::fonts::rowTitle, ui::palette::primaryText);
    toTextLabel = new ElidedLabel(c);
    ui::styleLabel(toTextLabel, "toTextLabel", ui::fonts::rowTitle, ui::palette::primaryText);
    auto* from = ui::makeLabel(c, "fromMark", ui::fonts::rowCaption, ui::palette::startMark);
    from->setText(QStringLiteral("起"));
    auto* to = ui::makeLabel(c, "toMark", ui::fonts::rowCaption, ui::palette::endMark);
    to->setText(QStringLiteral("终"));
    moveUpButton = new UIButton(QStringLiteral("上移"), c);
    moveUpButton->setObjectName(QStringLiteral("moveUpButton"));
    // As narrow as its title allows, to leave the row's texts their room.
    moveUpButton->setFixedWidth(moveUpButton->fontMetrics().horizontalAdvance(moveUpButton->text()) + 16);
    auto* grid = new QGridLayout(c);
    grid->setContentsMargins(12, 6, 10, 6);
    grid->setHorizontalSpacing(8);
    // Column 0 spans both rows, so the index sits beside both the start line and the end line.
    grid->addWidget(fanganIndex, 0, 0, 2, 1);
    grid->addWidget(from, 0, 1);
    grid->addWidget(fromTextLabel, 0, 2);
    grid->addWidget(to, 1, 1);
    grid->addWidget(toTextLabel, 1, 2);
    grid->addWidget(moveUpButton, 0, 3, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    // Only the text column stretches, so long start or end texts take the spare width and elide
    // rather than pushing the button out.
    grid->setColumnStretch(2, 1);
}

void TranFavViewCell::setRow(int row, bool editing) {
    moveUpButton->setTag(row);
    // The tag carries the row for the button's handler. Row 0 never shows the button, since
    // nothing is above it, and outside editing it is hidden on every row.
    moveUpButton->setVisible(editing && row > 0);
    // The index is shown 1-based: row 0 reads "1" and row 4 reads "5".
    fanganIndex->setText(QString::number(row + 1));
}
