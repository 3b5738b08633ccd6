#pragma once
// Input as a person gives it through the window system: pressed and lifted at one point of the
// window and delivered as the platform delivers it (focus moves on the press, the widget under
// the point at the press takes the release, wherever it has moved meanwhile, two quick presses
// make a double click), or a key delivered to the window's focus, not sent to a widget
// directly. Each event carries the window system's
// stamp of when it was made: a clock of its own that runs with the monotonic clock
// (Clock::monotonicMSecs, virtual in tests) and wraps as a 32-bit server time does.
#include "platform/Clock.h"
#include "platform/RunLoop.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPoint>
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>

#include <algorithm>

namespace finger {

// The stamp of the moment `monotonicMs`.
inline int stamp(qint64 monotonicMs) { return int(monotonicMs & 0x7fffffff); }

// One mouse event at a point of the window, made at `madeMs` on the monotonic clock.
inline void send(QWidget* window, QEvent::Type type, QPoint at, qint64 madeMs) {
    QWindow* handle = window ? window->windowHandle() : nullptr;
    if (!handle) return;
    const bool held = type == QEvent::MouseButtonPress || (type == QEvent::MouseMove && QTestPrivate::qtestMouseButtons);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QTestPrivate::qtestMouseButtons = held ? Qt::LeftButton : Qt::NoButton;
    qt_handleMouseEvent(handle, QPointF(at), handle->mapToGlobal(QPointF(at)), QTestPrivate::qtestMouseButtons, button,
                        type, Qt::NoModifier, stamp(madeMs));
}

// A tap at a point of the window, pressed at `madeMs` and lifted `holdMs` later (never later
// than now), delivered now; then what it set off runs.
inline void tapAt(QWidget* window, QPoint at, qint64 madeMs, qint64 holdMs = 40) {
    send(window, QEvent::MouseButtonPress, at, madeMs);
    send(window, QEvent::MouseButtonRelease, at, std::min(madeMs + holdMs, Clock::monotonicMSecs()));
    RunLoop::processEvents();
}

// A key pressed and let go at `madeMs` on the monotonic clock (`repeat`: a repeat of a key held
// down), delivered now as the platform delivers it: a shortcut first, then the window's focus
// takes it; then what it set off runs.
inline void key(QWidget* window, Qt::Key k, qint64 madeMs, bool repeat = false) {
    QWindow* handle = window ? window->windowHandle() : nullptr;
    if (!handle) return;
    const QString text = k == Qt::Key_Escape ? QStringLiteral("\x1b") : QString();
    if (!qt_sendShortcutOverrideEvent(handle, ulong(stamp(madeMs)), k, Qt::NoModifier, text, repeat, 1)) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text, repeat);
        press.setTimestamp(quint64(stamp(madeMs)));
        QCoreApplication::sendEvent(handle, &press);
    }
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text, repeat);
    release.setTimestamp(quint64(stamp(madeMs)));
    QCoreApplication::sendEvent(handle, &release);
    RunLoop::processEvents();
}

}  // namespace finger

// Taps the centre of the widget as it is at the moment of the press, made now. False when it
// is not in a shown window.
inline bool tapLikeAFinger(QWidget* target) {
    if (!target || !target->isVisible()) return false;
    QWidget* window = target->window();
    if (!window->windowHandle()) return false;
    finger::tapAt(window, target->mapTo(window, target->rect().center()), Clock::monotonicMSecs(), 0);
    return true;
}
