#pragma once

#include <QString>

#include <functional>

class UIViewController;

// Screens of later folders (realtime, query, services) that the shell must open, registered
// by name at start-up by the program. Main thread only.
namespace ScreenFactory {

using Maker = std::function<UIViewController*()>;

void registerScreen(const QString& name, Maker maker);
// A new screen, or null when no maker is registered under that name.
[[nodiscard]] UIViewController* make(const QString& name);
[[nodiscard]] bool has(const QString& name);
void clear();

}  // namespace ScreenFactory
