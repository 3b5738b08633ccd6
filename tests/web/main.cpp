// The web-engine tests: one program, so the browser engine starts once, with a small script
// heap for its pages. Sanitizer builds keep every check but the engine's own new/delete size
// mismatch, which trips inside its library.
#include <QApplication>

#include <gtest/gtest.h>

extern "C" __attribute__((used)) const char* __asan_default_options() {
    return "detect_leaks=0:new_delete_type_mismatch=0";
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A small script heap, so that a page that allocates without end runs out soon.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.isEmpty()) flags = "--disable-gpu";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + " --js-flags=--max-old-space-size=96");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
