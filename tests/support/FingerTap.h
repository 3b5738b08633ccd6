#pragma once
// A tap as a person gives it: pressed and lifted at one point of the window, delivered the way
// the window system delivers it (focus moves on the press, the widget under the point at the
// press takes the release, wherever it has moved meanwhile), not sent to a widget directly.
#include <QPoint>
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>

// Taps the centre of the widget as it is at the moment of the press. False when it is not
// in a shown window.
inline bool tapLikeAFinger(QWidget* target) {
    if (!target || !target->isVisible()) return false;
    QWidget* window = target->window();
    QWindow* handle = window->windowHandle();
    if (!handle) return false;
    QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, target->mapTo(window, target->rect().center()));
    return true;
}
