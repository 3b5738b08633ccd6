#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>

class QWidget;

// A left or right swipe on a view: the finger (the left button) pressed, moved mostly
// sideways by at least kMinimumDistance pixels in the direction asked, and lifted. The action
// gets the start point in the view's coordinates. A child of the view; main thread only.
class UISwipeGestureRecognizer : public QObject {
    Q_OBJECT
public:
    enum class Direction { Left, Right };
    static constexpr int kMinimumDistance = 40;

    UISwipeGestureRecognizer(QWidget* view, Direction direction, std::function<void(QPoint)> action);

    [[nodiscard]] Direction direction() const { return m_direction; }
    [[nodiscard]] QWidget* view() const { return m_view; }

private:
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPointer<QWidget> m_view;
    Direction m_direction;
    std::function<void(QPoint)> m_action;
    QPoint m_start;
    bool m_tracking = false;
};
