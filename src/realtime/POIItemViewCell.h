#pragma once
// A row of the map screen's place list (reuse identifier "POIItemViewCell", 85 points high):
// the place's number picture, name, address and distance, and buttons that make it the start
// or the end of a journey. Main thread only.
#include "platform/MapSearchTypes.h"
#include "platform/ui/UITableView.h"   // before the cell: its inline tableView() needs the whole class
#include "platform/ui/UITableViewCell.h"

#include <QPointer>

class QLabel;
class UIButton;
class UIImageView;

class POIItemViewCell : public UITableViewCell {
    Q_OBJECT
public:
    static constexpr char kReuseIdentifier[] = "POIItemViewCell";
    static constexpr int kHeight = 85;

    explicit POIItemViewCell(QWidget* parent = nullptr);

    QPointer<UIImageView> indexImageView;
    QPointer<QLabel> nameLabel;
    QPointer<QLabel> addressLabel;
    QPointer<QLabel> distanceLabel;
    QPointer<UIButton> setStartPoint;
    QPointer<UIButton> setEndPoint;

    // Rounds both buttons (corner radius 3).
    void awakeFromNib();
    // Shows a place of the list at row (from 0): its number picture ("icon_mark%ld" for the
    // first ten, "icon_mark_pt" after them, "icon_mark" when a picture is missing), name,
    // address and "距离%ld米"; the buttons carry the row as their tag.
    void showPlace(const AMapPOI& poi, int row);
    void setSelected(bool selected, bool animated) override { UITableViewCell::setSelected(selected, animated); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutParts();
};
