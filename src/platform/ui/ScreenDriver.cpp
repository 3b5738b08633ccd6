/*
 * Drives a widget tree as a user would: it gathers the shown widgets under the root (or under the
 * topmost blocking overlay) in reading order, picks targets among them by object name or text, and
 * delivers clicks, synthetic mouse and key events, or scroll-bar moves to them. Most actions call
 * settle() before looking and after acting, so queued work and deferred deletions from the last
 * step are finished before the next lookup. Row actions use the table's own index-path methods to
 * scroll a row into view and fetch its cell. Several actions refuse to act while an overlay covers
 * the root.
 */
#include "platform/ui/ScreenDriver.h"

#include "platform/RunLoop.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UILongPressGestureRecognizer.h"
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIOverlay.h"
#include "platform/ui/UITabBarController.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewCell.h"
#include "platform/ui/UIWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>

ScreenDriver::ScreenDriver(QWidget* root)
    : m_root(root)
{
}

void ScreenDriver::settle() const
{
    RunLoop::processEvents();
    // Deferred deletions are sent explicitly, so objects queued with deleteLater are gone before
    // the next lookup; the last pass delivers anything those deletions posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents();
}

bool ScreenDriver::isShown(const QWidget* w) const
{
    // m_root is a QPointer, so a destroyed root reads as null here and nothing counts as shown.
    if (!w || !m_root)
        return false;
    // A widget outside the root's tree never counts, even when it is visible in another window.
    if (w != m_root && !m_root->isAncestorOf(w))
        return false;
    // isVisibleTo only checks the chain up to the root, so for descendants the root's own hidden
    // flag is tested separately.
    return w->isVisibleTo(m_root) && (w == m_root || !m_root->isHidden());
}

QList<QWidget*> ScreenDriver::visibleWidgets(QWidget* under) const
{
    QList<QWidget*> out;
    if (!under)
        return out;
    const auto all = under->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (isShown(w))
            out << w;
    }
    // Sorting is by each widget's top-left corner in root coordinates, row first. For example,
    // (200,10) comes before (0,40), and at equal y the one at x 0 comes before x 200. stable_sort
    // keeps findChildren's order for widgets at the same point, such as a container and its first
    // child.
    std::stable_sort(out.begin(), out.end(), [this](QWidget* a, QWidget* b) {
        const QPoint pa = a->mapTo(m_root, QPoint(0, 0));
        const QPoint pb = b->mapTo(m_root, QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return out;
}

QWidget* ScreenDriver::scope() const
{
    if (!m_root)
        return nullptr;
    QWidget* top = nullptr;
    // Only direct children of the root that are overlays count. A hidden overlay, or one letting
    // mouse events through, does not block, and the last such child in child order wins.
    for (QObject* child : m_root->children()) {
        auto* overlay = qobject_cast<UIOverlay*>(child);
        if (overlay && !overlay->isHidden() && !overlay->testAttribute(Qt::WA_TransparentForMouseEvents))
            top = overlay;   // later children lie above earlier ones
    }
    return top ? top : m_root.data();
}

QWidget* ScreenDriver::find(const QString& objectName) const
{
    for (QWidget* w : visibleWidgets(m_root)) {
        if (w->objectName() == objectName)
            return w;
    }
    return nullptr;
}

static QString shownText(const QWidget* w)
{
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* t = qobject_cast<const QTextEdit*>(w))
        return t->toPlainText();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(w))
        return p->toPlainText();
    return {};
}

QWidget* ScreenDriver::findByText(const QString& text) const
{
    for (QWidget* w : visibleWidgets(m_root)) {
        // Only labels and buttons match, so a field whose content equals the text is skipped.
        if ((qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) && shownText(w) == text)
            return w;
    }
    return nullptr;
}

QString ScreenDriver::text(const QString& objectName) const
{
    // An unknown name gives a null widget and so an empty string.
    return shownText(find(objectName));
}

QStringList ScreenDriver::visibleTexts() const
{
    QStringList out;
    for (QWidget* w : visibleWidgets(m_root)) {
        if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w))
            continue;
        const QString t = shownText(w);
        // Empty texts are left out, so the list holds only what a reader would see.
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

