#pragma once

#include "platform/ui/UIViewController.h"

#include <QList>
#include <QPointer>

#include <deque>
#include <functional>

class UINavigationBar;

// A stack of screens under a navigation bar. Push and pop run the appearance callbacks of the
// screens leaving and coming (willDisappear, willAppear, didDisappear, didAppear); the
// animation is instant. A push or pop asked for from inside a callback runs right after the
// current one. Popped screens are destroyed on a later turn of the main loop. The stack owns
// its screens. Main thread only.
class UINavigationController : public UIViewController {
    Q_OBJECT
public:
    explicit UINavigationController(UIViewController* rootViewController = nullptr, QWidget* parent = nullptr);

    void pushViewController(UIViewController* controller, bool animated);
    UIViewController* popViewControllerAnimated(bool animated);              // the popped screen, or null
    QList<UIViewController*> popToRootViewControllerAnimated(bool animated);
    QList<UIViewController*> popToViewController(UIViewController* controller, bool animated);

    [[nodiscard]] QList<UIViewController*> viewControllers() const;
    [[nodiscard]] UIViewController* topViewController() const;
    [[nodiscard]] UINavigationBar* navigationBar() const { return m_bar; }
    [[nodiscard]] bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    // Whether a screen above the root asked to hide the tab bar.
    [[nodiscard]] bool wantsBottomBarHidden() const;

protected:
    [[nodiscard]] QList<UIViewController*> visibleChildViewControllers() const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    [[nodiscard]] bool isLive() const;
    bool deferIfBusy(std::function<void()> op);
    void runTransition(UIViewController* from, UIViewController* to, bool animated);
    void drainPending();
    void updateBars();
    void layoutParts();
    void releasePopped(const QList<UIViewController*>& popped);

    UINavigationBar* m_bar = nullptr;
    QWidget* m_content = nullptr;
    QList<QPointer<UIViewController>> m_stack;
    bool m_barHidden = false;
    bool m_busy = false;
    std::deque<std::function<void()>> m_pending;
};
