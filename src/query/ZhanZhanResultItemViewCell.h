#pragma once
// One plan of the plan list: its number, the walk to the first stop, the line (or the two
// lines and the change stop), the stops ridden, the time, the riding distance, the walking,
// and the service-hours warning. Filled from a plan row (JourneyRows). Main thread only.
#include "platform/ui/UITableView.h"   // UITableViewCell::tableView() needs the full type
#include "platform/ui/UITableViewCell.h"

#include <QVariantMap>

class QLabel;
class QWidget;

class ZhanZhanResultItemViewCell : public UITableViewCell {
    Q_OBJECT
public:
    static constexpr char kReuseIdentifier[] = "ZhanZhanResultItemViewCell";

    explicit ZhanZhanResultItemViewCell(QWidget* parent = nullptr);

    QLabel* fanganIndex = nullptr;
    QLabel* startWalk = nullptr;
    QLabel* startStation = nullptr;
    QLabel* zd_chengzuo_tip = nullptr;
    QLabel* zd_route = nullptr;
    QLabel* hc_chengzuo_tip = nullptr;
    QLabel* hc_start_route = nullptr;
    QLabel* hc_dao_tip = nullptr;
    QLabel* hc_station = nullptr;
    QLabel* hc_tip = nullptr;
    QLabel* hc_end_route = nullptr;
    QLabel* route_list_stations = nullptr;
    QLabel* route_list_use_time = nullptr;
    QLabel* route_list_distance = nullptr;
    QLabel* route_list_walk = nullptr;
    QLabel* tip_icon = nullptr;
    QLabel* tipPassTimeLabel = nullptr;

    // best: the first plan of the list, marked.
    void setRow(const QVariantMap& row, bool best);
    // The height the row needs at this width with the texts it holds; texts wrap.
    [[nodiscard]] int heightForWidth(int width) const override;

private:
    QWidget* m_directLine = nullptr;
    QWidget* m_changeLine = nullptr;
    QWidget* m_secondLine = nullptr;
};
