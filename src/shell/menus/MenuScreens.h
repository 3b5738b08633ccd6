#pragma once
// Registers the shell's own screens that other screens open by class name: the More tab
// ("more" and "MoreViewController"), "SettingViewController" and "CitySelectorViewController".
// A name already registered is left as it is.
namespace MenuScreens {
void registerScreens();
}
