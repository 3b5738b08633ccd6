#include "platform/ui/StalePressFilter.h"

#include "platform/ui/InputClock.h"
#include "platform/ui/UIViewController.h"

#include <QCoreApplication>
#include <QInputEvent>
#include <QWidget>

#include <utility>

StalePressFilter& StalePressFilter::shared() {
    static StalePressFilter filter;
    return filter;
}

void StalePressFilter::install() {
    StalePressFilter& self = shared();
    if (self.m_installed || !qApp) return;
    self.m_installed = true;
    qApp->installEventFilter(&self);
}

void StalePressFilter::cameIntoView(UIViewController* screen) {
    StalePressFilter& self = shared();
    if (!self.m_installed || !screen) return;
    if (!std::exchange(screen->m_awaitingFrame, true))
        self.m_awaitingFrame.emplace_back(screen);
}

void StalePressFilter::framePainted(const QWidget* window) {
    const qint64 now = InputClock::now();
    std::erase_if(m_awaitingFrame, [window, now](const QPointer<UIViewController>& screen) {
        if (!screen) return true;
        if (screen->window() != window) return false;
        screen->m_inViewSince = now;
        screen->m_awaitingFrame = false;
        return true;
    });
}

bool StalePressFilter::aimedBeforeInView(QObject* receiver, const QInputEvent& event) const {
    const auto aimed = InputClock::shared().aimedAt(event);
    if (!aimed) return false;
    for (QWidget* w = static_cast<QWidget*>(receiver); w; w = w->parentWidget()) {
        const auto* screen = qobject_cast<const UIViewController*>(w);
        if (screen && (screen->m_awaitingFrame || (screen->m_inViewSince && *aimed < *screen->m_inViewSince)))
            return true;
    }
    return false;
}

bool StalePressFilter::eventFilter(QObject* watched, QEvent* event) {
    // The event's type first: the receiver is looked at only for paints, presses and releases
    // (other events reach objects still being built, such as the web engine's). Widgets only:
    // the window's own handling of the click (which widget holds the button) goes on as usual.
    switch (event->type()) {
    case QEvent::Paint:
        if (!m_awaitingFrame.empty() && watched->isWidgetType())
            framePainted(static_cast<QWidget*>(watched)->window());
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:   // a widget gets it instead of the second press
    case QEvent::TouchBegin:
        if (!watched->isWidgetType()) break;
        m_dropping = aimedBeforeInView(watched, *static_cast<QInputEvent*>(event));
        if (m_dropping) return true;
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        if (watched->isWidgetType() && std::exchange(m_dropping, false)) return true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
