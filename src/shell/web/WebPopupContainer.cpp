#include "shell/web/WebPopupContainer.h"

#include "platform/NotificationCenter.h"
#include "platform/Timer.h"
#include "platform/ui/Palette.h"
#include "platform/ui/UIOverlay.h"
#include "platform/ui/UIViewController.h"
#include "shell/AppDelegate.h"
#include "shell/BaseUIViewController.h"

#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>

namespace {
constexpr int kMargin = 24;
constexpr int kCloseSize = 32;

struct PopupState {
    QPointer<UIOverlay> overlay;
    QPointer<UIViewController> page;
    QPointer<QPushButton> close;
    QPointer<UIViewController> under;   // the current screen when the page came
};

PopupState& state() {
    static PopupState s;
    return s;
}

// Keeps the page centred with a margin as the window changes size.
class PopupLayout : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) place();
        return QObject::eventFilter(watched, event);
    }
    static void place() {
        PopupState& s = state();
        if (!s.overlay || !s.page) return;
        const QRect r = s.overlay->rect().adjusted(kMargin, kMargin * 3, -kMargin, -kMargin * 3);
        s.page->setGeometry(r);
        if (s.close) {
            // Just above the page's top right corner, outside the page.
            s.close->setGeometry(r.right() - kCloseSize + 1, r.top() - kCloseSize - 6, kCloseSize, kCloseSize);
            s.close->raise();
        }
    }
};
}  // namespace

namespace WebPopupContainer {

void show(UIViewController* page) {
    hide();
    PopupState& s = state();
    AppDelegate* app = AppDelegate::app();
    s.under = app ? app->currentView.data() : nullptr;
    auto* overlay = new UIOverlay(nullptr, QColor(0, 0, 0, 110), true);
    overlay->setObjectName(QStringLiteral("webPopupContainer"));
    overlay->installEventFilter(new PopupLayout(overlay));
    // Whatever the page offers, the person can always leave: the close button or a tap beside
    // the page. Neither is an answer to the notice.
    auto* close = new QPushButton(QStringLiteral("✕"), overlay);
    close->setObjectName(QStringLiteral("popupCloseButton"));
    close->setAccessibleName(QStringLiteral("关闭"));
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QPushButton{background:rgba(255,255,255,230);color:%1;border-radius:16px;"
                                        "font-size:16px;border:0;}").arg(ui::palette::css(ui::palette::primaryText)));
    QObject::connect(close, &QPushButton::clicked, overlay, [] { hide(); });
    QObject::connect(overlay, &UIOverlay::backgroundTapped, overlay, [] { hide(); });
    s.close = close;
    s.overlay = overlay;
    s.page = page;
    page->setParent(overlay);
    page->loadViewIfNeeded();
    overlay->present();
    PopupLayout::place();
    page->beginAppearanceTransition(true, true);
    page->show();
    page->endAppearanceTransition();
}

void hide() {
    PopupState& s = state();
    if (s.page) {
        s.page->beginAppearanceTransition(false, true);
        s.page->hide();
        s.page->endAppearanceTransition();
        // Its observers and timers end now, not when it is deleted.
        auto& center = NotificationCenter::defaultCenter();
        center.removeObserver(s.page);
        for (QObject* o : s.page->findChildren<QObject*>()) {
            center.removeObserver(o);
            if (auto* t = qobject_cast<Timer*>(o)) t->invalidate();
        }
    }
    if (s.overlay) {
        s.overlay->hide();
        // The page goes with its container; on a later turn, as a bridge call may be on the stack.
        s.overlay->deleteLater();
    }
    // The screen under the page is the current one again.
    AppDelegate* app = AppDelegate::app();
    if (s.page && app && (!app->currentView || app->currentView == s.page.data())) {
        if (auto* base = qobject_cast<BaseUIViewController*>(s.under.data())) base->becomeCurrentScreen();
        else app->currentView = s.under;
    }
    s.overlay = nullptr;
    s.page = nullptr;
    s.close = nullptr;
    s.under = nullptr;
}

UIViewController* current() { return state().page; }

void whenClosed(QObject* context, std::function<void()> then) {
    PopupState& s = state();
    if (!s.overlay) {
        then();
        return;
    }
    // On the turn after: the container may go with its window, mid-destruction.
    QObject::connect(s.overlay, &QObject::destroyed, context, std::move(then), Qt::QueuedConnection);
}

UIViewController* screenUnder() { return state().page ? state().under.data() : nullptr; }

QWidget* container() { return state().overlay; }

}  // namespace WebPopupContainer
