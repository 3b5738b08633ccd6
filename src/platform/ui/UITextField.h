#pragma once

#include <QLineEdit>
#include <QPointer>

class UITextFieldDelegate;

// A one-line text input that reports the return key and the start and end of editing to its
// delegate (held weakly when it is a QObject).
class UITextField : public QLineEdit {
    Q_OBJECT
public:
    explicit UITextField(QWidget* parent = nullptr);

    void setDelegate(UITextFieldDelegate* delegate);
    [[nodiscard]] UITextFieldDelegate* delegate() const;
    void becomeFirstResponder();   // takes the focus (the keyboard shows)
    void resignFirstResponder();   // gives it up (the keyboard hides)
    [[nodiscard]] bool isFirstResponder() const { return hasFocus(); }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    UITextFieldDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateGuard;
    bool m_delegateIsQObject = false;
};
