/*
 * Registers four screen makers with ScreenFactory. registerOnce checks has() first, so calling
 * registerScreens twice, or after a name was already registered, keeps the earlier maker.
 */
#include "shell/menus/MenuScreens.h"

#include "shell/CitySelectorViewController.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"
#include "shell/SettingViewController.h"
#include "shell/menus/MoreViewController.h"

namespace MenuScreens {

namespace {
void registerOnce(const QString& name, ScreenFactory::Maker maker) {
    if (!ScreenFactory::has(name)) ScreenFactory::registerScreen(name, std::move(maker));
}
}  // namespace

void registerScreens() {
    // The two More names get separate makers, and each call of a maker creates a new controller.
    registerOnce(ScreenName::kMoreTab, [] { return new MoreViewController(); });
    registerOnce(ScreenName::kMore, [] { return new MoreViewController(); });
    registerOnce(ScreenName::kSetting, [] { return new SettingViewController(); });
    registerOnce(ScreenName::kCitySelector, [] { return new CitySelectorViewController(); });
}

}  // namespace MenuScreens
