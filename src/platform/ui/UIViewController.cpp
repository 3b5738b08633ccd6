/*
 * Implements the screen base: lazy view loading, passing title and tab-item changes up to the
 * parent, and an appearance state machine. That state machine pairs the will and did callbacks and
 * forwards them to the children shown. Presenting a screen reparents it into the window, keeps it
 * sized to the window through an event filter, and links it to the screen it hides through
 * m_covered and m_modalCover. Dismissing walks that cover chain, shows the covered screen again
 * and deletes the chain on a later turn. QPointer self checks stop work after a callback destroys
 * the screen.
 */
#include "platform/ui/UIViewController.h"

#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/StalePressFilter.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UITabBarController.h"

#include <QApplication>
#include <QEvent>

UIViewController::UIViewController(QWidget* parent)
    : QWidget(parent)
    , m_navigationItem(new UINavigationItem(this))
{
    setAttribute(Qt::WA_StyledBackground, true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

UIViewController::~UIViewController()
{
    // Gone without a dismissal: what it presented goes too, and what it covered shows again.
    if (m_presented)
        m_presented->deleteLater();
    // Unlinks only if this screen is still the cover; if another screen now covers it, that link
    // is left alone.
    if (m_covered && m_covered->m_modalCover == this) {
        m_covered->m_modalCover = nullptr;
        m_covered->show();
    }
}

void UIViewController::loadViewIfNeeded()
{
    if (m_viewLoaded)
        return;
    // Set before viewDidLoad, so a nested call made from viewDidLoad returns at once instead of
    // loading twice.
    m_viewLoaded = true;
    viewDidLoad();
}

void UIViewController::setTitle(const QString& title)
{
    const QString old = m_title;
    m_title = title;
    m_navigationItem->setTitle(title);
    // The tab title follows only while it is empty or still equals the old title. With tab "Home"
    // and old title "Home", setTitle("Feed") moves the tab to "Feed"; a tab item set to "Start"
    // stays.
    if (m_tabBarItem.title.isEmpty() || m_tabBarItem.title == old) {
        m_tabBarItem.title = title;
        if (m_parentViewController)
            m_parentViewController->childTabBarItemChanged(this);
    }
}

void UIViewController::setTabBarItem(const UITabBarItem& item)
{
    m_tabBarItem = item;
    if (m_parentViewController)
        m_parentViewController->childTabBarItemChanged(this);
}

UINavigationController* UIViewController::navigationController() const
{
    // The nearest navigation controller up the parent chain wins, so an inner one shadows an outer
    // one.
    for (UIViewController* p = m_parentViewController; p; p = p->m_parentViewController) {
        if (auto* nav = qobject_cast<UINavigationController*>(p))
            return nav;
    }
    return nullptr;
}

UITabBarController* UIViewController::tabBarController() const
{
    for (UIViewController* p = m_parentViewController; p; p = p->m_parentViewController) {
        if (auto* tab = qobject_cast<UITabBarController*>(p))
            return tab;
    }
    return nullptr;
}

void UIViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    // viewDidLoad or a will-callback may delete this screen; self then turns null, and the method
    // stops before touching members or children.
    QPointer<UIViewController> self(this);
    if (appearing) {
        // A begin in the direction already under way, or already reached, is dropped, so the
        // callbacks never run twice.
        if (m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing)
            return;
        loadViewIfNeeded();
        if (!self)
            return;
        m_appearance = Appearance::Appearing;
        m_transitionAnimated = animated;
        viewWillAppear(animated);
    } else {
        if (m_appearance == Appearance::Disappeared || m_appearance == Appearance::Disappearing)
            return;
        m_appearance = Appearance::Disappearing;
        m_transitionAnimated = animated;
        viewWillDisappear(animated);
    }
    if (!self)
        return;
    const auto children = visibleChildViewControllers();
    // Each child is held through a QPointer, so one deleted by an earlier sibling's callback is
    // skipped.
    for (const QPointer<UIViewController> child : children) {
        if (child)
            child->beginAppearanceTransition(appearing, animated);
    }
}

void UIViewController::endAppearanceTransition()
{
    QPointer<UIViewController> self(this);
    // Only a pending transition completes; in a settled state the call returns without reaching
    // the children.
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        StalePressFilter::cameIntoView(this);
        viewDidAppear(m_transitionAnimated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_transitionAnimated);
    } else {
        return;
    }
    if (!self)
        return;
    const auto children = visibleChildViewControllers();
    for (const QPointer<UIViewController> child : children) {
        if (child)
            child->endAppearanceTransition();
    }
}

void UIViewController::endEditing(bool /*force*/)
{
    // force is unused; a focused widget outside this screen and its title view, such as one in
    // another screen, keeps its focus.
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return;
    // The screen's own views, and the view it shows in the navigation bar (a search field).
    QWidget* titleView = m_navigationItem ? m_navigationItem->titleView() : nullptr;
    if (focus == this || isAncestorOf(focus) || (titleView && (focus == titleView || titleView->isAncestorOf(focus))))
        focus->clearFocus();
}

