#include "shell/menus/MenuScreens.h"

#include "shell/CitySelectorViewController.h"
#include "shell/ScreenFactory.h"
#include "shell/SettingViewController.h"
#include "shell/menus/MoreViewController.h"

namespace MenuScreens {

namespace {
void registerOnce(const QString& name, ScreenFactory::Maker maker) {
    if (!ScreenFactory::has(name)) ScreenFactory::registerScreen(name, std::move(maker));
}
}  // namespace

void registerScreens() {
    registerOnce(QStringLiteral("more"), [] { return new MoreViewController(); });
    registerOnce(QStringLiteral("MoreViewController"), [] { return new MoreViewController(); });
    registerOnce(QStringLiteral("SettingViewController"), [] { return new SettingViewController(); });
    registerOnce(QStringLiteral("CitySelectorViewController"), [] { return new CitySelectorViewController(); });
}

}  // namespace MenuScreens
