/*
 * Detects a long press on a view and its descendants by filtering their events. A left press
 * records the point in view coordinates and schedules a platform Timer for the minimum duration.
 * Moving more than kAllowableMovement or releasing cancels the timer; when it fires, recognize()
 * runs the action. The m_recognized flag then swallows the matching release so the press does not
 * also act as a tap.
 */
#include "platform/ui/UILongPressGestureRecognizer.h"

#include "platform/Timer.h"

#include <QMouseEvent>
#include <QWidget>

#include <utility>

UILongPressGestureRecognizer::UILongPressGestureRecognizer(QWidget* view, std::function<void(QPoint)> action)
    : QObject(view)
    , m_view(view)
    , m_action(std::move(action))
{
    setObjectName(QStringLiteral("longPressGesture"));
    // Presses on child widgets (rows, labels) reach the view's filter through each child.
    view->installEventFilter(this);
    // Only widgets that exist now are covered here; ones added later are picked up from ChildAdded
    // in eventFilter.
    for (QWidget* child : view->findChildren<QWidget*>())
        child->installEventFilter(this);
}

void UILongPressGestureRecognizer::recognize(QPoint point)
{
    // Invalidating any pending timer first means a direct call leaves no timer to run the action a
    // second time.
    cancelPress();
    m_recognized = true;
    if (m_action)
        m_action(point);
}

void UILongPressGestureRecognizer::cancelPress()
{
    if (m_timer)
        m_timer->invalidate();
    m_timer = nullptr;
}

bool UILongPressGestureRecognizer::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !m_view)
        return false;
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
            child->installEventFilter(this);
            for (QWidget* inner : child->findChildren<QWidget*>())
                inner->installEventFilter(this);
        }
        break;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        // The point is mapped from global coordinates, so a press on a nested child still lands in
        // the view's coordinates.
        m_pressPoint = m_view->mapFromGlobal(mouse->globalPosition().toPoint());
        cancelPress();
        m_recognized = false;
        const QPoint at = m_pressPoint;
        m_timer = Timer::scheduledTimer(this, m_duration, false, [this, at] { recognize(at); });
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint now = m_view->mapFromGlobal(mouse->globalPosition().toPoint());
        // The distance is Manhattan: a move of 6 right and 5 down (11) cancels, while 5 and 5 (10)
        // does not.
        if (m_timer && (now - m_pressPoint).manhattanLength() > kAllowableMovement)
            cancelPress();
        break;
    }
    case QEvent::MouseButtonRelease:
        cancelPress();
        // The exchange clears the flag, so only the one release after a recognition is eaten.
        if (std::exchange(m_recognized, false))
            return true;   // the press that was recognized is not also a tap
        break;
    default:
        break;
    }
    return false;
}
