#pragma once

#include "platform/ui/UIViewController.h"

#include <QList>
#include <QPointer>

class UITabBar;

// Screens side by side, one shown at a time, with a tab bar at the bottom. Changing the
// selection runs the appearance callbacks of the screens leaving and coming. Tapping the
// selected tab again brings its navigation stack back to the root. The tab bar hides while
// the selected navigation stack holds a screen that hides the bottom bar. Owns its screens.
// Main thread only.
class UITabBarController : public UIViewController {
    Q_OBJECT
public:
    explicit UITabBarController(QWidget* parent = nullptr);

    // Replaces the tabs (the old screens are destroyed later); selects the first.
    void setViewControllers(const QList<UIViewController*>& controllers);
    [[nodiscard]] QList<UIViewController*> viewControllers() const;
    [[nodiscard]] int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    [[nodiscard]] UIViewController* selectedViewController() const;
    [[nodiscard]] UITabBar* tabBar() const { return m_bar; }
    [[nodiscard]] bool isTabBarHidden() const { return m_barHidden; }
    void updateTabBarVisibility();

Q_SIGNALS:
    // A tab chosen by the user (not by setSelectedIndex).
    void didSelectViewController(int index);

protected:
    [[nodiscard]] QList<UIViewController*> visibleChildViewControllers() const override;
    void childTabBarItemChanged(UIViewController* child) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void select(int index, bool byUser);
    void layoutParts();

    UITabBar* m_bar = nullptr;
    QWidget* m_content = nullptr;
    QList<QPointer<UIViewController>> m_children;
    int m_selected = -1;
    bool m_barHidden = false;
};
