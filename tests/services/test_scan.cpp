// The QR scanner through the More tab of the running application, with the camera stand-in
// fed pictures made with libqrencode: stop codes, addresses, text, codes outside the window,
// bursts, and a camera that is missing or refused.
#include "account_fixture.h"

#include "platform/ui/AVCaptureDevice.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UINavigationController.h"
#include "query/QueryScreens.h"
#include "query/StationResultViewController.h"
#include "services/scan/ScanScreens.h"
#include "services/scan/ScanViewController.h"
#include "sim/lib/QrCodeImage.h"
#include "sim/lib/RealtimeHandlers.h"

#include <QTemporaryDir>

namespace {
const QString kOperator = QStringLiteral("http://127.0.0.1:18093");
const QSize kFrame(375, 667);   // the picture as the screen shows it
const QPoint kMiddle(187, 333);

class ScanTest : public AccountFixture {
protected:
    void SetUp() override {
        AccountFixture::SetUp();
        ASSERT_TRUE(RealtimeHandlers::registerRealtimeHandlers(*bus));
        QueryScreens::registerScreens();
        ScanScreens::registerScreens();
        ScreenFactory::registerScreen(QStringLiteral("WebViewController"), [this] {
            auto* page = new StandInWeb();
            pages.append(page);
            return page;
        });
        AVCaptureDevice::setFrameFiles({});
        AVCaptureDevice::setAvailable(true);
        AVCaptureDevice::setAuthorizationStatus(AVAuthorizationStatus::Authorized);
    }
    void TearDown() override {
        AccountFixture::TearDown();
        AVCaptureDevice::setFrameFiles({});
        AVCaptureDevice::setAvailable(false);
        AVCaptureDevice::setAuthorizationStatus(AVAuthorizationStatus::NotDetermined);
    }

    struct StandInWeb : BaseUIViewController {};

    // cameraFrames: the pictures of --camera-frames; none: the test hands in frames.
    ScanViewController* openScanner(const QString& cameraFrames = {}) {
        // The operator's host is the simulator's web host, named on the command line as the
        // development run does.
        AppOptions o = accountOptions();
        o.webHost = QUrl(kOperator).authority();
        o.cameraFrames = cameraFrames;
        startOnMore(o);
        return reopenScanner();
    }
    ScanViewController* reopenScanner() {
        if (!driver->tap(QStringLiteral("扫一扫"))) return nullptr;
        waitFor([&] { return qobject_cast<ScanViewController*>(top()); });
        auto* scan = qobject_cast<ScanViewController*>(top());
        if (scan) waitFor([&] { return scan->session && scan->session->isRunning(); });
        return scan;
    }
    static void show(const QString& text, const QPoint& at = kMiddle) {
        AVCaptureDevice::defaultDeviceWithMediaType(QLatin1String(AVCaptureDevice::kMediaTypeVideo))
            ->deliverFrame(sim::QrCodeImage::frame(text, kFrame, at, 3));
    }
    [[nodiscard]] int stopScreens() const {
        int n = 0;
        if (auto* nav = top() ? top()->navigationController() : nullptr)
            for (UIViewController* c : nav->viewControllers()) n += qobject_cast<StationResultViewController*>(c) ? 1 : 0;
        return n;
    }

    QList<QPointer<StandInWeb>> pages;
};
}  // namespace

TEST_F(ScanTest, StopCodeInTheWindowOpensOneStopScreenWithItsLines) {
    ScanViewController* scan = openScanner();
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan->title(), QStringLiteral("扫一扫"));
    EXPECT_EQ(scan->overlayCount(), 1);
    // A burst of frames: the first code stops the session, so one screen opens.
    for (int i = 0; i < 3; ++i) show(kOperator + QStringLiteral("/?stationid=20004"));   // 中山公园, Xiamen
    ASSERT_TRUE(waitFor([&] {
        auto* stop = qobject_cast<StationResultViewController*>(top());
        return stop && !stop->isRequestInFlight() && stop->numberOfSectionsInTableView(nullptr) > 0;
    }));
    auto* stop = qobject_cast<StationResultViewController*>(top());
    EXPECT_EQ(stop->NFCTagID, QStringLiteral("20004"));
    EXPECT_EQ(stop->showType, 2);
    EXPECT_TRUE(stop->canQueryRealtime);
    settle();
    EXPECT_EQ(stopScreens(), 1);
    // Back on the scanner: the session runs again, with one more overlay.
    stop->navigationController()->popViewControllerAnimated(false);
    ASSERT_TRUE(waitFor([&] { return scan->session->isRunning(); }));
    EXPECT_EQ(scan->overlayCount(), 2);
}

