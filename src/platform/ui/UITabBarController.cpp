/*
 * Hosts child controllers in a content widget above a UITabBar and switches among them through
 * select. select runs the appearance callbacks only while this controller is appearing or has
 * appeared, hides the old child, shows the new one and updates the bar. Children are held by
 * QPointer, so deleted ones are skipped. layoutParts gives the content the space above the bar, or
 * all of it while the bar is hidden.
 */
#include "platform/ui/UITabBarController.h"

#include "platform/ui/StalePressFilter.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITabBar.h"

UITabBarController::UITabBarController(QWidget* parent)
    : UIViewController(parent)
    , m_bar(new UITabBar(this))
    , m_content(new QWidget(this))
{
    m_content->setObjectName(QStringLiteral("tabContent"));
    // Taps from the bar count as user choices, so tapping the current tab pops to root and
    // didSelectViewController is emitted.
    connect(m_bar, &UITabBar::tabTapped, this, [this](int index) { select(index, true); });
}

QList<UIViewController*> UITabBarController::viewControllers() const
{
    QList<UIViewController*> out;
    for (const auto& vc : m_children) {
        if (vc)
            out << vc.data();
    }
    return out;
}

UIViewController* UITabBarController::selectedViewController() const
{
    if (m_selected < 0 || m_selected >= m_children.size())
        return nullptr;
    return m_children.at(m_selected);
}

QList<UIViewController*> UITabBarController::visibleChildViewControllers() const
{
    if (auto* vc = selectedViewController())
        return {vc};
    return {};
}

void UITabBarController::setViewControllers(const QList<UIViewController*>& controllers)
{
    // A showing screen that is not kept gets its disappearing callbacks at once, before it is
    // hidden and handed to deleteLater.
    const bool live = appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
    QPointer<UIViewController> old = selectedViewController();
    if (live && old && !controllers.contains(old)) {
        old->beginAppearanceTransition(false, false);
        old->endAppearanceTransition();
    }
    // Screens not in the new list are detached and deleted later; screens that are kept are added
    // again below in the new order.
    for (const auto& vc : m_children) {
        if (vc && !controllers.contains(vc.data())) {
            vc->hide();
            vc->setParentViewController(nullptr);
            vc->deleteLater();
        }
    }
    m_children.clear();
    QList<UITabBarItem> items;
    for (auto* vc : controllers) {
        vc->setParentViewController(this);
        vc->setParent(m_content);
        vc->hide();
        m_children << vc;
        items << vc->tabBarItem();
    }
    m_bar->setItems(items);
    // Reset before select so index 0 is never taken for the current tab and the first screen is
    // shown even if it was at 0 before.
    m_selected = -1;
    if (!controllers.isEmpty())
        select(0, false);
}

void UITabBarController::setSelectedIndex(int index)
{
    select(index, false);
}

void UITabBarController::select(int index, bool byUser)
{
    if (index < 0 || index >= m_children.size() || !m_children.at(index))
        return;
    // Reselecting the current tab does nothing when done in code. A user tap pops a navigation
    // stack to its root and still reports the choice.
    if (index == m_selected) {
        if (byUser) {
            if (auto* nav = qobject_cast<UINavigationController*>(m_children.at(index).data()))
                nav->popToRootViewControllerAnimated(true);
            Q_EMIT didSelectViewController(index);
        }
        return;
    }
    QPointer<UIViewController> from = selectedViewController();
    QPointer<UIViewController> to = m_children.at(index).data();
    const bool live = appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
    // Both transitions begin before the switch and end after it, the leaving screen first, so each
    // sees will-then-did around the visible change.
    if (live) {
        if (from)
            from->beginAppearanceTransition(false, false);
        to->beginAppearanceTransition(true, false);
    }
    m_selected = index;
    m_bar->setSelectedIndex(index);
    if (to) {
        // Sized to the content before showing, since layoutParts runs only on a resize or a change
        // of bar visibility.
        to->setGeometry(m_content->rect());
        to->show();
        to->raise();
    }
    if (from)
        from->hide();
    // The new tab's navigation stack may want the bar hidden, which changes the content height.
    updateTabBarVisibility();
    if (live) {
        StalePressFilter::cameIntoView(this);   // the bar shows the new selection
        if (from)
            from->endAppearanceTransition();
        if (to)
            to->endAppearanceTransition();
    }
    if (byUser)
        Q_EMIT didSelectViewController(index);
}

void UITabBarController::childTabBarItemChanged(UIViewController* child)
{
    const auto index = m_children.indexOf(child);
    if (index >= 0)
        m_bar->setItem(static_cast<int>(index), child->tabBarItem());
}

void UITabBarController::updateTabBarVisibility()
{
    auto* nav = qobject_cast<UINavigationController*>(selectedViewController());
    const bool hide = nav && nav->wantsBottomBarHidden();
    // Nothing to do when visibility is unchanged, so no relayout.
    if (hide == m_barHidden)
        return;
    m_barHidden = hide;
    m_bar->setVisible(!hide);
    layoutParts();
}

void UITabBarController::layoutParts()
{
    const int barHeight = m_barHidden ? 0 : UITabBar::kHeight;
    // Content shrinks by the bar height only while the bar shows; the bar keeps its slot at the
    // bottom even when hidden. Example: height 600 gives content 551 high and the bar at y 551.
    m_content->setGeometry(0, 0, width(), std::max(0, height() - barHeight));
    m_bar->setGeometry(0, height() - UITabBar::kHeight, width(), UITabBar::kHeight);
    for (const auto& vc : m_children) {
        if (vc)
            vc->setGeometry(m_content->rect());
    }
}

void UITabBarController::resizeEvent(QResizeEvent* event)
{
    UIViewController::resizeEvent(event);
    layoutParts();
}
