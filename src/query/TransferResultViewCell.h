#pragma once
// A transfer plan in short form: its number, the lines ridden and the stops ridden.
// Main thread only.
#include "platform/ui/UITableView.h"   // UITableViewCell::tableView() needs the full type
#include "platform/ui/UITableViewCell.h"

class QLabel;

class TransferResultViewCell : public UITableViewCell {
    Q_OBJECT
public:
    static constexpr char kReuseIdentifier[] = "TransferResultViewCell";
    explicit TransferResultViewCell(QWidget* parent = nullptr);

    QLabel* fanganIndexLabel = nullptr;
    QLabel* transferRoutesLabel = nullptr;
    QLabel* stationCountLabel = nullptr;
};
