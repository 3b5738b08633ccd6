/*
 * Detects a swipe by filtering mouse events on the view and on every descendant widget, including
 * ones added later. A left press records the start point in view coordinates. The next release
 * measures the displacement and calls the action when the move is long enough, mostly sideways and
 * in the asked direction. Both points are mapped from global positions, so the press and the
 * release may arrive through different widgets.
 */
#include "platform/ui/UISwipeGestureRecognizer.h"

#include <QMouseEvent>
#include <QWidget>

#include <cstdlib>

UISwipeGestureRecognizer::UISwipeGestureRecognizer(QWidget* view, Direction direction, std::function<void(QPoint)> action)
    : QObject(view)
    , m_view(view)
    , m_direction(direction)
    , m_action(std::move(action))
{
    setObjectName(direction == Direction::Left ? QStringLiteral("swipeLeftGesture") : QStringLiteral("swipeRightGesture"));
    view->installEventFilter(this);
    // Children get the filter too, because mouse events go to the widget under the pointer rather
    // than to the view.
    for (QWidget* child : view->findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool UISwipeGestureRecognizer::eventFilter(QObject* watched, QEvent* event)
{
    // Once the view is gone, or for objects that are not widgets, events pass through untouched.
    if (!m_view || !qobject_cast<QWidget*>(watched))
        return false;
    switch (event->type()) {
    case QEvent::ChildAdded:
        // A new child gets the filter and so reports its own children added later, which keeps the
        // whole subtree covered.
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            child->installEventFilter(this);
        break;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_start = m_view->mapFromGlobal(mouse->globalPosition().toPoint());
            m_tracking = true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_tracking)
            break;
        m_tracking = false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint end = m_view->mapFromGlobal(mouse->globalPosition().toPoint());
        const int dx = end.x() - m_start.x();
        const int dy = end.y() - m_start.y();
        // Example: dx = -50 and dy = 20 passes (50 >= 40 and 50 > 40); dx = -50 and dy = 30 fails
        // the sideways test (50 > 60 is false).
        const bool sideways = std::abs(dx) >= kMinimumDistance && std::abs(dx) > 2 * std::abs(dy);
        const bool rightWay = m_direction == Direction::Left ? dx < 0 : dx > 0;
        if (sideways && rightWay && m_action) {
            const QPoint start = m_start;
            m_action(start);
            // The release is eaten only when the action ran; any other release goes on to the
            // widget.
            return true;   // a swipe is not also a tap
        }
        break;
    }
    default:
        break;
    }
    return false;
}
