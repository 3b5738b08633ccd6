#pragma once
// One followed line at a stop on the favourites tab: the stop, the line and its direction,
// the nearest and the next bus, the switch of its live arrivals ("On"/"Off") and, while the
// table is edited, the button that moves it up. Buttons carry the row as tag. Main thread only.
#include "platform/ui/ElidedLabel.h"   // callers set the labels' texts
#include "platform/ui/UITableView.h"   // UITableViewCell::tableView() needs the full type
#include "platform/ui/UITableViewCell.h"

class QLabel;
class UIButton;

class LineFavViewCell : public UITableViewCell {
    Q_OBJECT
public:
    static constexpr char kReuseIdentifier[] = "LineFavViewCell";
    static constexpr int kHeight = 78;

    explicit LineFavViewCell(QWidget* parent = nullptr);

    UIButton* switchButton = nullptr;
    ElidedLabel* lineFavInfoLabel = nullptr;   // cut with "…" when the row is too narrow
    ElidedLabel* stationLabel = nullptr;
    QLabel* nearLabel = nullptr;
    QLabel* nextLabel = nullptr;
    QLabel* fanganIndex = nullptr;
    UIButton* moveUpButton = nullptr;

    void setRow(int row, bool switchedOn, bool editing);
};
