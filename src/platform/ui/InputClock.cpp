/*
 * An application-wide filter watches input events. It learns the offset between the window
 * system's stamps and the monotonic clock, and it remembers the last mouse press. madeAt()
 * converts a stamp with that offset. pressOf() decides whether a press is the second half of a
 * double click and, if so, carries over the first press's aimed time, which aimedAt() then
 * prefers.
 */
#include "platform/ui/InputClock.h"

#include "platform/Clock.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputEvent>
#include <QStyleHints>

InputClock& InputClock::shared() {
    static InputClock clock;
    return clock;
}

void InputClock::install() {
    InputClock& self = shared();
    if (self.m_installed || !qApp) return;
    self.m_installed = true;
    qApp->installEventFilter(&self);
}

qint64 InputClock::now() { return Clock::monotonicMSecs(); }

std::optional<qint64> InputClock::madeAt(const QInputEvent& event) const {
    // There is no offset until the first stamped event has been observed.
    if (!m_offset || event.timestamp() == 0) return std::nullopt;
    return qint64(event.timestamp()) + *m_offset;
}

std::optional<qint64> InputClock::aimedAt(const QInputEvent& event) const {
    if (const auto press = pressOf(event)) return press->aimedAt;
    return madeAt(event);
}

std::optional<InputClock::Press> InputClock::pressOf(const QInputEvent& event) const {
    const auto made = madeAt(event);
    if (!made || (event.type() != QEvent::MouseButtonPress && event.type() != QEvent::MouseButtonDblClick))
        return std::nullopt;
    const Press press{event.timestamp(), static_cast<const QMouseEvent&>(event).globalPosition(), *made};
    if (!m_lastPress) return press;
    // The same press again (handed on to a parent, or seen by another filter first).
    if (m_lastPress->stamp == press.stamp && m_lastPress->at == press.at) return m_lastPress;
    const QStyleHints* hints = QGuiApplication::styleHints();
    // If stamps go backwards, since is negative, so the press is not doubled.
    const qint64 since = qint64(press.stamp) - qint64(m_lastPress->stamp);
    const bool doubled = since >= 0 && since < hints->mouseDoubleClickInterval() &&
                         (press.at - m_lastPress->at).manhattanLength() <= hints->mouseDoubleClickDistance();
    // Presses chain: a third quick press inherits the second's aimedAt, which is already the
    // first's.
    if (doubled) return Press{press.stamp, press.at, m_lastPress->aimedAt};
    return press;
}

void InputClock::observe(const QInputEvent& event) {
    if (event.timestamp() == 0) return;
    const qint64 at = now();
    const qint64 gap = at - qint64(event.timestamp());
    // For example, with an offset of 119990, a new gap of 120400 keeps the offset (410 is under 10
    // minutes) but does not confirm it (410 > kPromptMs). Any smaller gap replaces the offset at
    // once, and after 60 s without confirmation the next gap replaces it even if larger.
    if (!m_offset || gap < *m_offset || gap - *m_offset > kRecalibrateMs || at - m_confirmedAt > kUnconfirmedMs)
        m_offset = gap;
    if (gap - *m_offset <= kPromptMs) m_confirmedAt = at;
    // This runs after the offset update, so madeAt() uses the new offset. Only presses replace
    // m_lastPress.
    if (const auto press = pressOf(event)) m_lastPress = press;
}

bool InputClock::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        observe(*static_cast<QInputEvent*>(event));
        break;
    default:
        break;
    }
    // Events are never consumed.
    return QObject::eventFilter(watched, event);
}
