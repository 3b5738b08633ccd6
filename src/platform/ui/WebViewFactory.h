#pragma once
// Makes web views. By default it loads the browser-engine library ($TROVU_WEBENGINE_LIB, else
// libtrovu_webengine in the modules' search path, PluginModule::searchPath) on the first call; a test or a program that links the
// engine sets the maker itself. Main thread only.
#include "platform/ui/WebViewEngine.h"

#include <QString>

#include <functional>

namespace WebViewFactory {

using Maker = std::function<WebViewEngine*(QWidget* parent)>;

// A maker to use instead of the library (null: back to the library).
void setMaker(Maker maker);
// A new page widget in parent (owned by it), or null when no engine can be had (logged once).
[[nodiscard]] WebViewEngine* make(QWidget* parent);
// Whether an engine was loaded or a maker set.
[[nodiscard]] bool engineReady();
// The library file tried last (empty before the first make).
[[nodiscard]] QString libraryPath();

}  // namespace WebViewFactory
