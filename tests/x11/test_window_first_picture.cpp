// The window on a real X server (ctest runs this program under xvfb-run with QT_QPA_PLATFORM=xcb):
// what the server shows of it before and after the program's first paint.
#include "x11/XServer.h"

#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPalette>
#include <QThread>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using xserver::onScreen;
using xserver::sync;

QWidget* filled(QWidget* parent, const QColor& colour) {
    auto* w = new QWidget(parent);
    w->setGeometry(0, 0, UIWindow::kWidth, UIWindow::kHeight);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
    w->show();
    return w;
}

class FirstPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        c = xserver::connection();
        if (!c) GTEST_SKIP() << "not on X11 (QT_QPA_PLATFORM=" << qgetenv("QT_QPA_PLATFORM").toStdString() << ")";
    }
    xcb_connection_t* c = nullptr;
};

TEST_F(FirstPictureTest, TheWindowMapsWithItsPictureBeforeTheProgramPaintsIt) {
    UIWindow window;
    window.move(0, 0);
    filled(&window, Qt::red);
    window.makeKeyAndVisible();
    QCoreApplication::sendPostedEvents();   // the turn ends: the window maps
    sync(c);   // mapped now (no window manager); the program has not painted: no X event was read
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(onScreen(c, 100, 300), 0xFF0000u) << "the window shows nothing of its own at its map";
}

TEST_F(FirstPictureTest, AScreenPutInAfterMakeKeyAndVisibleIsInThePictureTheWindowMapsWith) {
    UIWindow window;
    window.move(0, 0);
    window.makeKeyAndVisible();
    auto* root = new UIViewController();
    QPalette pal = root->palette();
    pal.setColor(QPalette::Window, Qt::red);
    root->setPalette(pal);
    window.setRootViewController(root);   // later in the same turn
    EXPECT_TRUE(root->isAppeared()) << "made visible: the root appears at once, as on every platform";
    sync(c);
    EXPECT_NE(onScreen(c, 100, 300), 0xFFFFFFu) << "the bare window reached the screen before its root";
    QCoreApplication::sendPostedEvents();
    sync(c);
    EXPECT_EQ(onScreen(c, 100, 300), 0xFF0000u);
}

TEST_F(FirstPictureTest, AWindowHiddenInTheTurnThatMadeItVisibleNeverMaps) {
    UIWindow window;
    window.move(0, 0);
    auto* root = new UIViewController();
    window.setRootViewController(root);
    filled(root, Qt::red);
    window.makeKeyAndVisible();
    window.hide();
    EXPECT_FALSE(root->isAppeared());
    QCoreApplication::sendPostedEvents();
    sync(c);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(root->isAppeared());
    EXPECT_NE(onScreen(c, 100, 300), 0xFF0000u);
}

TEST_F(FirstPictureTest, TheFirstPictureIsLetGoOnceTheWindowIsOnScreen) {
    UIWindow window;
    window.move(0, 0);
    filled(&window, Qt::red);
    window.makeKeyAndVisible();
    QElapsedTimer clock;
    clock.start();
    const auto exposed = [&] { return window.windowHandle() && window.windowHandle()->isExposed(); };
    while (!exposed() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(exposed());
    for (int i = 0; i < 10; ++i) {   // the program's own paints
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(20);
    }
    // Something else in the window's pixels, then an exposure: the server fills exposed parts
    // with the window's background, which must no longer be the picture put in place at the map.
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t blue = 0x0000FF;
    xcb_create_gc(c, gc, id, XCB_GC_FOREGROUND, &blue);
    const xcb_rectangle_t all{0, 0, UIWindow::kWidth, UIWindow::kHeight};
    xcb_poly_fill_rectangle(c, id, gc, 1, &all);
    xcb_free_gc(c, gc);
    xcb_clear_area(c, 0, id, 0, 0, 0, 0);
    sync(c);
    EXPECT_EQ(onScreen(c, 100, 300), 0x0000FFu);
}

}  // namespace
