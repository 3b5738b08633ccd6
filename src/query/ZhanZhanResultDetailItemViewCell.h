#pragma once
// One step of the plan detail, drawn from its row dictionary: a point (start, walk, change
// stop, end) with its text, or a line ridden with the "take" text, the line, the nearest bus,
// first and last bus, distance and time, the stop where it is left, and its remarks.
// Main thread only.
#include "platform/ui/UITableView.h"   // UITableViewCell::tableView() needs the full type
#include "platform/ui/UITableViewCell.h"

#include <QVariantMap>

class QLabel;
class UIImageView;

class ZhanZhanResultDetailItemViewCell : public UITableViewCell {
    Q_OBJECT
public:
    static constexpr char kReuseIdentifier[] = "ZhanZhanResultDetailItemViewCell";

    explicit ZhanZhanResultDetailItemViewCell(QWidget* parent = nullptr);

    UIImageView* iv_comments = nullptr;
    UIImageView* icon_display_comments = nullptr;
    QWidget* ll_line = nullptr;
    QLabel* tv_comments = nullptr;
    QLabel* hcdetail_chengzuo = nullptr;
    QLabel* hcdetail_router = nullptr;
    QLabel* hcdetail_first_bus = nullptr;
    QLabel* hcdetail_beginend_time = nullptr;
    QLabel* hcdetail_distance = nullptr;
    QLabel* hcdetail_endstation = nullptr;
    QLabel* comments = nullptr;

    void setRow(const QVariantMap& row);
    // Line rows are taller, more so with a nearest bus or a stop to leave at.
    [[nodiscard]] static int heightFor(const QVariantMap& row);

private:
    QWidget* m_lineBox = nullptr;
};
