#pragma once

#include "platform/ui/UIOverlay.h"

#include <QPointer>
#include <QStringList>

#include <functional>

class QVBoxLayout;
class UIActionSheetDelegate;

// A list of choices that slides up from the bottom of the window. Buttons are numbered in
// the order they are added; the constructor adds the destructive button first, then the
// others, then the cancel button. The destructive button is shown in red (screens use it to
// mark the current choice). A tap beside the sheet counts as the cancel button, when there
// is one. After a choice the sheet hides, tells its delegate and handler, and deletes itself.
// Main thread only.
class UIActionSheet : public UIOverlay {
    Q_OBJECT
public:
    UIActionSheet(const QString& title, UIActionSheetDelegate* delegate, const QString& cancelButtonTitle,
                  const QString& destructiveButtonTitle, const QStringList& otherButtonTitles);
    UIActionSheet();

    int addButtonWithTitle(const QString& title);
    [[nodiscard]] int numberOfButtons() const { return static_cast<int>(m_buttons.size()); }
    [[nodiscard]] QString buttonTitleAtIndex(int index) const;
    [[nodiscard]] int cancelButtonIndex() const { return m_cancelIndex; }
    void setCancelButtonIndex(int index) { m_cancelIndex = index; }
    [[nodiscard]] int destructiveButtonIndex() const { return m_destructiveIndex; }
    void setDestructiveButtonIndex(int index) { m_destructiveIndex = index; }
    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // A QObject delegate is held weakly.
    void setDelegate(UIActionSheetDelegate* delegate);
    // Runs with the chosen index while context lives.
    void setHandler(QObject* context, std::function<void(int)> handler);

    // Shows over the window of `view` (the key window when null).
    void showInView(QWidget* view);
    // The user's choice of a button (also used by the test driver).
    void clickButtonAtIndex(int index);
    [[nodiscard]] bool isShown() const { return m_shown; }

    // Sheets on show in that window (all windows when null).
    [[nodiscard]] static QList<UIActionSheet*> visibleSheets(QWidget* window = nullptr);

private:
    void build();

    QString m_title;
    QStringList m_buttons;
    int m_cancelIndex = -1;
    int m_destructiveIndex = -1;
    int m_tag = 0;
    bool m_shown = false;
    bool m_answered = false;
    UIActionSheetDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateGuard;
    bool m_delegateIsQObject = false;
    QPointer<QObject> m_handlerContext;
    std::function<void(int)> m_handler;
};
