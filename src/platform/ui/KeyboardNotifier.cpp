/*
 * Watches application focus changes and posts keyboard show or hide notifications when focus moves
 * into or out of editable text widgets. m_shown holds the last state posted, so focus moving
 * between two text inputs, or between two other widgets, posts nothing.
 */
#include "platform/ui/KeyboardNotifier.h"

#include "platform/NotificationCenter.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

KeyboardNotifier& KeyboardNotifier::instance()
{
    static KeyboardNotifier* self = new KeyboardNotifier;   // lives for the process
    return *self;
}

void KeyboardNotifier::install()
{
    auto& self = instance();
    if (self.m_installed || !qApp)
        return;
    self.m_installed = true;
    // The lambda keeps a reference to the singleton, which is never deleted.
    QObject::connect(qApp, &QApplication::focusChanged, &self,
                     [&self](QWidget* old, QWidget* now) { self.focusChanged(old, now); });
}

bool KeyboardNotifier::isKeyboardShown()
{
    return instance().m_shown;
}

QRect KeyboardNotifier::keyboardFrame()
{
    // 667 - 216 = 451, so the frame is QRect(0, 451, 375, 216), along the bottom of the window.
    return QRect(0, 667 - kKeyboardHeight, 375, kKeyboardHeight);
}

bool KeyboardNotifier::isTextInput(const QWidget* w)
{
    if (!w)
        return false;
    if (auto* le = qobject_cast<const QLineEdit*>(w))
        return !le->isReadOnly();
    if (auto* te = qobject_cast<const QTextEdit*>(w))
        return !te->isReadOnly();
    if (auto* pe = qobject_cast<const QPlainTextEdit*>(w))
        return !pe->isReadOnly();
    return qobject_cast<const QAbstractSpinBox*>(w) != nullptr;
}

void KeyboardNotifier::focusChanged(QWidget* /*old*/, QWidget* now)
{
    const bool want = isTextInput(now);
    if (want == m_shown)
        return;
    m_shown = want;
    const QVariantMap info{
        {QStringLiteral("UIKeyboardFrameEndUserInfoKey"), want ? keyboardFrame() : QRect(0, 667, 375, kKeyboardHeight)},
        {QStringLiteral("UIKeyboardAnimationDurationUserInfoKey"), kAnimationDuration},
    };
    NotificationCenter::defaultCenter().postNotificationName(
        want ? QStringLiteral("UIKeyboardWillShowNotification") : QStringLiteral("UIKeyboardWillHideNotification"),
        QVariant(), info);
}
