#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

// Stands in for the on-screen keyboard: when a text input gains focus (and none had it)
// posts "UIKeyboardWillShowNotification", when the focus leaves text inputs posts
// "UIKeyboardWillHideNotification", on the default notification centre. userInfo carries
// "UIKeyboardFrameEndUserInfoKey" (QRect, the keyboard's final frame in a 375 x 667 window)
// and "UIKeyboardAnimationDurationUserInfoKey" (double, seconds). Main thread only.
class KeyboardNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr int kKeyboardHeight = 216;
    static constexpr double kAnimationDuration = 0.25;

    static KeyboardNotifier& instance();
    static void install();   // once, after the QApplication exists
    [[nodiscard]] static bool isKeyboardShown();
    [[nodiscard]] static QRect keyboardFrame();
    [[nodiscard]] static bool isTextInput(const QWidget* w);

private:
    KeyboardNotifier() = default;
    void focusChanged(QWidget* old, QWidget* now);
    bool m_installed = false;
    bool m_shown = false;
};
