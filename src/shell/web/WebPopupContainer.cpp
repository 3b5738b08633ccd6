#include "shell/web/WebPopupContainer.h"

#include "platform/NotificationCenter.h"
#include "platform/Timer.h"
#include "platform/ui/UIOverlay.h"
#include "platform/ui/UIViewController.h"

#include <QPointer>
#include <QResizeEvent>

namespace {
constexpr int kMargin = 24;

struct PopupState {
    QPointer<UIOverlay> overlay;
    QPointer<UIViewController> page;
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
    }
};
}  // namespace

namespace WebPopupContainer {

void show(UIViewController* page) {
    hide();
    PopupState& s = state();
    auto* overlay = new UIOverlay(nullptr, QColor(0, 0, 0, 110), true);
    overlay->setObjectName(QStringLiteral("webPopupContainer"));
    overlay->installEventFilter(new PopupLayout(overlay));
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
    s.overlay = nullptr;
    s.page = nullptr;
}

UIViewController* current() { return state().page; }

QWidget* container() { return state().overlay; }

}  // namespace WebPopupContainer
