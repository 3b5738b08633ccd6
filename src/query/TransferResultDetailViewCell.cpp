#include "query/TransferResultDetailViewCell.h"

#include "platform/ui/Labels.h"

#include <QLabel>
#include <QVBoxLayout>

TransferResultDetailViewCell::TransferResultDetailViewCell(QWidget* parent)
    : UITableViewCell(QString::fromLatin1(kReuseIdentifier), parent) {
    QWidget* c = contentView();
    tipLabel = ui::makeLabel(c, "tipLabel", 13, QColor(0x88, 0x88, 0x88));
    routeLabel = ui::makeLabel(c, "routeLabel", 17, QColor(0x44, 0x98, 0xFF));
    stationLabel = ui::makeLabel(c, "stationLabel", 14, QColor(0x33, 0x33, 0x33));
    countLabel = ui::makeLabel(c, "countLabel", 13, QColor(0x66, 0x66, 0x66));
    endStationLabel = ui::makeLabel(c, "endStationLabel", 14, QColor(0x33, 0x33, 0x33));
    auto* v = new QVBoxLayout(c);
    v->setContentsMargins(16, 8, 12, 8);
    for (QLabel* l : {tipLabel, routeLabel, stationLabel, countLabel, endStationLabel}) v->addWidget(l);
}