bool ScreenDriver::tap(const QString& nameOrText)
{
    settle();
    // The search is limited to scope(): while an overlay blocks, only its buttons and labels can
    // be found.
    const auto widgets = visibleWidgets(scope());
    QAbstractButton* byName = nullptr;
    QAbstractButton* byText = nullptr;
    QLabel* rowLabel = nullptr;
    for (QWidget* w : widgets) {
        // A disabled button matches neither by name nor by text, so an enabled button with
        // matching text can win over it.
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isEnabled()) {
            if (!byName && b->objectName() == nameOrText)
                byName = b;
            if (!byText && b->text() == nameOrText)
                byText = b;
        } else if (auto* l = qobject_cast<QLabel*>(w); l && !rowLabel && l->text() == nameOrText) {
            rowLabel = l;
        }
    }
    // A name match wins over a text match wherever each lies; within each kind, the first in
    // reading order is taken.
    if (QAbstractButton* b = byName ? byName : byText) {
        b->click();
        settle();
        return true;
    }
    // A label that matched no button is treated as row text, and the nearest enclosing cell's row
    // is tapped through tapRow. The walk stops at the first cell even when that cell has no table
    // or index path, and then the result is false.
    if (rowLabel) {
        for (QWidget* p = rowLabel->parentWidget(); p; p = p->parentWidget()) {
            if (auto* cell = qobject_cast<UITableViewCell*>(p)) {
                if (auto* table = cell->tableView()) {
                    if (const auto ip = table->indexPathForCell(cell))
                        return tapRow(*ip, table);
                }
                break;
            }
        }
    }
    return false;
}

UIViewController* ScreenDriver::topScreen() const
{
    UIViewController* vc = nullptr;
    if (auto* window = qobject_cast<UIWindow*>(m_root.data()))
        vc = window->topModalOrRoot();
    else
        vc = qobject_cast<UIViewController*>(m_root.data());
    // Descends until nothing lies on top: a screen's modal cover first, then a tab controller's
    // selected screen, then a navigation controller's top screen, repeating from each new screen.
    // A tab inside a navigation stack inside a modal is therefore followed down to its leaf.
    while (vc) {
        if (vc->modalCover()) {
            vc = vc->modalCover();
        } else if (auto* tab = qobject_cast<UITabBarController*>(vc); tab && tab->selectedViewController()) {
            vc = tab->selectedViewController();
        } else if (auto* nav = qobject_cast<UINavigationController*>(vc); nav && nav->topViewController()) {
            vc = nav->topViewController();
        } else {
            break;
        }
    }
    return vc;
}

UITableView* ScreenDriver::firstTable() const
{
    // Without a top screen, the whole root is searched.
    QWidget* in = topScreen() ? static_cast<QWidget*>(topScreen()) : m_root.data();
    for (QWidget* w : visibleWidgets(in)) {
        if (auto* t = qobject_cast<UITableView*>(w))
            return t;
    }
    return nullptr;
}

bool ScreenDriver::tapRow(const IndexPath& indexPath, UITableView* table)
{
    settle();
    if (!table)
        table = firstTable();
    // Refuses while an overlay blocks the root, matching what a finger could reach.
    if (!table || scope() != m_root.data())
        return false;
    // Out-of-range or invalid paths give false before anything scrolls.
    if (indexPath.section >= table->numberOfSections() || indexPath.row >= table->numberOfRowsInSection(indexPath.section)
        || !indexPath.isValid())
        return false;
    // The row is scrolled into view without animation before its cell is fetched, so the tap falls
    // on a cell that is on screen.
    table->scrollToRowAtIndexPath(indexPath, UITableView::ScrollPosition::None, false);
    UITableViewCell* cell = table->cellForRowAtIndexPath(indexPath);
    if (!cell)
        return false;
    // Press and release go to the cell's centre; for example, a 320×44 cell is pressed at (160,
    // 22).
    const QPointF local(cell->width() / 2.0, cell->height() / 2.0);
    const QPointF global = cell->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // Handling the press may delete the cell, so the release is sent only if the cell still
    // exists.
    QPointer<UITableViewCell> guard(cell);
    QCoreApplication::sendEvent(cell, &press);
    if (guard)
        QCoreApplication::sendEvent(cell, &release);
    settle();
    return true;
}

bool ScreenDriver::deleteRow(const IndexPath& indexPath, UITableView* table)
{
    settle();
    if (!table)
        table = firstTable();
    if (!table)
        return false;
    table->scrollToRowAtIndexPath(indexPath, UITableView::ScrollPosition::None, false);
    // Outside editing mode the delete button is revealed as a swipe would reveal it; in either
    // mode the cell's own state then decides.
    if (!table->isEditing())
        table->showDeleteConfirmation(indexPath);
    UITableViewCell* cell = table->cellForRowAtIndexPath(indexPath);
    if (!cell || !cell->isShowingDeleteButton())
        return false;
    // The button is found by its object name among the cell's descendants.
    auto* button = cell->findChild<QAbstractButton*>(QStringLiteral("deleteButton"));
    if (!button)
        return false;
    button->click();
    settle();
    return true;
}

