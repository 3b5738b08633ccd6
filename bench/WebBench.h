#pragma once
// What the browser-engine benchmarks share: the event loop spun until a condition, and a main()
// that runs the benchmarks in an application with the real engine behind its web views; with
// them the settings from the environment (BenchEnv.h) and the main thread's heartbeat
// (MainThreadBeat.h). One per benchmark program (it defines the sanitizer's
// options).
#include "BenchEnv.h"
#include "MainThreadBeat.h"
#include "platform/DocumentStore.h"
#include "platform/Log.h"
#include "platform/ui/WebViewFactory.h"
#include "shell/AppDelegate.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <functional>
#include <memory>

extern "C" WebViewEngine* trovu_make_web_view(QWidget* parent);

// The engine trips AddressSanitizer's new/delete size check inside its own library.
extern "C" __attribute__((used)) const char* __asan_default_options() {
    return "detect_leaks=0:new_delete_type_mismatch=0";
}

namespace webbench {

// Spins the event loop until done() or ms have passed; screens let go with deleteLater go too.
inline bool spinUntil(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return done();
}

// Runs the benchmarks on the offscreen platform with a documents folder of their own, the real
// engine behind web views and an application object; setup runs just before them, and the widget
// it makes (if any) lives until they end.
inline int run(int argc, char** argv, const std::function<std::unique_ptr<QWidget>()>& setup = {}) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    Log::setCaptureHook([](const QString&) {});
    QTemporaryDir home;
    DocumentStore::instance().setDocumentsDirectory(home.path());
    WebViewFactory::setMaker([](QWidget* parent) { return trovu_make_web_view(parent); });
    AppDelegate delegate;
    const std::unique_ptr<QWidget> kept = setup ? setup() : nullptr;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace webbench
