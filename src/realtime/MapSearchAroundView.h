#pragma once
// The map screen's search-around panel: where the search is centred ("在“%@”附近搜索"), the
// place categories (交通, 美食, 酒店, 娱乐, 生活), each a title row and a row of keyword buttons,
// in a scroll view, and a button back to the map. Main thread only.
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <utility>

class QLabel;
class QScrollArea;
class UIButton;

class MapSearchAroundView : public QWidget {
    Q_OBJECT
public:
    // The categories in order: title and keywords.
    [[nodiscard]] static const QList<std::pair<QString, QStringList>>& categories();

    explicit MapSearchAroundView(QWidget* parent = nullptr);

    QPointer<QScrollArea> sv;
    QPointer<QWidget> jtView, msView, jdView, ylView, shView;        // category titles
    QPointer<QWidget> jtView1, msView1, jdView1, ylView1, shView1;   // their keyword buttons
    QPointer<QLabel> addressLabel;
    QPointer<UIButton> searchBackToMapButton;

Q_SIGNALS:
    void keywordChosen(const QString& keyword);
    void backTapped();

protected:
    void paintEvent(QPaintEvent* event) override;
};
