// The window on a real X server (ctest runs this program under xvfb-run with QT_QPA_PLATFORM=xcb):
// what the server shows of it before and after the program's first paint.
#include "platform/ui/UIWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPalette>
#include <QThread>
#include <QWindow>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

xcb_connection_t* connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Waits until the server has handled every request sent so far (without running Qt's loop).
void sync(xcb_connection_t* c) {
    xcb_flush(c);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// The pixel a person sees at (x, y) of the screen, as 0xRRGGBB.
quint32 onScreen(xcb_connection_t* c, int x, int y) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto* image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<int16_t>(x), static_cast<int16_t>(y), 1, 1, ~0u),
        nullptr);
    if (!image) return 0xDEAD;
    quint32 pixel = 0;
    std::memcpy(&pixel, xcb_get_image_data(image), sizeof pixel);
    std::free(image);
    return pixel & 0xFFFFFF;
}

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
        c = connection();
        if (!c) GTEST_SKIP() << "not on X11 (QT_QPA_PLATFORM=" << qgetenv("QT_QPA_PLATFORM").toStdString() << ")";
    }
    xcb_connection_t* c = nullptr;
};

TEST_F(FirstPictureTest, TheWindowMapsWithItsPictureBeforeTheProgramPaintsIt) {
    UIWindow window;
    window.move(0, 0);
    filled(&window, Qt::red);
    window.makeKeyAndVisible();
    sync(c);   // mapped now (no window manager); the program has not painted: its loop has not run
    EXPECT_EQ(onScreen(c, 100, 300), 0xFF0000u) << "the window shows nothing of its own at its map";
}

TEST_F(FirstPictureTest, TheFirstPictureIsLetGoOnceTheWindowIsOnScreen) {
    UIWindow window;
    window.move(0, 0);
    filled(&window, Qt::red);
    window.makeKeyAndVisible();
    QElapsedTimer clock;
    clock.start();
    while (!window.windowHandle()->isExposed() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(window.windowHandle()->isExposed());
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
