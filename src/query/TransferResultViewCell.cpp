/*
 * Builds the short-form plan cell: one row holding, left to right, the plan's number, the lines
 * ridden and the stops ridden. The screen that fills the cell sets their texts.
 */
#include "query/TransferResultViewCell.h"

#include "platform/ui/Labels.h"
#include "platform/ui/Palette.h"

#include <QHBoxLayout>
#include <QLabel>

TransferResultViewCell::TransferResultViewCell(QWidget* parent)
    : UITableViewCell(QString::fromLatin1(kReuseIdentifier), parent) {
    QWidget* c = contentView();
    fanganIndexLabel = ui::makeLabel(c, "fanganIndexLabel", 14, ui::palette::tertiaryText);
    transferRoutesLabel = ui::makeLabel(c, "transferRoutesLabel", 16, ui::palette::accent);
    stationCountLabel = ui::makeLabel(c, "stationCountLabel", ui::fonts::rowDetail, ui::palette::secondaryText);
    auto* row = new QHBoxLayout(c);
    row->setContentsMargins(16, 8, 12, 8);
    row->addWidget(fanganIndexLabel);
    // Stretch 1 gives the lines label all the spare width, so the number and the count keep their
    // natural sizes.
    row->addWidget(transferRoutesLabel, 1);
    row->addWidget(stationCountLabel);
}
