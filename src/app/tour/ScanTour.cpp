#include "app/tour/ScanTour.h"

#include "app/tour/AppTour.h"
#include "platform/ui/AVCaptureDevice.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITableView.h"
#include "services/scan/ScanViewController.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"

#include <QLabel>
#include <QPainter>

namespace ScanTour {
namespace {

constexpr int kTourWaitMs = 8000;
QPointer<ScanViewController> tourScanner;
QStringList tourFrames;

bool isStopScreen(const UIViewController* screen) {
    return screen && QLatin1String(screen->metaObject()->className()) == QLatin1String("StationResultViewController");
}

AVCaptureDevice* camera() {
    return AVCaptureDevice::defaultDeviceWithMediaType(QLatin1String(AVCaptureDevice::kMediaTypeVideo));
}

// The scanner over the tab bar, showing a stop code held off to one side of the window.
bool tourScan(ScreenDriver& driver, AppWiring&) {
    tourFrames = AVCaptureDevice::frameFiles();
    UIViewController* top = driver.topScreen();
    if (tourFrames.isEmpty() || !camera() || !top) return false;
    AVCaptureDevice::setFrameFiles({});   // the tour shows its own pictures
    auto* scan = qobject_cast<ScanViewController*>(ScreenFactory::create(ScreenName::kScan));
    if (!scan) return false;
    top->presentViewController(new UINavigationController(scan), false);
    tourScanner = scan;
    if (!AppTour::waitFor([] { return tourScanner && tourScanner->session && tourScanner->session->isRunning(); }, kTourWaitMs))
        return false;
    const QImage code(tourFrames.first());
    QImage aside(code.size(), QImage::Format_RGB32);
    aside.fill(QColor(0xC8, 0xC8, 0xC0));
    QPainter(&aside).drawImage(QPoint(-code.width() / 3, -code.height() / 3), code);
    camera()->deliverFrame(aside);
    return AppTour::waitFor([] { return tourScanner && tourScanner->session && tourScanner->session->isRunning(); }, 500);
}

// The stop code in the window: the stop screen it opens, with its lines.
bool tourScanStop(ScreenDriver& driver, AppWiring&) {
    if (!tourScanner || !camera() || tourFrames.isEmpty()) return false;
    camera()->deliverFrame(QImage(tourFrames.first()));
    const bool opened = AppTour::waitFor([&] {
        return isStopScreen(driver.topScreen()) && driver.firstTable() && driver.firstTable()->numberOfSections() > 0;
    }, kTourWaitMs);
    // Then its first live arrivals, a short while at most.
    AppTour::waitFor([&] {
        UIViewController* stop = driver.topScreen();
        for (const QLabel* label : stop ? stop->findChildren<QLabel*>(QStringLiteral("realtimeLabel")) : QList<QLabel*>())
            if (label->isVisible() && label->text() != QStringLiteral("暂无信息")) return true;
        return false;
    }, 3000);
    return opened;
}

// Back to the tab bar, the camera's pictures as before.
bool tourScanDone(ScreenDriver& driver, AppWiring&) {
    AVCaptureDevice::setFrameFiles(tourFrames);
    if (tourScanner && tourScanner->navigationController()) tourScanner->navigationController()->dismissViewController(false);
    return AppTour::waitFor([&] { return !isStopScreen(driver.topScreen()); }, kTourWaitMs);
}

}  // namespace

void addSteps() {
    AppTour::addStep(QStringLiteral("scanner"), tourScan);
    AppTour::addStep(QStringLiteral("scan-stop"), tourScanStop);
    AppTour::addStep(QStringLiteral("scan-closed"), tourScanDone);
}

}  // namespace ScanTour
