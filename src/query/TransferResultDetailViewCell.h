#pragma once
// One line of the short transfer detail: the line, the stop where it is boarded, the stops
// ridden and the stop where it is left. Main thread only.
#include "platform/ui/UITableView.h"   // UITableViewCell::tableView() needs the full type
#include "platform/ui/UITableViewCell.h"

class QLabel;

class TransferResultDetailViewCell : public UITableViewCell {
    Q_OBJECT
public:
    static constexpr char kReuseIdentifier[] = "TransferResultDetailViewCell";
    explicit TransferResultDetailViewCell(QWidget* parent = nullptr);

    QLabel* tipLabel = nullptr;
    QLabel* routeLabel = nullptr;
    QLabel* stationLabel = nullptr;
    QLabel* countLabel = nullptr;
    QLabel* endStationLabel = nullptr;
};
