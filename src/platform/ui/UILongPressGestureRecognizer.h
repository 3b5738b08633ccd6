#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>

class QWidget;
class Timer;

// A long press on a view: a finger (the left button) held for minimumPressDuration without
// moving more than a few pixels. The action gets the press point in the view's coordinates,
// once per press, while the finger is still down. Works in virtual time (its timer is a
// platform Timer). A child of the view; main thread only.
class UILongPressGestureRecognizer : public QObject {
    Q_OBJECT
public:
    static constexpr double kDefaultDuration = 0.5;
    static constexpr int kAllowableMovement = 10;

    UILongPressGestureRecognizer(QWidget* view, std::function<void(QPoint)> action);

    [[nodiscard]] QWidget* view() const { return m_view; }
    void setMinimumPressDuration(double seconds) { m_duration = seconds; }
    [[nodiscard]] double minimumPressDuration() const { return m_duration; }
    // The press was held long enough at point (the timer calls it; so does the test driver).
    void recognize(QPoint point);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void cancelPress();

    QPointer<QWidget> m_view;
    std::function<void(QPoint)> m_action;
    double m_duration = kDefaultDuration;
    QPointer<Timer> m_timer;
    QPoint m_pressPoint;
    bool m_recognized = false;
};
