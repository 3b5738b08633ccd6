#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/UIRecorder.h"

#include <QEvent>
#include <QPointF>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class UITableView;
class UIViewController;

// Drives the screens of a window as a user would, for tests and end-to-end runs: finds
// widgets by object name or shown text, taps buttons and rows, types into fields, reads the
// texts on show and the transient pieces (toasts, alerts, action sheets). While an alert,
// action sheet or masking progress indicator is up, only it can be tapped. Main thread only.
class ScreenDriver {
public:
    explicit ScreenDriver(QWidget* root);   // usually the UIWindow

    [[nodiscard]] QWidget* root() const { return m_root; }
    // Runs posted events and deferred deletions, so the screens settle.
    void settle() const;

    // A visible widget with that object name (the first in reading order), or null.
    [[nodiscard]] QWidget* find(const QString& objectName) const;
    template <class T>
    [[nodiscard]] T* find(const QString& objectName) const { return qobject_cast<T*>(find(objectName)); }
    // A visible label or button showing exactly that text, or null.
    [[nodiscard]] QWidget* findByText(const QString& text) const;
    // The text shown by the widget with that object name (label, button, field).
    [[nodiscard]] QString text(const QString& objectName) const;

    // Taps the visible, enabled button with that object name or text; a row text taps its row.
    bool tap(const QString& nameOrText);
    // Taps a row of a table (the first visible table of the top screen when null).
    bool tapRow(const IndexPath& indexPath, UITableView* table = nullptr);
    // Shows a row's delete button (the swipe) and taps it.
    bool deleteRow(const IndexPath& indexPath, UITableView* table = nullptr);
    // Scrolls the table (the first visible one when null) to the end of its rows, as a finger
    // would: endless scrolling sees the arrival. False when there is no such table.
    bool scrollToEnd(UITableView* table = nullptr);
    // Holds a finger on a row until its long-press recognizer (on the table or above it)
    // fires, then lifts it.
    bool longPressRow(const IndexPath& indexPath, UITableView* table = nullptr);
    // In editing mode, drags a row's reorder handle onto another row of its section.
    bool moveRow(const IndexPath& from, const IndexPath& to, UITableView* table = nullptr);
    // Swipes left or right across the middle of the widget with that object name.
    bool swipe(const QString& objectName, bool toLeft);
    // Focuses the field (the keyboard shows) and types the text, replacing what was there.
    bool type(const QString& fieldName, const QString& text, bool replace = true);
    bool pressReturn(const QString& fieldName);

    // Texts of the visible labels and buttons, in reading order (top to bottom, left to right).
    [[nodiscard]] QStringList visibleTexts() const;
    [[nodiscard]] bool isShowing(const QString& text) const { return visibleTexts().contains(text); }

    // The screen the user sees: modal screens first, then the selected tab, then the top of a
    // navigation stack.
    [[nodiscard]] UIViewController* topScreen() const;
    [[nodiscard]] UITableView* firstTable() const;

    [[nodiscard]] static UIRecord lastToast() { return UIRecorder::last(QStringLiteral("toast")); }
    [[nodiscard]] static UIRecord lastAlert() { return UIRecorder::last(QStringLiteral("alert")); }
    [[nodiscard]] static UIRecord lastActionSheet() { return UIRecorder::last(QStringLiteral("actionSheet")); }
    [[nodiscard]] QString currentToast() const;

    bool tapAlertButton(const QString& title);
    bool tapActionSheetButton(const QString& title);

    bool saveScreenshot(const QString& path) const;

private:
    [[nodiscard]] QWidget* scope() const;   // the blocking overlay on top, or the root
    [[nodiscard]] QList<QWidget*> visibleWidgets(QWidget* under) const;
    [[nodiscard]] bool isShown(const QWidget* w) const;
    // Clicks the button titled `title` of the topmost alert or sheet (its buttons are named
    // namePrefix + index).
    template <class Overlay> bool tapTopmostButton(const QList<Overlay*>& overlays, const QString& namePrefix,
                                                   const QString& title);
    void activateFor(QWidget* w) const;
    void sendMouse(QWidget* target, QEvent::Type type, QPointF local) const;

    QPointer<QWidget> m_root;
};
