#pragma once

#include "platform/ui/UITabBarItem.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class UINavigationController;
class UINavigationItem;
class UITabBarController;

// A screen. The controller is its own view (a QWidget); subclasses build their widgets in
// viewDidLoad, which runs once, before the first appearance (or when pushed).
// Appearance callbacks come in pairs from the containers (navigation, tab bar, window,
// modal presentation): viewWillAppear then viewDidAppear, viewWillDisappear then
// viewDidDisappear. Containers own their children; a popped or dismissed screen is destroyed
// on a later turn of the main loop. Main thread only.
class UIViewController : public QWidget {
    Q_OBJECT
public:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    explicit UIViewController(QWidget* parent = nullptr);
    ~UIViewController() override;

    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    virtual void didReceiveMemoryWarning() {}

    [[nodiscard]] QWidget* view() { return this; }
    void loadViewIfNeeded();
    [[nodiscard]] bool isViewLoaded() const { return m_viewLoaded; }

    [[nodiscard]] QString title() const { return m_title; }
    void setTitle(const QString& title);   // also the navigation title and, when unset, the tab title
    [[nodiscard]] UINavigationItem* navigationItem() const { return m_navigationItem; }
    [[nodiscard]] const UITabBarItem& tabBarItem() const { return m_tabBarItem; }
    void setTabBarItem(const UITabBarItem& item);
    [[nodiscard]] bool hidesBottomBarWhenPushed() const { return m_hidesBottomBarWhenPushed; }
    void setHidesBottomBarWhenPushed(bool hides) { m_hidesBottomBarWhenPushed = hides; }

    [[nodiscard]] UIViewController* parentViewController() const { return m_parentViewController; }
    [[nodiscard]] UINavigationController* navigationController() const;
    [[nodiscard]] UITabBarController* tabBarController() const;

    // Modal presentation over the whole window (or over the top-level widget this lives in).
    // The completion runs on a later turn of the main loop, never inside the call.
    void presentViewController(UIViewController* controller, bool animated, std::function<void()> completion = {});
    // Dismisses what this screen presented, or, when it presented nothing, this screen itself.
    void dismissViewController(bool animated, std::function<void()> completion = {});
    [[nodiscard]] UIViewController* presentedViewController() const { return m_presented; }
    [[nodiscard]] UIViewController* presentingViewController() const { return m_presenting; }

    // Ends text editing inside this screen (the keyboard goes away).
    void endEditing(bool force = true);

    [[nodiscard]] Appearance appearance() const { return m_appearance; }
    [[nodiscard]] bool isAppeared() const { return m_appearance == Appearance::Appeared; }

    // Used by containers: run the appearance callbacks of this screen and of the children
    // it shows. Calls that do not change the state are ignored.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

    // The screen covering this one from a modal presentation (set on the top-most screen of
    // the window part that was covered), or null.
    [[nodiscard]] UIViewController* modalCover() const { return m_modalCover; }

protected:
    // The child screens shown while this one is shown (containers override).
    [[nodiscard]] virtual QList<UIViewController*> visibleChildViewControllers() const { return {}; }
    void setParentViewController(UIViewController* parent) { m_parentViewController = parent; }
    // The tab item or title of a child changed (tab bar controllers refresh their bar).
    virtual void childTabBarItemChanged(UIViewController* child) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class UINavigationController;
    friend class UITabBarController;
    friend class UIWindow;
    friend class StalePressFilter;

    [[nodiscard]] UIViewController* coverableAncestor();
    void finishDismiss(const QList<UIViewController*>& chain, UIViewController* covered, bool animated,
                       std::function<void()> completion);

    QString m_title;
    UINavigationItem* m_navigationItem = nullptr;
    UITabBarItem m_tabBarItem;
    bool m_hidesBottomBarWhenPushed = false;
    bool m_viewLoaded = false;
    bool m_loading = false;
    Appearance m_appearance = Appearance::Disappeared;
    bool m_transitionAnimated = false;
    QPointer<UIViewController> m_parentViewController;
    QPointer<UIViewController> m_presented;
    QPointer<UIViewController> m_presenting;
    QPointer<UIViewController> m_covered;     // on a presented screen: the screen it hides
    QPointer<UIViewController> m_modalCover;  // on a covered screen: the presented screen on it
    // When it (or, for a container, what it shows) last came into view, on InputClock's clock,
    // and whether that frame is still to come (StalePressFilter keeps both).
    std::optional<qint64> m_inViewSince;
    bool m_awaitingFrame = false;
};
