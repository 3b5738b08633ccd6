#pragma once
// One line at the stop screen: its name, where it goes, its live arrival, the follow button
// and the button that turns it to its other direction. Buttons carry the section as tag.
// Main thread only.
#include "platform/ui/UITableView.h"   // UITableViewCell::tableView() needs the full type
#include "platform/ui/UITableViewCell.h"

class QLabel;
class UIButton;

class StationForNearListViewCell : public UITableViewCell {
    Q_OBJECT
public:
    static constexpr char kReuseIdentifier[] = "StationForNearListViewCell";

    explicit StationForNearListViewCell(QWidget* parent = nullptr);

    QLabel* routeNOlabel = nullptr;
    QLabel* endStationLabel = nullptr;
    QLabel* realtimeLabel = nullptr;
    UIButton* favButton = nullptr;     // selected: the line is followed at this stop
    UIButton* closeButton = nullptr;   // the other direction

    void setSection(int section);
    void setFollowed(bool followed);
};
