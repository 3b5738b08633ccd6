#pragma once
// The map screen's place list: where the places were searched around, the table of places
// (rows of POIItemViewCell, filled by the map screen) and a button back to the map.
// Main thread only.
#include <QPointer>
#include <QWidget>

class QLabel;
class UIButton;
class UITableView;

class MapPoisView : public QWidget {
    Q_OBJECT
public:
    explicit MapPoisView(QWidget* parent = nullptr);

    QPointer<QLabel> addressForResultLabel;
    QPointer<UITableView> poisTable;
    QPointer<UIButton> poisBackToMapButton;

Q_SIGNALS:
    void backTapped();

protected:
    void paintEvent(QPaintEvent* event) override;
};
