#include "shell/KeyboardTap.h"

#include "platform/ui/KeyboardNotifier.h"
#include "shell/BaseUIViewController.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <utility>

KeyboardTap::KeyboardTap(BaseUIViewController* screen) : QObject(screen), m_screen(screen) {
    qApp->installEventFilter(this);
}

bool KeyboardTap::eventFilter(QObject* watched, QEvent* event) {
    // Presses and releases only (other events reach objects still being made), and the widgets'
    // only: the window's own comes before the widget under the point is known.
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return false;
    if (type == QEvent::MouseButtonPress) {
        if (m_pressed) return false;
        m_pressed = m_held = true;
        m_dismiss = !KeyboardNotifier::isTextInput(w) && m_screen->isAncestorOf(w);
    } else if (m_held) {
        m_pressed = m_held = false;
        const bool dismiss = std::exchange(m_dismiss, false);
        // After the widget under the finger has taken the release (a click).
        QPointer<BaseUIViewController> screen(m_screen);
        QMetaObject::invokeMethod(
            m_screen, [screen, dismiss] { if (screen) screen->keyboardTapEnded(dismiss); }, Qt::QueuedConnection);
    }
    return false;
}
