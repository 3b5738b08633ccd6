/*
 * Adds four web steps, each of which starts from tourStack. The news-page and pop-up steps wait
 * through pageShown for a page with an expected title. The About and terms steps only push their
 * screens.
 */
#include "app/tour/WebTour.h"

#include "app/tour/AppTour.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UINavigationController.h"
#include "shell/AppDelegate.h"
#include "shell/menus/AboutUSViewController.h"
#include "shell/menus/LawServiceViewController.h"
#include "shell/web/WebPopupContainer.h"
#include "shell/web/WebViewController.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"

namespace WebTour {

namespace {
constexpr int kTourWaitMs = 20000;

UINavigationController* tourStack(ScreenDriver& driver) {
    // Hides the pop-up first so it does not cover the screen the step shows.
    WebPopupContainer::hide();
    UIViewController* top = driver.topScreen();
    return top ? top->navigationController() : nullptr;
}

// Waits until the page has its title, then a moment for the engine to paint it.
bool pageShown(const QPointer<WebViewController>& page, const QString& title) {
    if (!AppTour::waitFor([&] { return page && page->title() == title; }, kTourWaitMs)) return false;
    // The predicate is never true, so this is a fixed 800 ms pause, and its result is ignored.
    AppTour::waitFor([] { return false; }, 800);
    // Checked again because the page may have been destroyed during the pause.
    return page;
}

bool tourWebPage(ScreenDriver& driver, AppWiring&) {
    AppDelegate* app = AppDelegate::app();
    UINavigationController* nav = tourStack(driver);
    if (!app || !nav) return false;
    for (int row = 0; row < app->newsOfTextNews.size(); ++row) {
        // Picks the first item whose imgtype is "3" and whose loginflag is not "1". The app's own
        // news action opens it, and the step then expects a web page on top.
        if (app->newsOfTextNews[row].imgtype != QLatin1String("3") || app->newsOfTextNews[row].loginflag == QLatin1String("1"))
            continue;
        app->actionForNews(app->newsOfTextNews, row, nav->topViewController());
        return pageShown(qobject_cast<WebViewController*>(nav->topViewController()), QStringLiteral("桥接测试"));
    }
    return false;
}

bool tourPopUp(ScreenDriver& driver, AppWiring&) {
    AppDelegate* app = AppDelegate::app();
    if (!app || !tourStack(driver) || app->newsOfPopWindow.isEmpty()) return false;
    auto* page = new WebViewController();
    page->setIsPopWindow(true);
    page->setPopNewsItemObj(app->newsOfPopWindow.first());
    page->setIndexUrl(app->newsOfPopWindow.first().clickurl);
    // This page is on no navigation stack; pageShown watches it through a QPointer.
    page->initWithoutController();
    return pageShown(page, QStringLiteral("通知"));
}

bool tourPush(ScreenDriver& driver, const QString& name) {
    return ScreenFactory::open(name, tourStack(driver), {.animated = false}) != nullptr;
}
}  // namespace

void addSteps() {
    AppTour::addStep(QStringLiteral("web-page"), tourWebPage);
    AppTour::addStep(QStringLiteral("pop-up"), tourPopUp);
    AppTour::addStep(QStringLiteral("about"), [](ScreenDriver& d, AppWiring&) { return tourPush(d, ScreenName::kAboutUS); });
    AppTour::addStep(QStringLiteral("terms"), [](ScreenDriver& d, AppWiring&) { return tourPush(d, ScreenName::kLawService); });
}

}  // namespace WebTour
