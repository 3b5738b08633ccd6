#pragma once

#include <QPointer>
#include <QWidget>

class UIViewController;

// The phone-sized (375 x 667) top-level window that hosts the root screen. Showing and
// hiding the window runs the root's appearance callbacks. The window owns its root; a
// replaced root is destroyed on a later turn of the main loop. On X11, makeKeyAndVisible
// runs the appearance callbacks at once but shows the window when the current turn of the
// main loop ends, so that it maps with what the turn put into it (a root set after the call).
// Main thread only.
class UIWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 375;
    static constexpr int kHeight = 667;

    explicit UIWindow(QWidget* parent = nullptr);
    ~UIWindow() override;

    void setRootViewController(UIViewController* root);
    [[nodiscard]] UIViewController* rootViewController() const;
    void makeKeyAndVisible();
    void setVisible(bool visible) override;
    // The last window made key (null when gone).
    [[nodiscard]] static UIWindow* keyWindow();
    // The screen the user sees: the root, or the top-most modal screen over it.
    [[nodiscard]] UIViewController* topModalOrRoot() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The top screen's appearance callbacks, both halves.
    void appearTop(bool appearing);

    QPointer<UIViewController> m_root;
    bool m_showPending = false;   // made visible; shown when the turn ends
};
