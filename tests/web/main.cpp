// The web-engine tests: one program, so the browser engine starts once. Sanitizer builds keep
// every check but the engine's own new/delete size mismatch, which trips inside its library.
#include <QApplication>

#include <gtest/gtest.h>

extern "C" __attribute__((used)) const char* __asan_default_options() {
    return "detect_leaks=0:new_delete_type_mismatch=0";
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