void ScreenDriver::activateFor(QWidget* w) const
{
    QWidget* window = w->window();
    // Focus and key input go to an active window, so a hidden window is shown and activated first.
    if (!window->isVisible())
        window->show();
    QApplication::setActiveWindow(window);
}

void ScreenDriver::sendMouse(QWidget* target, QEvent::Type type, QPointF local) const
{
    const QPointF global = target->mapToGlobal(local);
    // Press and move carry the left button as held, while a release carries no buttons, because
    // the button is already up.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

bool ScreenDriver::scrollToEnd(UITableView* table)
{
    settle();
    if (!table)
        table = firstTable();
    if (!table)
        return false;
    QScrollBar* bar = table->verticalScrollBar();
    const int end = bar->maximum();
    // When already at the end, for example value 500 of maximum 500, the bar first steps to 499
    // and then back to 500, so the value really changes and change listeners fire. With maximum 0,
    // both calls set 0.
    if (bar->value() == end)
        bar->setValue(std::max(0, end - 1));   // a finger that is already at the end moves a little first
    bar->setValue(end);
    settle();
    return true;
}

bool ScreenDriver::longPressRow(const IndexPath& indexPath, UITableView* table)
{
    settle();
    if (!table)
        table = firstTable();
    // Refuses while an overlay blocks the root, or when the row lies past the section's row count.
    if (!table || scope() != m_root.data() || indexPath.row >= table->numberOfRowsInSection(indexPath.section))
        return false;
    table->scrollToRowAtIndexPath(indexPath, UITableView::ScrollPosition::None, false);
    UITableViewCell* cell = table->cellForRowAtIndexPath(indexPath);
    if (!cell)
        return false;
    UILongPressGestureRecognizer* recognizer = nullptr;
    // The recognizer is looked for as a direct child of the cell, then of each ancestor, nearest
    // first.
    for (QWidget* w = cell; w && !recognizer; w = w->parentWidget())
        recognizer = w->findChild<UILongPressGestureRecognizer*>(QString(), Qt::FindDirectChildrenOnly);
    if (!recognizer || !recognizer->view())
        return false;
    const QPointF local(cell->width() / 2.0, cell->height() / 2.0);
    QPointer<UITableViewCell> guard(cell);
    sendMouse(cell, QEvent::MouseButtonPress, local);
    // The finger stays down as long as the recognizer asks; then it fires as its timer would.
    recognizer->recognize(recognizer->view()->mapFromGlobal(cell->mapToGlobal(local.toPoint())));
    // The recognizer's handling may delete the cell, so the release is sent only while it exists.
    if (guard)
        sendMouse(cell, QEvent::MouseButtonRelease, local);
    settle();
    return true;
}

bool ScreenDriver::moveRow(const IndexPath& from, const IndexPath& to, UITableView* table)
{
    settle();
    if (!table)
        table = firstTable();
    if (!table || !table->isEditing() || scope() != m_root.data())
        return false;
    table->scrollToRowAtIndexPath(from, UITableView::ScrollPosition::None, false);
    UITableViewCell* cell = table->cellForRowAtIndexPath(from);
    QWidget* handle = cell ? cell->reorderControl() : nullptr;
    if (!handle || !handle->isVisible())
        return false;
    // The drop point: the middle of the target row, in the handle's coordinates.
    const QRect target = table->rectForRowAtIndexPath(to);
    // The target rect is in the table's content-widget coordinates, so its centre is taken to
    // global coordinates and then into the handle's coordinates for the move and the release.
    const QPoint dropGlobal = table->widget()->mapToGlobal(target.center());
    QPointer<QWidget> guard(handle);
    // The sequence is a press at the handle's centre, one move, and a release at the drop point;
    // each later event is sent only while the handle still exists.
    sendMouse(handle, QEvent::MouseButtonPress, QPointF(handle->width() / 2.0, handle->height() / 2.0));
    if (guard)
        sendMouse(handle, QEvent::MouseMove, handle->mapFromGlobal(QPointF(dropGlobal)));
    if (guard)
        sendMouse(handle, QEvent::MouseButtonRelease, handle->mapFromGlobal(QPointF(dropGlobal)));
    settle();
    return true;
}

bool ScreenDriver::swipe(const QString& objectName, bool toLeft)
{
    QWidget* w = find(objectName);
    // find searches the whole root, so this scope check is what stops a swipe while an overlay
    // blocks.
    if (!w || scope() != m_root.data())
        return false;
    const double y = w->height() / 2.0;
    // The drag crosses the middle 60% of the width at half height. For a 200-wide widget, a left
    // swipe runs from x 160 to x 40 and a right swipe from 40 to 160.
    const double from = toLeft ? w->width() * 0.8 : w->width() * 0.2;
    const double to = toLeft ? w->width() * 0.2 : w->width() * 0.8;
    QPointer<QWidget> guard(w);
    sendMouse(w, QEvent::MouseButtonPress, QPointF(from, y));
    if (guard)
        sendMouse(w, QEvent::MouseMove, QPointF(to, y));
    if (guard)
        sendMouse(w, QEvent::MouseButtonRelease, QPointF(to, y));
    settle();
    return true;
}

bool ScreenDriver::type(const QString& fieldName, const QString& text, bool replace)
{
    settle();
    QWidget* field = nullptr;
    for (QWidget* w : visibleWidgets(scope())) {
        // Only line edits, rich-text edits and plain-text edits count, and the first such match in
        // reading order within scope() is used.
        if (w->objectName() == fieldName && (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))) {
            field = w;
            break;
        }
    }
    if (!field || !field->isEnabled())
        return false;
    activateFor(field);
    field->setFocus(Qt::MouseFocusReason);
    // A line edit selects all or moves its cursor to the end. The two text edits get Ctrl+A when
    // replacing and otherwise keep their cursor where it was.
    if (auto* e = qobject_cast<QLineEdit*>(field)) {
        if (replace)
            e->selectAll();
        else
            e->end(false);
    } else if (replace) {
        QKeyEvent all(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
        QCoreApplication::sendEvent(field, &all);
    }
    // An empty text with replace sends Backspace to clear the selection; an empty text without
    // replace changes nothing.
    if (text.isEmpty()) {
        if (replace) {
            QKeyEvent del(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
            QCoreApplication::sendEvent(field, &del);
        }
    } else {
        // The whole text travels as one key event with no key code, and the editors insert its
        // text as typed; for example, "abc" arrives as one press and one release both carrying
        // "abc".
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QCoreApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
        QCoreApplication::sendEvent(field, &release);
    }
    settle();
    return true;
}

bool ScreenDriver::pressReturn(const QString& fieldName)
{
    // Unlike type, the field is looked up in the whole root rather than in scope(), and no settle
    // runs first.
    auto* field = find<QLineEdit>(fieldName);
    if (!field)
        return false;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &press);
    settle();
    return true;
}

QString ScreenDriver::currentToast() const
{
    // The toast is looked up in the root's window; with no root, Toast::currentText is given null.
    return Toast::currentText(m_root ? m_root->window() : nullptr);
}

template <class Overlay>
bool ScreenDriver::tapTopmostButton(const QList<Overlay*>& overlays, const QString& namePrefix, const QString& title)
{
    if (overlays.isEmpty())
        return false;
    // The last overlay in the list is taken as the topmost one.
    Overlay* overlay = overlays.last();
    for (int i = 0; i < overlay->numberOfButtons(); ++i) {
        if (overlay->buttonTitleAtIndex(i) == title) {
            // Buttons are found by prefix plus index, for example "alertButton1" for the title at
            // index 1. A missing or hidden button gives false without trying later titles.
            auto* b = overlay->template findChild<QAbstractButton*>(namePrefix + QString::number(i));
            if (!b || !isShown(b))
                return false;
            b->click();
            settle();
            return true;
        }
    }
    return false;
}

bool ScreenDriver::tapAlertButton(const QString& title)
{
    settle();
    return tapTopmostButton(UIAlertView::visibleAlerts(m_root ? m_root->window() : nullptr),
                            QStringLiteral("alertButton"), title);
}

bool ScreenDriver::tapActionSheetButton(const QString& title)
{
    settle();
    return tapTopmostButton(UIActionSheet::visibleSheets(m_root ? m_root->window() : nullptr),
                            QStringLiteral("actionSheetButton"), title);
}

bool ScreenDriver::saveScreenshot(const QString& path) const
{
    if (!m_root)
        return false;
    // Grabs the root's current rendering; the image format follows from the path's suffix.
    return m_root->grab().save(path);
}
