// The launch on a real X server: what the server shows of the window when it first puts it on
// screen, before the program paints anything.
#include "x11/XServer.h"

#include "support/LaunchFixture.h"

#include <QImage>

namespace {

// Pixels where the two pictures differ (RGB only).
int differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height() + b.width() * b.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    return n;
}

class LaunchFirstFrame : public LaunchFixture {
protected:
    void SetUp() override {
        c = xserver::connection();
        if (!c) GTEST_SKIP() << "not on X11 (QT_QPA_PLATFORM=" << qgetenv("QT_QPA_PLATFORM").toStdString() << ")";
        LaunchFixture::SetUp();
    }
    xcb_connection_t* c = nullptr;
};

TEST_F(LaunchFirstFrame, TheWindowMapsShowingTheLaunchScreenOnAFirstAndAReturningStart) {
    for (const bool returning : {false, true}) {
        SCOPED_TRACE(returning ? "returning start" : "first start");
        start(options(), false);   // the launch turn, and nothing after it
        ASSERT_NE(splash(), nullptr);
        EXPECT_TRUE(splash()->isAppeared());
        UIWindow* window = wiring->window();
        const QRect area = window->geometry();   // where it maps: there is no window manager
        xserver::sync(c);
        const QImage white = [&] {
            QImage plain(area.size(), QImage::Format_RGB32);
            plain.fill(Qt::white);
            return plain;
        }();
        EXPECT_NE(differing(xserver::onScreen(c, area), white), 0) << "a plain white window before the turn ended";

        QCoreApplication::sendPostedEvents();   // the turn ends; no X event is read, so nothing is painted
        xserver::sync(c);
        ASSERT_TRUE(window->isVisible());
        const QImage shown = xserver::onScreen(c, area);
        ASSERT_FALSE(shown.isNull());
        // The launch picture, a blue one, across the top of the window; the launch screen as the
        // window draws it everywhere.
        const QColor top = shown.pixelColor(area.width() / 2, 4);
        EXPECT_GT(top.blue(), top.red() + 60) << top.name().toStdString();
        const QImage drawn = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(differing(shown, drawn), 0);

        if (!returning) {
            ASSERT_TRUE(waitForCityChoice());
            ASSERT_TRUE(chooseCity(QStringLiteral("杭州")));
            settle();
            ASSERT_TRUE(splash()->isShowingMain());
        }
        stop();
    }
}

}  // namespace
