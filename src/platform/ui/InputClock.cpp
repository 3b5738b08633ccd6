#include "platform/ui/InputClock.h"

#include "platform/Clock.h"

#include <QCoreApplication>
#include <QInputEvent>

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

qint64 InputClock::now() { return Clock::currentMSecsSinceEpoch(); }

std::optional<qint64> InputClock::madeAt(const QInputEvent& event) const {
    if (!m_offset || event.timestamp() == 0) return std::nullopt;
    return qint64(event.timestamp()) + *m_offset;
}

void InputClock::observe(const QInputEvent& event) {
    if (event.timestamp() == 0) return;
    const qint64 gap = now() - qint64(event.timestamp());
    if (!m_offset || gap < *m_offset || gap - *m_offset > kRecalibrateMs) m_offset = gap;
}

bool InputClock::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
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
    return QObject::eventFilter(watched, event);
}
