#pragma once

// Entry point of a GoogleTest program that needs a Qt application object.
// A test folder's main.cpp:
//     #include "support/QtTestMain.h"
//     int main(int argc, char** argv) { return runQtTests(argc, argv); }
// Programs linked with Qt Widgets get a QApplication (offscreen unless QT_QPA_PLATFORM
// says otherwise), the others a QCoreApplication.

#ifdef QT_WIDGETS_LIB
#include <QApplication>
#endif
#include <QCoreApplication>

#include <gtest/gtest.h>

// Sanitizer builds: no leak check at exit. Qt Network leaves its HTTP thread's objects behind
// when a test ends with a reply open, and their stacks stop at Qt's frames, so they cannot be
// told apart from ours. Use-after-free, overflows and undefined behaviour are still caught.
// Included by exactly one main.cpp per test program.
extern "C" __attribute__((used)) const char* __asan_default_options() { return "detect_leaks=0"; }

inline int runQtTests(int argc, char** argv) {
#ifdef QT_WIDGETS_LIB
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