TEST_F(ScanTest, TheCameraShowsThroughTheWindowAndTheBackControlClosesTheScanner) {
    ScanViewController* scan = openScanner();
    ASSERT_NE(scan, nullptr);
    const QPointer<ScanViewController> alive(scan);
    // A dark picture with no code in it: what the window's middle shows is the camera's.
    QImage dark(kFrame, QImage::Format_RGB32);
    dark.fill(QColor(20, 40, 60));
    AVCaptureDevice::defaultDeviceWithMediaType(QLatin1String(AVCaptureDevice::kMediaTypeVideo))->deliverFrame(dark);
    settle();
    const QImage shown = scan->grab().toImage();
    const QColor middle = shown.pixelColor(scan->width() / 2, scan->height() / 2);
    EXPECT_LT(middle.lightness(), 80) << middle.name().toStdString();
    // The scanner is the root of its own stack: its back control dismisses the whole stack.
    ASSERT_TRUE(driver->tap(QStringLiteral("backButton")));
    EXPECT_TRUE(waitFor([&] { return alive.isNull() || !qobject_cast<ScanViewController*>(top()); }));
    EXPECT_EQ(topName(), QStringLiteral("MoreViewController"));
}

TEST_F(ScanTest, CodesOutsideTheWindowOrFromOtherHostsOpenNoStop) {
    ScanViewController* scan = openScanner();
    ASSERT_NE(scan, nullptr);
    // Outside the 260 x 200 window (top left of the picture): not read.
    show(kOperator + QStringLiteral("/?stationid=10007"), QPoint(60, 80));
    settle();
    EXPECT_EQ(top(), scan);
    EXPECT_TRUE(scan->session->isRunning());
    // A stop code on a host that is not the operator's, or with an identifier that is not a
    // short run of digits: no stop screen, and the scanner reads on.
    for (const QString& code : {QStringLiteral("http://127.0.0.2:9/?stationid=10007"),
                                kOperator + QStringLiteral("/?stationid=10007;rm"),
                                kOperator + QStringLiteral("/?stationid=1234567890123")}) {
        show(code);
        ASSERT_TRUE(waitFor([&] { return UIRecorder::texts(QStringLiteral("toast")).contains(QStringLiteral("无法识别的站点二维码")); }));
        UIRecorder::clear();
        EXPECT_EQ(top(), scan) << code.toStdString();
        ASSERT_TRUE(waitFor([&] { return scan->session->isRunning(); }));
    }
    EXPECT_EQ(stopScreens(), 0);
}

TEST_F(ScanTest, AddressesOpenTheWebPageAndTextIsShown) {
    ScanViewController* scan = openScanner();
    ASSERT_NE(scan, nullptr);
    const QString foreign = QStringLiteral("http://127.0.0.2:9/page.html");
    show(foreign);
    ASSERT_TRUE(waitFor([&] { return !pages.isEmpty() && top() == pages.first(); }));
    EXPECT_EQ(pages.first()->intent.value(QStringLiteral("indexUrl")).toString(), foreign);
    pages.first()->navigationController()->popViewControllerAnimated(false);
    ASSERT_TRUE(waitFor([&] { return scan->session->isRunning(); }));
    RunLoop::advance(1);   // back on the scanner, codes are read after a second
    show(QStringLiteral("<b>公交</b>"));
    ASSERT_TRUE(waitForToast(QStringLiteral("<b>公交</b>")));
    EXPECT_TRUE(waitFor([&] { return !qobject_cast<ScanViewController*>(top()); }));
}

