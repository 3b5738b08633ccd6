#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

class UINavigationController;
class UIViewController;

// Screens registered by name at start-up by the program (shell/ScreenNames.h holds the names
// and the intent keys), and the one way to open them. Main thread only.
namespace ScreenFactory {

using Maker = std::function<UIViewController*()>;

void registerScreen(const QString& name, Maker maker);
// A new screen, or null when no maker is registered under that name.
[[nodiscard]] UIViewController* make(const QString& name);
[[nodiscard]] bool has(const QString& name);
void clear();

// How a screen is pushed. `prepare` sets what the screen takes besides its intent, before the
// push (false: the screen is not the kind the caller expected; it is dropped).
struct Push {
    QVariantMap intent{};
    bool hidesBottomBar = true;
    bool animated = true;
    std::function<bool(UIViewController*)> prepare{};
};

// The screen registered under name with its intent (screens on BaseUIViewController), not
// shown: for a caller that presents it. Null with one log line when nothing is registered.
[[nodiscard]] UIViewController* create(const QString& name, const QVariantMap& intent = {});

// create(), then hides-bottom-bar as asked and pushed on nav. Null when nav is null (nothing is
// made), when nothing is registered under name (one log line) or when prepare refuses it.
UIViewController* open(const QString& name, UINavigationController* nav, Push push = {});

// open() for a screen of class T; prepare gets it as a T.
template <class T>
T* open(const QString& name, UINavigationController* nav, const std::function<void(T&)>& prepare, Push push = {}) {
    push.prepare = [&prepare](UIViewController* screen) {
        T* typed = qobject_cast<T*>(screen);
        if (typed && prepare) prepare(*typed);
        return typed != nullptr;
    };
    return static_cast<T*>(open(name, nav, std::move(push)));
}

}  // namespace ScreenFactory
