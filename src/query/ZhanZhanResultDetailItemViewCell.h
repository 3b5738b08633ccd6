#pragma once
// One step of the plan detail, drawn from its row dictionary: a point (start, walk, change
// stop, end) with its text, or a line ridden with the "take" text, the line, the way it runs
// (an arrow for its direction and its last stop), the nearest bus, first and last bus, the
// stops passed with distance and time, the stop where it is left, and its remarks. Texts wrap;
// a row is as tall as its texts need at the table's width. Main thread only.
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
    UIImageView* hcdetail_arrow = nullptr;   // "UpDownArrow": "上箭头" or "下箭头"
    QLabel* hcdetail_towards = nullptr;      // "开往 ..."
    QLabel* hcdetail_first_bus = nullptr;
    QLabel* hcdetail_beginend_time = nullptr;
    QLabel* hcdetail_distance = nullptr;
    QLabel* hcdetail_endstation = nullptr;
    QLabel* comments = nullptr;

    void setRow(const QVariantMap& row);
    // The height the row needs at this width, its texts wrapped.
    [[nodiscard]] int heightFor(const QVariantMap& row, int width);

private:
    QWidget* m_lineBox = nullptr;
};
