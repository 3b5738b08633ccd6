/*
 * Lays out one record row as a two-by-two grid: kind and amount on top, place and time below. The
 * left column stretches and the right column is right-aligned. setAmount writes the signed amount
 * and colours it by whether the record is a load.
 */
#include "services/card/SpendingRecordViewCell.h"

#include "platform/ui/Labels.h"
#include "platform/ui/Palette.h"
#include "protocol/CardMoney.h"

#include <QGridLayout>
#include <QLabel>

SpendingRecordViewCell::SpendingRecordViewCell(QWidget* parent)
    : UITableViewCell(QString::fromLatin1(kReuseIdentifier), parent) {
    QWidget* c = contentView();
    spentypeLabel = ui::makeLabel(c, "spentypeLabel", ui::fonts::rowTitle, ui::palette::primaryText);
    amtLabel = ui::makeLabel(c, "amtLabel", 16, ui::palette::primaryText);
    amtLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sellerLabel = ui::makeLabel(c, "sellerLabel", ui::fonts::rowNote, ui::palette::hintText);
    timeLabel = ui::makeLabel(c, "timeLabel", ui::fonts::rowNote, ui::palette::hintText);
    timeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Plain text, so record texts cannot be read as markup.
    for (QLabel* l : {spentypeLabel, amtLabel, sellerLabel, timeLabel}) l->setTextFormat(Qt::PlainText);
    auto* grid = new QGridLayout(c);
    grid->setContentsMargins(14, 6, 14, 6);
    grid->setVerticalSpacing(2);
    grid->addWidget(spentypeLabel, 0, 0);
    grid->addWidget(amtLabel, 0, 1);
    grid->addWidget(sellerLabel, 1, 0);
    grid->addWidget(timeLabel, 1, 1);
    // Only the left column stretches, keeping the amount and time against the right edge.
    grid->setColumnStretch(0, 1);
}

void SpendingRecordViewCell::setAmount(bool load, int64_t cents) {
    // The sign comes from load, not from cents. For example, load with -1500 and load with 1500
    // both show "+" and the text for 1500 cents.
    amtLabel->setText((load ? QStringLiteral("+") : QStringLiteral("-")) + CardMoney::centsText(cents < 0 ? -cents : cents));
    QPalette pal = amtLabel->palette();
    // Loads are green; purchases are light grey darkened to 160%.
    pal.setColor(QPalette::WindowText, load ? QColor(0x2E, 0x9E, 0x4F) : QColor(0xCC, 0xCC, 0xCC).darker(160));
    amtLabel->setPalette(pal);
}
