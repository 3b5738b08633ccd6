/*
 * Maps screen names to maker functions in one process-wide table and builds screens from it. make
 * looks a maker up, create adds the intent, and open runs prepare, sets the bottom bar and pushes.
 * Registering a name again replaces its maker.
 */
#include "shell/ScreenFactory.h"

#include "platform/Log.h"
#include "platform/ui/UINavigationController.h"
#include "shell/BaseUIViewController.h"

#include <QHash>

namespace ScreenFactory {

namespace {
// A function-local static, built on first use by any function here.
QHash<QString, Maker>& makers() {
    static QHash<QString, Maker> m;
    return m;
}
}  // namespace

void registerScreen(const QString& name, Maker maker) { makers().insert(name, std::move(maker)); }

UIViewController* make(const QString& name) {
    const auto it = makers().constFind(name);
    // A name registered with an empty maker gives null, like an unknown name, though has() still
    // returns true for it.
    return it == makers().constEnd() || !*it ? nullptr : (*it)();
}

bool has(const QString& name) { return makers().contains(name); }

void clear() { makers().clear(); }

UIViewController* create(const QString& name, const QVariantMap& intent) {
    UIViewController* screen = make(name);
    if (!screen) {
        Log::line(QStringLiteral("%1 is not available").arg(name));
        return nullptr;
    }
    // The intent is merged only into BaseUIViewController screens; other screens get nothing.
    if (auto* base = qobject_cast<BaseUIViewController*>(screen)) base->intent.insert(intent);
    return screen;
}

UIViewController* open(const QString& name, UINavigationController* nav, Push push) {
    if (!nav) return nullptr;
    UIViewController* screen = create(name, push.intent);
    if (!screen) return nullptr;
    if (push.prepare && !push.prepare(screen)) {
        Log::line(QStringLiteral("the screen registered as %1 is not of the kind asked for").arg(name));
        // The screen was never pushed and has no owner yet, so open deletes it itself.
        delete screen;
        return nullptr;
    }
    screen->setHidesBottomBarWhenPushed(push.hidesBottomBar);
    nav->pushViewController(screen, push.animated);
    return screen;
}

}  // namespace ScreenFactory
