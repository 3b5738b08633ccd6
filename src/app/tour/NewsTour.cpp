/*
 * Adds two steps that run in order. The news-list step opens the news list and waits until the app
 * has no pending news requests and holds some text news. The news-detail step then opens the first
 * of those items whose imgtype is "2", so it depends on the list step having filled
 * newsOfTextNews.
 */
#include "app/tour/NewsTour.h"

#include "app/tour/AppTour.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UINavigationController.h"
#include "services/news/NewsDetailViewController.h"
#include "services/news/NewsListViewController.h"
#include "shell/AppDelegate.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"

#include <QPointer>

namespace NewsTour {

namespace {
constexpr int kTourWaitMs = 20000;

bool tourNewsList(ScreenDriver& driver, AppWiring&) {
    UIViewController* top = driver.topScreen();
    UINavigationController* nav = top ? top->navigationController() : nullptr;
    const QPointer<UIViewController> guard = ScreenFactory::open(ScreenName::kNewsList, nav, {.animated = false});
    if (!guard) return false;
    return AppTour::waitFor([&] {
        const AppDelegate* app = AppDelegate::app();
        return guard && app && app->pendingNewsRequests() == 0 && !app->newsOfTextNews.isEmpty();
    }, kTourWaitMs);
}

bool tourNewsDetail(ScreenDriver& driver, AppWiring&) {
    AppDelegate* app = AppDelegate::app();
    UIViewController* top = driver.topScreen();
    UINavigationController* nav = top ? top->navigationController() : nullptr;
    if (!app || !nav) return false;
    // Only the first matching item is opened, and the pointer that open returns becomes the step's
    // result. No matching item gives false.
    for (const NewsItemObj& item : app->newsOfTextNews) {
        if (item.imgtype != QLatin1String("2")) continue;
        return ScreenFactory::open(ScreenName::kNewsDetail, nav,
                                   {.intent = {{NewsIntent::kNewsItem, QVariant::fromValue(item)}}, .animated = false});
    }
    return false;
}
}  // namespace

void addSteps() {
    AppTour::addStep(QStringLiteral("news-list"), tourNewsList);
    AppTour::addStep(QStringLiteral("news-detail"), tourNewsDetail);
}

}  // namespace NewsTour
