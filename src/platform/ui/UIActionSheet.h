#pragma once

#include "platform/ui/UIChoiceOverlay.h"

class QVBoxLayout;
class UIActionSheetDelegate;

// A list of choices that slides up from the bottom of the window. Buttons are numbered in
// the order they are added; the constructor adds the destructive button first, then the
// others, then the cancel button. The destructive button is shown in red (screens use it to
// mark the current choice). A tap beside the sheet counts as the cancel button, when there
// is one. After a choice the sheet hides, tells its delegate and handler, and deletes itself.
// Main thread only.
class UIActionSheet : public UIChoiceOverlay {
    Q_OBJECT
public:
    UIActionSheet(const QString& title, UIActionSheetDelegate* delegate, const QString& cancelButtonTitle,
                  const QString& destructiveButtonTitle, const QStringList& otherButtonTitles);
    UIActionSheet();

    int addButtonWithTitle(const QString& title);
    void setCancelButtonIndex(int index) { m_cancelIndex = index; }
    [[nodiscard]] int destructiveButtonIndex() const { return m_destructiveIndex; }
    void setDestructiveButtonIndex(int index) { m_destructiveIndex = index; }

    // A QObject delegate is held weakly.
    void setDelegate(UIActionSheetDelegate* delegate);

    // Sheets on show in that window (all windows when null).
    [[nodiscard]] static QList<UIActionSheet*> visibleSheets(QWidget* window = nullptr) { return waiting<UIActionSheet>(window); }

private:
    void build() override;
    void describe(UIRecord& record) const override;
    void tellDelegate(int index) override;

    int m_destructiveIndex = -1;
    DelegateRef<UIActionSheetDelegate> m_delegate;
};
