#pragma once
// One followed line at a stop on the favourites tab: the stop, the line and its direction,
// the nearest and the next bus, one under the other, and at the row's right end the switch of
// its live arrivals or, while the table is edited, the button that moves it up. The switch
// sits at the same place on every row. Buttons carry the row as tag. Main thread only.
#include "platform/ui/ElidedLabel.h"   // callers set the labels' texts
#include "platform/ui/UITableView.h"   // UITableViewCell::tableView() needs the full type
#include "platform/ui/UITableViewCell.h"

class QLabel;
class UIButton;
class UISwitch;

class LineFavViewCell : public UITableViewCell {
    Q_OBJECT
public:
    static constexpr char kReuseIdentifier[] = "LineFavViewCell";
    static constexpr int kHeight = 96;

    explicit LineFavViewCell(QWidget* parent = nullptr);

    UISwitch* switchButton = nullptr;
    ElidedLabel* lineFavInfoLabel = nullptr;   // cut with "…" when the row is too narrow
    ElidedLabel* stationLabel = nullptr;
    ElidedLabel* nearLabel = nullptr;
    ElidedLabel* nextLabel = nullptr;
    QLabel* fanganIndex = nullptr;
    UIButton* moveUpButton = nullptr;

    void setRow(int row, bool switchedOn, bool editing);
};
