/*
 * Hands out web views, either from a maker set by setMaker or from the engine library's entry
 * point, both kept in one process-wide state. make asks the maker first. Only without a maker does
 * it try the library, and only on the first such call, so a failed lookup is logged once and later
 * calls return null at once. engineReady and libraryPath read that same state.
 */
#include "platform/ui/WebViewFactory.h"

#include "platform/Log.h"

#include "platform/PluginModule.h"

namespace {
struct FactoryState {
    WebViewFactory::Maker maker;
    TrovuMakeWebView entry = nullptr;
    bool triedLibrary = false;
    QString path;
};

FactoryState& state() {
    static FactoryState s;
    return s;
}

// A set environment variable goes first in the list, ahead of the search path built around the
// module location fixed by the build.
QStringList candidates() {
    QStringList list;
    const QString env = qEnvironmentVariable("TROVU_WEBENGINE_LIB");
    if (!env.isEmpty()) list << env;
    const QString builtAt = QStringLiteral(TROVU_WEBENGINE_MODULE);   // set by the build
    return list + PluginModule::searchPath(QStringLiteral("libtrovu_webengine.so"), builtAt);
}

void loadLibrary() {
    FactoryState& s = state();
    if (s.triedLibrary) return;
    // Marked before the lookup so that a failed lookup is not repeated by later calls to make.
    s.triedLibrary = true;
    const auto found = PluginModule::resolve(candidates(), "trovu_make_web_view", QStringLiteral("web engine library"),
                                             QLibrary::ExportExternalSymbolsHint);
    s.path = found.path;
    s.entry = reinterpret_cast<TrovuMakeWebView>(found.function);   // the library stays loaded for the rest of the run
    if (s.entry) return;
    Log::line(QStringLiteral("web engine library not found: web pages cannot be shown"));
}
}  // namespace

namespace WebViewFactory {

void setMaker(Maker maker) { state().maker = std::move(maker); }

WebViewEngine* make(QWidget* parent) {
    FactoryState& s = state();
    if (s.maker) return s.maker(parent);
    loadLibrary();
    return s.entry ? s.entry(parent) : nullptr;
}

bool engineReady() { return state().maker || state().entry; }

QString libraryPath() { return state().path; }

}  // namespace WebViewFactory