UIViewController* UIViewController::coverableAncestor()
{
    UIViewController* found = this;
    // The loop stops below the window and keeps the outermost screen. A screen pushed inside a
    // navigation controller inside a tab bar controller therefore resolves to the tab bar
    // controller.
    for (QWidget* w = this; w && !w->isWindow(); w = w->parentWidget()) {
        if (auto* vc = qobject_cast<UIViewController*>(w))
            found = vc;
    }
    // A window that is itself a screen counts as the covered one.
    if (auto* top = qobject_cast<UIViewController*>(window()); top && top != found && top->isAncestorOf(found))
        found = top;
    return found;
}

void UIViewController::presentViewController(UIViewController* controller, bool animated, std::function<void()> completion)
{
    if (!controller || controller == this)
        return;
    // One presentation per presenter; a second call is logged and dropped, and its completion
    // never runs.
    if (m_presented) {
        Log::line(QStringLiteral("present ignored: %1 already presents a screen").arg(QString::fromLatin1(metaObject()->className())));
        return;
    }
    UIViewController* covered = coverableAncestor();
    // If the covered screen is already under a modal, climb to the top-most cover so the new
    // screen stacks on what is visible.
    while (covered->m_modalCover)
        covered = covered->m_modalCover;
    QWidget* host = window();

    m_presented = controller;
    controller->m_presenting = this;
    controller->m_covered = covered;
    covered->m_modalCover = controller;
    // Cleared so that navigationController() and tabBarController() return null from a modal
    // screen.
    controller->m_parentViewController = nullptr;
    controller->setParent(host);
    controller->setGeometry(host->rect());
    // Lets eventFilter resize the modal whenever the host resizes.
    host->installEventFilter(controller);
    controller->loadViewIfNeeded();

    // Callbacks run only when the covered screen is on screen; presenting over a hidden one only
    // links and shows the widgets.
    const bool live = covered->m_appearance == Appearance::Appeared || covered->m_appearance == Appearance::Appearing;
    if (live) {
        covered->beginAppearanceTransition(false, animated);
        controller->beginAppearanceTransition(true, animated);
    }
    controller->show();
    controller->raise();
    // When the covered screen is the host window itself, hiding it would hide the modal too, so it
    // stays shown.
    if (covered != host)
        covered->hide();
    if (live) {
        covered->endAppearanceTransition();
        controller->endAppearanceTransition();
    }
    if (completion)
        RunLoop::post(controller, std::move(completion));
}

void UIViewController::dismissViewController(bool animated, std::function<void()> completion)
{
    // Called on a presenter, this dismisses what it presented; called on a presented screen, it
    // acts through its presenter. With nothing to dismiss, the completion still runs on a later
    // turn.
    UIViewController* presenter = m_presented ? this : m_presenting.data();
    if (!presenter || !presenter->m_presented) {
        if (completion)
            RunLoop::post(this, std::move(completion));
        return;
    }
    UIViewController* presented = presenter->m_presented;
    QList<UIViewController*> chain{presented};
    // Gathers the presented screen and every modal stacked on it; the contains check stops on a
    // loop. If A presents B and B presents C, the chain is [B, C] and both go.
    while (chain.last()->m_modalCover && !chain.contains(chain.last()->m_modalCover))
        chain << chain.last()->m_modalCover.data();
    finishDismiss(chain, presented->m_covered, animated, std::move(completion));
}

void UIViewController::finishDismiss(const QList<UIViewController*>& chain, UIViewController* covered, bool animated,
                                     std::function<void()> completion)
{
    // A callback may delete any chain member or the covered screen, so each is held through a
    // QPointer.
    QList<QPointer<UIViewController>> guarded(chain.begin(), chain.end());
    QPointer<UIViewController> coveredGuard(covered);
    QPointer<UIViewController> top = chain.last();
    // The top of the chain is the screen on view; the screens under it already got their
    // disappearance when they were covered.
    const bool live = top->m_appearance == Appearance::Appeared || top->m_appearance == Appearance::Appearing;
    if (live) {
        top->beginAppearanceTransition(false, animated);
        if (coveredGuard)
            coveredGuard->beginAppearanceTransition(true, animated);
    }
    if (coveredGuard) {
        coveredGuard->m_modalCover = nullptr;
        coveredGuard->show();
    }
    for (const auto& c : guarded) {
        if (c)
            c->hide();
    }
    if (live) {
        if (top)
            top->endAppearanceTransition();
        if (coveredGuard)
            coveredGuard->endAppearanceTransition();
    }
    for (const auto& c : guarded) {
        if (!c)
            continue;
        // Clears the presenter's link only if it still points at this screen.
        if (c->m_presenting && c->m_presenting->m_presented == c)
            c->m_presenting->m_presented = nullptr;
        c->m_presenting = nullptr;
        c->m_covered = nullptr;
        c->m_modalCover = nullptr;
        // Removes the resize filter installed on the host at presentation.
        if (c->parentWidget())
            c->parentWidget()->removeEventFilter(c);
        c->deleteLater();
    }
    if (completion)
        RunLoop::post(coveredGuard ? static_cast<QObject*>(coveredGuard.data()) : qApp, std::move(completion));
}

bool UIViewController::eventFilter(QObject* watched, QEvent* event)
{
    // Only a presented screen, one with m_covered set, follows its parent's size.
    if (event->type() == QEvent::Resize && m_covered && watched == parentWidget())
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
