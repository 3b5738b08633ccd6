/*
 * Builds the cell for one leg of the short transfer detail. Five labels are stacked in the content
 * view: the take/change tip, the line, the boarding stop, the stops ridden and the stop where it
 * is left. Their texts are set by the screen that fills the cell.
 */
#include "query/TransferResultDetailViewCell.h"

#include "platform/ui/Labels.h"
#include "platform/ui/Palette.h"

#include <QLabel>
#include <QVBoxLayout>

TransferResultDetailViewCell::TransferResultDetailViewCell(QWidget* parent)
    : UITableViewCell(QString::fromLatin1(kReuseIdentifier), parent) {
    QWidget* c = contentView();
    tipLabel = ui::makeLabel(c, "tipLabel", ui::fonts::rowDetail, ui::palette::tertiaryText);
    routeLabel = ui::makeLabel(c, "routeLabel", 17, ui::palette::accent);
    stationLabel = ui::makeLabel(c, "stationLabel", 14, ui::palette::primaryText);
    countLabel = ui::makeLabel(c, "countLabel", ui::fonts::rowDetail, ui::palette::secondaryText);
    endStationLabel = ui::makeLabel(c, "endStationLabel", 14, ui::palette::primaryText);
    auto* v = new QVBoxLayout(c);
    v->setContentsMargins(16, 8, 12, 8);
    // The order of insertion is the top-to-bottom display order.
    for (QLabel* l : {tipLabel, routeLabel, stationLabel, countLabel, endStationLabel}) v->addWidget(l);
}
