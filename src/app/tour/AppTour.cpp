#include "app/tour/AppTour.h"

#include "platform/RunLoop.h"
#include "platform/ui/MapTileLayer.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UITabBarController.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIWindow.h"
#include "shell/AppWiring.h"
#include "shell/SplashViewController.h"
#include "shell/web/WebPopupContainer.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {
QList<std::pair<QString, AppTour::Step>>& extraSteps() {
    static QList<std::pair<QString, AppTour::Step>> steps;
    return steps;
}

constexpr const char* kTabNames[] = {"tab-favorites", "tab-query", "tab-nearby-map", "tab-more"};
}  // namespace

void AppTour::addStep(const QString& name, Step step) { extraSteps().append({name, std::move(step)}); }

AppTour::AppTour(AppWiring& wiring, QString directory) : m_wiring(wiring), m_directory(std::move(directory)) {}

bool AppTour::waitFor(const std::function<bool()>& predicate, int realTimeoutMs) {
    QDeadlineTimer deadline(realTimeoutMs);
    QTimer wake;
    wake.start(10);
    while (!predicate()) {
        if (deadline.hasExpired()) return predicate();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        RunLoop::processEvents();
    }
    return true;
}

bool AppTour::shoot(ScreenDriver& driver, const QString& name, bool settleFirst) {
    if (settleFirst) driver.settle();
    // A map asks for its tiles when it is drawn: draw once, then wait for them (a while at most).
    if (UIWindow* window = m_wiring.window(); window && MapTileLayer::shared().isActive()) {
        (void)window->grab();
        waitFor([] { return MapTileLayer::shared().inFlight() == 0 && MapTileLayer::shared().queued() == 0; }, 3000);
        driver.settle();
    }
    const QString file = QStringLiteral("%1-%2.png").arg(m_written.size() + m_missed.size() + 1, 2, 10, QLatin1Char('0')).arg(name);
    const QString path = QDir(m_directory).filePath(file);
    if (!driver.saveScreenshot(path)) {
        m_missed << file;
        std::fprintf(stderr, "tour: could not write %s\n", qPrintable(path));
        return false;
    }
    m_written << path;
    std::printf("tour: %s\n", qPrintable(path));
    std::fflush(stdout);
    return true;
}

void AppTour::closeOverlays() {
    if (WebPopupContainer::current()) WebPopupContainer::hide();
    for (UIAlertView* alert : UIAlertView::visibleAlerts()) alert->clickButtonAtIndex(std::max(alert->cancelButtonIndex(), 0));
    // The tour moves faster than a person: an earlier screen's toast would still be on show.
    for (QWidget* top : QApplication::topLevelWidgets())
        for (Toast* toast : top->findChildren<Toast*>()) toast->hide();
}

int AppTour::run(int realTimeoutMs) {
    if (!QDir().mkpath(m_directory)) {
        std::fprintf(stderr, "tour: cannot make %s\n", qPrintable(m_directory));
        return 1;
    }
    UIWindow* window = m_wiring.window();
    if (!window) return 1;
    // The screenshots every tour writes: the launch screen, the four tabs and one per step (the
    // city choice and a notice come besides when they show).
    QStringList expected{QStringLiteral("launch")};
    for (const char* tab : kTabNames) expected << QLatin1String(tab);
    for (const auto& step : extraSteps()) expected << step.first;
    std::printf("tour: screenshots %s\n", qPrintable(expected.join(QLatin1Char(' '))));
    std::fflush(stdout);
    ScreenDriver driver(window);
    auto splash = [this] { return m_wiring.splash(); };

    shoot(driver, QStringLiteral("launch"), false);   // before the first city settles

    const bool settled = waitFor([&] {
        SplashViewController* s = splash();
        return s && (s->isShowingMain() || s->isShowingCityChoice());
    }, realTimeoutMs);
    if (!settled) {
        std::fprintf(stderr, "tour: the launch screen did not settle\n");
        return 1;
    }
    if (splash()->isShowingCityChoice()) {
        // The choice can come up before the city list arrives: wait for its rows.
        waitFor([&] { return driver.firstTable() && driver.firstTable()->numberOfRowsInSection(0) > 0; },
                realTimeoutMs);
        shoot(driver, QStringLiteral("city-choice"));
        if (!driver.firstTable() || driver.firstTable()->numberOfRowsInSection(0) == 0 ||
            !driver.tapRow(IndexPath{0, 0})) {
            std::fprintf(stderr, "tour: no city to choose (is the simulator running?)\n");
            return 1;
        }
    }
    if (!waitFor([&] { return splash() && splash()->isShowingMain(); }, realTimeoutMs)) {
        std::fprintf(stderr, "tour: the main tab bar did not open\n");
        return 1;
    }
    UITabBarController* tabs = splash()->main;
    shoot(driver, QLatin1String(kTabNames[tabs->selectedIndex()]));
    const int first = tabs->selectedIndex();
    for (int i = 0; i < tabs->viewControllers().size() && i < 4; ++i) {
        if (i == first) continue;
        driver.tap(QStringLiteral("tab%1").arg(i));
        shoot(driver, QLatin1String(kTabNames[i]));
    }
    driver.tap(QStringLiteral("tab%1").arg(first));

    // The launch notice and the located-city prompt come by themselves some seconds after the
    // tab bar opens: let them come before the steps, and close them, so none lands mid-step.
    waitFor([&] { return splash() && splash()->popWindowRuns() > 0; }, realTimeoutMs);
    waitFor([] { return false; }, kNoticeSettleMs);
    if (WebPopupContainer::current()) shoot(driver, QStringLiteral("popup-notice"));
    for (const auto& [name, step] : extraSteps()) {
        closeOverlays();
        if (step(driver, m_wiring)) shoot(driver, name);
        else {
            m_missed << name;
            std::fprintf(stderr, "tour: step %s did not reach its screen\n", qPrintable(name));
        }
    }
    return m_missed.isEmpty() ? 0 : 1;
}
