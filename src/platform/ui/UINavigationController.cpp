/*
 * Keeps a stack of screens in a content area under a UINavigationBar. Push and pop mark the
 * controller busy, change m_stack, and call runTransition(). That method shows and hides the
 * screens, brackets the change with appearance callbacks when this controller is appearing or
 * appeared, and refreshes the bar and tab bar. Operations queued by deferIfBusy() during those
 * callbacks then run in arrival order. Entries are guarded pointers, so screens destroyed
 * elsewhere drop out of viewControllers() and topViewController().
 */
#include "platform/ui/UINavigationController.h"

#include "platform/ui/StalePressFilter.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UITabBarController.h"

UINavigationController::UINavigationController(UIViewController* rootViewController, QWidget* parent)
    : UIViewController(parent)
    , m_bar(new UINavigationBar(this))
    , m_content(new QWidget(this))
{
    m_content->setObjectName(QStringLiteral("navigationContent"));
    // Back taps ask for an animated pop; runTransition makes every transition instant anyway.
    connect(m_bar, &UINavigationBar::backRequested, this, [this] { popViewControllerAnimated(true); });
    if (rootViewController)
        pushViewController(rootViewController, false);
}

QList<UIViewController*> UINavigationController::viewControllers() const
{
    QList<UIViewController*> out;
    for (const auto& vc : m_stack) {
        // Null entries left by destroyed screens are skipped.
        if (vc)
            out << vc.data();
    }
    return out;
}

UIViewController* UINavigationController::topViewController() const
{
    for (auto it = m_stack.crbegin(); it != m_stack.crend(); ++it) {
        if (*it)
            return it->data();
    }
    return nullptr;
}

QList<UIViewController*> UINavigationController::visibleChildViewControllers() const
{
    if (auto* top = topViewController())
        return {top};
    return {};
}

bool UINavigationController::isLive() const
{
    return appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
}

bool UINavigationController::deferIfBusy(std::function<void()> op)
{
    if (!m_busy)
        return false;
    m_pending.push_back(std::move(op));
    return true;
}

void UINavigationController::drainPending()
{
    // A drained op runs a full push or pop, which drains the rest of the queue itself, so the
    // condition is checked again before each op.
    while (!m_busy && !m_pending.empty()) {
        auto op = std::move(m_pending.front());
        m_pending.pop_front();
        op();
    }
}

void UINavigationController::pushViewController(UIViewController* controller, bool animated)
{
    // Null, the controller itself and a screen already on the stack are ignored, so a screen
    // appears at most once.
    if (!controller || controller == this || viewControllers().contains(controller))
        return;
    // The deferred call holds a guarded pointer, so a screen destroyed before the queue drains is
    // skipped.
    QPointer<UIViewController> guarded(controller);
    if (deferIfBusy([this, guarded, animated] {
            if (guarded)
                pushViewController(guarded, animated);
        }))
        return;
    m_busy = true;
    UIViewController* from = topViewController();
    // The screen is parented to the content area and hidden before it is appended, so it stays
    // unseen until runTransition shows it.
    controller->setParentViewController(this);
    controller->setParent(m_content);
    controller->setGeometry(m_content->rect());
    controller->hide();
    m_stack.append(controller);
    if (isLive())
        controller->loadViewIfNeeded();   // otherwise when it first appears
    runTransition(from, controller, animated);
    m_busy = false;
    drainPending();
}

UIViewController* UINavigationController::popViewControllerAnimated(bool animated)
{
    if (deferIfBusy([this, animated] { popViewControllerAnimated(animated); }))
        return nullptr;
    const auto stack = viewControllers();
    // The root is never popped: with fewer than two screens this returns null and changes nothing.
    if (stack.size() < 2)
        return nullptr;
    m_busy = true;
    UIViewController* from = stack.last();
    // The screen is removed before the transition so updateBars sees the new top.
    m_stack.removeAll(from);
    runTransition(from, stack.at(stack.size() - 2), animated);
    releasePopped({from});
    m_busy = false;
    drainPending();
    return from;
}

