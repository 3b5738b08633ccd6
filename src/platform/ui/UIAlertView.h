#pragma once

#include "platform/ui/UIChoiceOverlay.h"

class UIAlertViewDelegate;

// A centred box with a title, a message and one or two buttons (more are stacked) over a
// dimmed window. The cancel button is index 0, the others follow in order. After a choice the
// alert hides, tells its delegate and handler, and deletes itself. Main thread only.
class UIAlertView : public UIChoiceOverlay {
    Q_OBJECT
public:
    UIAlertView(const QString& title, const QString& message, UIAlertViewDelegate* delegate,
                const QString& cancelButtonTitle, const QStringList& otherButtonTitles = {});

    [[nodiscard]] QString message() const { return m_message; }
    void setDelegate(UIAlertViewDelegate* delegate);   // a QObject delegate is held weakly

    void show() { showInView(nullptr); }   // over the key window

    [[nodiscard]] static QList<UIAlertView*> visibleAlerts(QWidget* window = nullptr) { return waiting<UIAlertView>(window); }

private:
    void build() override;
    void describe(UIRecord& record) const override;
    void tellDelegate(int index) override;

    QString m_message;
    DelegateRef<UIAlertViewDelegate> m_delegate;
};
