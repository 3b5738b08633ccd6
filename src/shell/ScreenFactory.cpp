#include "shell/ScreenFactory.h"

#include <QHash>

namespace ScreenFactory {

namespace {
QHash<QString, Maker>& makers() {
    static QHash<QString, Maker> m;
    return m;
}
}  // namespace

void registerScreen(const QString& name, Maker maker) { makers().insert(name, std::move(maker)); }

UIViewController* make(const QString& name) {
    const auto it = makers().constFind(name);
    return it == makers().constEnd() || !*it ? nullptr : (*it)();
}

bool has(const QString& name) { return makers().contains(name); }

void clear() { makers().clear(); }

}  // namespace ScreenFactory
