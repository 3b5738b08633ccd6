#include "platform/ui/WebViewFactory.h"

#include "platform/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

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

QStringList candidates() {
    QStringList list;
    const QString env = qEnvironmentVariable("TROVU_WEBENGINE_LIB");
    if (!env.isEmpty()) list << env;
    if (QCoreApplication::instance()) {
        const QDir dir(QCoreApplication::applicationDirPath());
        for (const char* rel : {".", "../src/app", "../lib", "../../src/app"})
            list << QDir::cleanPath(dir.filePath(QString::fromLatin1(rel) + QStringLiteral("/libtrovu_webengine.so")));
    }
    return list;
}

void loadLibrary() {
    FactoryState& s = state();
    if (s.triedLibrary) return;
    s.triedLibrary = true;
    for (const QString& file : candidates()) {
        if (!QFileInfo::exists(file)) continue;
        s.path = file;
        QLibrary library(file);
        library.setLoadHints(QLibrary::ExportExternalSymbolsHint);
        auto entry = reinterpret_cast<TrovuMakeWebView>(library.resolve("trovu_make_web_view"));
        if (entry) {
            s.entry = entry;   // the library stays loaded for the rest of the run
            return;
        }
        Log::line(QStringLiteral("web engine library not usable: %1").arg(library.errorString()));
    }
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
