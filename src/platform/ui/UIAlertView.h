#pragma once

#include "platform/ui/UIOverlay.h"

#include <QPointer>
#include <QStringList>

#include <functional>

class UIAlertViewDelegate;

// A centred box with a title, a message and one or two buttons (more are stacked) over a
// dimmed window. The cancel button is index 0, the others follow in order. After a choice the
// alert hides, tells its delegate and handler, and deletes itself. Main thread only.
class UIAlertView : public UIOverlay {
    Q_OBJECT
public:
    UIAlertView(const QString& title, const QString& message, UIAlertViewDelegate* delegate,
                const QString& cancelButtonTitle, const QStringList& otherButtonTitles = {});

    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] int numberOfButtons() const { return static_cast<int>(m_buttons.size()); }
    [[nodiscard]] QString buttonTitleAtIndex(int index) const { return m_buttons.value(index); }
    [[nodiscard]] int cancelButtonIndex() const { return m_cancelIndex; }
    [[nodiscard]] int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    void setDelegate(UIAlertViewDelegate* delegate);   // a QObject delegate is held weakly
    void setHandler(QObject* context, std::function<void(int)> handler);

    void show();                       // over the key window
    void showInView(QWidget* view);    // over the window of view
    void clickButtonAtIndex(int index);
    [[nodiscard]] bool isShown() const { return m_shown; }

    [[nodiscard]] static QList<UIAlertView*> visibleAlerts(QWidget* window = nullptr);

private:
    void build();

    QString m_title;
    QString m_message;
    QStringList m_buttons;
    int m_cancelIndex = -1;
    int m_tag = 0;
    bool m_shown = false;
    bool m_answered = false;
    UIAlertViewDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateGuard;
    bool m_delegateIsQObject = false;
    QPointer<QObject> m_handlerContext;
    std::function<void(int)> m_handler;
};
