#pragma once
// One stop of the line screen: the line drawn through the stop with its order number, the
// stop name, the vehicles at the stop and on the way to it, and, on the selected row, the
// four buttons (search, lines at this stop, map, follow). Each button's tag is the row.
// Main thread only.
#include "platform/ui/UITableView.h"   // UITableViewCell::tableView() needs the full type
#include "platform/ui/UITableViewCell.h"

#include <array>

class QLabel;
class UIButton;
class UIImageView;

class RealtimeItemViewCell : public UITableViewCell {
    Q_OBJECT
public:
    static constexpr char kReuseIdentifier[] = "RealtimeItemViewCell";
    static constexpr int kRowHeight = 52;
    static constexpr int kSelectedRowHeight = 96;

    explicit RealtimeItemViewCell(QWidget* parent = nullptr);

    void awakeFromNib() {}

    QLabel* reachLabel = nullptr;       // "%d辆" at the stop
    UIImageView* reachImage = nullptr;
    QLabel* comingLabel = nullptr;      // "%d辆" on the way to it
    UIImageView* comingImage = nullptr;
    QLabel* stationNameLabel = nullptr;
    UIImageView* orderImage = nullptr;
    QLabel* orderLabel = nullptr;
    UIButton* searchButton = nullptr;
    UIButton* stationButton = nullptr;
    UIButton* goToMapButton = nullptr;
    UIButton* favButton = nullptr;
    UIImageView* diverImage = nullptr;
    UIImageView* upLine = nullptr;
    UIImageView* downLine = nullptr;
    UIImageView* shuxian1 = nullptr;    // the line through the button area of the selected row
    UIImageView* shuxian2 = nullptr;    // the mark of the selected row

    // The selected row shows its buttons; first and last rows end the line.
    void setExpanded(bool expanded);
    [[nodiscard]] bool isExpanded() const { return m_expanded; }
    void setLineEnds(bool first, bool last);
    // Vehicle counts at and coming to the stop (0 hides the mark).
    void setBusCounts(int arrived, int coming);
    // Every button's tag.
    void setRow(int row);

    void prepareForReuse() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutParts();
    // The widths of the buttons' titles (the follow button's longer one), measured when the
    // buttons' font is new, not on every refresh.
    std::array<int, 4> m_titleWidths{};
    bool m_titlesMeasured = false;
    bool m_expanded = false;
    bool m_first = false;
    bool m_last = false;
};