QList<UIViewController*> UINavigationController::popToRootViewControllerAnimated(bool animated)
{
    const auto stack = viewControllers();
    if (stack.isEmpty())
        return {};
    return popToViewController(stack.first(), animated);
}

QList<UIViewController*> UINavigationController::popToViewController(UIViewController* controller, bool animated)
{
    QPointer<UIViewController> guarded(controller);
    if (deferIfBusy([this, guarded, animated] {
            if (guarded)
                popToViewController(guarded, animated);
        }))
        return {};
    const auto stack = viewControllers();
    const auto index = stack.indexOf(controller);
    // An unknown controller or the current top pops nothing. For [A, B, C, D] and target A, popped
    // is [B, C, D] and the transition runs from D to A.
    if (index < 0 || index == stack.size() - 1)
        return {};
    m_busy = true;
    const QList<UIViewController*> popped = stack.mid(index + 1);
    for (auto* vc : popped)
        m_stack.removeAll(vc);
    // Only the old top and the target get appearance callbacks; screens in between are released
    // without them.
    runTransition(popped.last(), controller, animated);
    releasePopped(popped);
    m_busy = false;
    drainPending();
    return popped;
}

void UINavigationController::releasePopped(const QList<UIViewController*>& popped)
{
    for (auto* vc : popped) {
        vc->hide();
        vc->setParentViewController(nullptr);
        // Deletion waits for a later turn, so code in the popped screen that asked for the pop
        // returns before the screen is destroyed.
        vc->deleteLater();
    }
}

void UINavigationController::runTransition(UIViewController* from, UIViewController* to, bool animated)
{
    QPointer<UIViewController> f(from);
    QPointer<UIViewController> t(to);
    // Liveness is read once so each begin call is matched by an end call, even if appearance
    // changes during the transition.
    const bool live = isLive();
    if (live) {
        if (f)
            f->beginAppearanceTransition(false, animated);
        if (t)
            t->beginAppearanceTransition(true, animated);
    }
    if (t) {
        t->setGeometry(m_content->rect());
        t->show();
        t->raise();
    }
    // The new screen is shown and raised before the old one is hidden, so the content area always
    // has a screen showing.
    if (f)
        f->hide();
    updateBars();
    if (live) {
        StalePressFilter::cameIntoView(this);   // the bar shows the new top's items
        if (f)
            f->endAppearanceTransition();
        if (t)
            t->endAppearanceTransition();
    }
}

void UINavigationController::updateBars()
{
    const auto stack = viewControllers();
    UIViewController* top = stack.isEmpty() ? nullptr : stack.last();
    UIViewController* below = stack.size() > 1 ? stack.at(stack.size() - 2) : nullptr;
    // The back button's text comes from the screen below the top, not from the top screen.
    m_bar->setTopViewController(top, below != nullptr, below ? below->navigationItem()->backButtonTitle() : QString());
    if (auto* tab = tabBarController())
        tab->updateTabBarVisibility();
}

bool UINavigationController::wantsBottomBarHidden() const
{
    const auto stack = viewControllers();
    // Starts at 1, so the root's own flag is ignored.
    for (int i = 1; i < stack.size(); ++i) {
        if (stack.at(i)->hidesBottomBarWhenPushed())
            return true;
    }
    return false;
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool /*animated*/)
{
    m_barHidden = hidden;
    m_bar->setVisible(!hidden);
    layoutParts();
}

void UINavigationController::layoutParts()
{
    // When the bar is hidden it keeps its full-height geometry, but the content starts at 0 and
    // takes the whole height.
    const int barHeight = m_barHidden ? 0 : UINavigationBar::kHeight;
    m_bar->setGeometry(0, 0, width(), UINavigationBar::kHeight);
    m_content->setGeometry(0, barHeight, width(), std::max(0, height() - barHeight));
    for (const auto& vc : m_stack) {
        if (vc)
            vc->setGeometry(m_content->rect());
    }
}

void UINavigationController::resizeEvent(QResizeEvent* event)
{
    UIViewController::resizeEvent(event);
    layoutParts();
}