// Back from what a code opened, the scanner acts on nothing at once: not in its first second,
// and not on the code it acted on while that stays in the picture (the camera still points at
// it). A code that left the picture and came back opens again; the back control leaves.
TEST_F(ScanTest, BackOnTheScannerNothingOpensByItself) {
    ScanViewController* scan = openScanner();
    ASSERT_NE(scan, nullptr);
    const QString stop = kOperator + QStringLiteral("/?stationid=20004");
    const QString page = QStringLiteral("http://127.0.0.2:9/page.html");
    const auto backOnTheScanner = [&] {
        settle();
        return driver->tap(QStringLiteral("backButton")) &&
               waitFor([&] { return top() == scan && scan->session->isRunning(); });
    };
    const auto opened = [&] { return stopScreens() + static_cast<int>(pages.size()); };
    const auto stopShown = [&] {   // with its lines in
        return waitFor([&] {
            auto* shown = qobject_cast<StationResultViewController*>(top());
            return shown && !shown->isRequestInFlight() && !ProgressHUD::isShown();
        });
    };
    show(stop);
    ASSERT_TRUE(stopShown());
    ASSERT_TRUE(backOnTheScanner());

    for (const double after : {0.0, 0.9, 1.2, 3.0}) {   // the camera still points at the stop's code
        RunLoop::advance(after);
        show(stop);
        settle();
        EXPECT_EQ(top(), scan) << after;
        EXPECT_EQ(opened(), 0) << after;
    }
    QImage empty(kFrame, QImage::Format_RGB32);
    empty.fill(Qt::white);
    AVCaptureDevice::defaultDeviceWithMediaType(QLatin1String(AVCaptureDevice::kMediaTypeVideo))->deliverFrame(empty);
    show(stop);   // back in the picture after it left
    ASSERT_TRUE(stopShown());
    ASSERT_TRUE(backOnTheScanner());

    show(page);   // another code, in the first second
    RunLoop::advance(0.9);
    show(page);
    settle();
    EXPECT_EQ(top(), scan);
    EXPECT_EQ(opened(), 0);
    RunLoop::advance(0.2);
    show(page);   // after it
    ASSERT_TRUE(waitFor([&] { return !pages.isEmpty() && top() == pages.first(); }));
    ASSERT_TRUE(backOnTheScanner());
    ASSERT_TRUE(driver->tap(QStringLiteral("backButton")));
    EXPECT_TRUE(waitFor([&] { return topName() == QStringLiteral("MoreViewController"); }));
    EXPECT_EQ(pages.size(), 1);
}

// The demo camera of --camera-frames shows its pictures in turn, one a second: the stop's code
// first. Back from the stop it opened, the camera still points at that code and nothing opens
// however long the scanner stays; the back control leaves, and the scanner opened again reads
// the next picture, an operator page.
TEST_F(ScanTest, TheDemoCameraOpensNothingByItselfBackOnTheScanner) {
    QTemporaryDir frames;
    ASSERT_EQ(sim::QrCodeImage::writeDemoFrames(frames.path(), kOperator, QStringLiteral("http://127.0.0.2:9")).size(), 4);
    ScanViewController* scan = openScanner(frames.path());
    ASSERT_NE(scan, nullptr);
    RunLoop::advance(1);
    ASSERT_TRUE(waitFor([&] {
        auto* shown = qobject_cast<StationResultViewController*>(top());
        return shown && !shown->isRequestInFlight() && !ProgressHUD::isShown();
    }));
    ASSERT_TRUE(driver->tap(QStringLiteral("backButton")));
    ASSERT_TRUE(waitFor([&] { return top() == scan; }));
    for (int second = 1; second <= 6; ++second) {
        RunLoop::advance(1);
        settle();
        EXPECT_EQ(top(), scan) << second;
    }
    ASSERT_TRUE(driver->tap(QStringLiteral("backButton")));
    ASSERT_TRUE(waitFor([&] { return topName() == QStringLiteral("MoreViewController"); }));

    ASSERT_NE(reopenScanner(), nullptr);
    RunLoop::advance(1);
    ASSERT_TRUE(waitFor([&] { return !pages.isEmpty() && top() == pages.first(); }));
    EXPECT_EQ(pages.first()->intent.value(QStringLiteral("indexUrl")).toString(), kOperator + QStringLiteral("/pages/bridge.html"));
}

TEST_F(ScanTest, RefusedOrMissingCameraSaysSoAndOpensNoScanner) {
    const QString message = QStringLiteral("请到 设置->隐私->相机 允许[Trovu]访问！");
    AVCaptureDevice::setAuthorizationStatus(AVAuthorizationStatus::Denied);
    startOnMore();
    ASSERT_TRUE(driver->tap(QStringLiteral("扫一扫")));
    settle();
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1);
    EXPECT_EQ(UIAlertView::visibleAlerts().first()->message(), message);
    EXPECT_FALSE(qobject_cast<ScanViewController*>(top()));
    driver->tapAlertButton(QStringLiteral("确定"));

    // Allowed, but no camera: the scanner says so and closes.
    AVCaptureDevice::setAuthorizationStatus(AVAuthorizationStatus::Authorized);
    AVCaptureDevice::setAvailable(false);
    ASSERT_TRUE(driver->tap(QStringLiteral("扫一扫")));
    ASSERT_TRUE(waitFor([&] { return UIAlertView::visibleAlerts().size() == 1; }));
    EXPECT_EQ(UIAlertView::visibleAlerts().first()->message(), message);
    driver->tapAlertButton(QStringLiteral("确定"));
    EXPECT_TRUE(waitFor([&] { return !qobject_cast<ScanViewController*>(top()); }));
}
