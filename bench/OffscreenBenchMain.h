#pragma once
// main() of the benchmarks that run the program's pieces offscreen: a QApplication, the log
// kept quiet, documents and the picture cache in a folder of their own for the run.
#include "platform/DocumentStore.h"
#include "platform/ImageCache.h"
#include "platform/Log.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

inline int runOffscreenBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Log::setCaptureHook([](const QString&) {});
    QTemporaryDir home;
    DocumentStore::instance().setDocumentsDirectory(home.path());
    ImageCache::shared().setDirectory(home.filePath(QStringLiteral("images")));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
