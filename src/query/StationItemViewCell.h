#pragma once
// One line of a plan with its live arrival at the stop where it is boarded: the line and its
// direction, its first and last bus, the nearest and the next bus, its remarks, and the switch
// of its live arrivals. Texts wrap; the row is as tall as they need.
// Main thread only.
#include "platform/ui/UITableView.h"   // UITableViewCell::tableView() needs the full type
#include "platform/ui/UITableViewCell.h"

class QLabel;
class UISwitch;

class StationItemViewCell : public UITableViewCell {
    Q_OBJECT
public:
    static constexpr char kReuseIdentifier[] = "StationItemViewCell";
    static constexpr int kHeight = 74;

    explicit StationItemViewCell(QWidget* parent = nullptr);

    QLabel* fanganIndex = nullptr;
    QLabel* routeLabel = nullptr;
    QLabel* commentsLabel = nullptr;
    QLabel* startEndLabel = nullptr;
    QLabel* nearLabel = nullptr;
    QLabel* nextLabel = nullptr;
    UISwitch* switchButton = nullptr;

    void setSwitchedOn(bool on);
    // The height the row needs at this width with the texts it holds (at least kHeight).
    [[nodiscard]] int heightForWidth(int width) const override;
};
