/*
 * Forwards the line edit's return key and focus changes to a delegate. setDelegate notes whether
 * the delegate is also a QObject; if so, delegate() returns null once that QObject is destroyed,
 * and each forwarding call checks that first.
 */
#include "platform/ui/UITextField.h"

#include "platform/ui/UITextFieldDelegate.h"

UITextField::UITextField(QWidget* parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::returnPressed, this, [this] {
        if (auto* d = delegate())
            d->textFieldShouldReturn(this);
    });
}

void UITextField::setDelegate(UITextFieldDelegate* delegate)
{
    m_delegate = delegate;
    // dynamic_cast gives null for a delegate that is not a QObject; such a delegate is returned as
    // is, with no lifetime check.
    m_delegateGuard = dynamic_cast<QObject*>(delegate);
    m_delegateIsQObject = m_delegateGuard != nullptr;
}

UITextFieldDelegate* UITextField::delegate() const
{
    return (m_delegateIsQObject && !m_delegateGuard) ? nullptr : m_delegate;
}

void UITextField::becomeFirstResponder()
{
    if (QWidget* w = window())
        w->activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void UITextField::resignFirstResponder()
{
    clearFocus();
}

void UITextField::focusInEvent(QFocusEvent* event)
{
    // The base handler runs first, so the field already has focus when the delegate hears of it.
    QLineEdit::focusInEvent(event);
    if (auto* d = delegate())
        d->textFieldDidBeginEditing(this);
}

void UITextField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (auto* d = delegate())
        d->textFieldDidEndEditing(this);
}
