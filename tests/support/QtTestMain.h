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
