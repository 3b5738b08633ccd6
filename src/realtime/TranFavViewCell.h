#pragma once
// One followed journey on the favourites tab: its start and end (cut with "…" when the row is
// too narrow) and, while the table is edited, the button that moves it up (tag: the row).
// Main thread only.
#include "platform/ui/ElidedLabel.h"   // callers set the labels' texts
#include "platform/ui/UITableView.h"   // UITableViewCell::tableView() needs the full type
#include "platform/ui/UITableViewCell.h"

class QLabel;
class UIButton;

class TranFavViewCell : public UITableViewCell {
    Q_OBJECT
public:
    static constexpr char kReuseIdentifier[] = "TranFavViewCell";
    static constexpr int kHeight = 64;

    explicit TranFavViewCell(QWidget* parent = nullptr);

    ElidedLabel* fromTextLabel = nullptr;
    ElidedLabel* toTextLabel = nullptr;
    QLabel* fanganIndex = nullptr;
    UIButton* moveUpButton = nullptr;

    void setRow(int row, bool editing);
};
