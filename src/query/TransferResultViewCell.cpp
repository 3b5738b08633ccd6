#include "query/TransferResultViewCell.h"

#include "platform/ui/Labels.h"

#include <QHBoxLayout>
#include <QLabel>

TransferResultViewCell::TransferResultViewCell(QWidget* parent)
    : UITableViewCell(QString::fromLatin1(kReuseIdentifier), parent) {
    QWidget* c = contentView();
    fanganIndexLabel = ui::makeLabel(c, "fanganIndexLabel", 14, QColor(0x88, 0x88, 0x88));
    transferRoutesLabel = ui::makeLabel(c, "transferRoutesLabel", 16, QColor(0x44, 0x98, 0xFF));
    stationCountLabel = ui::makeLabel(c, "stationCountLabel", 13, QColor(0x66, 0x66, 0x66));
    auto* row = new QHBoxLayout(c);
    row->setContentsMargins(16, 8, 12, 8);
    row->addWidget(fanganIndexLabel);
    row->addWidget(transferRoutesLabel, 1);
    row->addWidget(stationCountLabel);
}
