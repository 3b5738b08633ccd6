#include "services/news/NewsScreens.h"

#include "services/news/NewsDetailViewController.h"
#include "services/news/NewsListViewController.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UINavigationController.h"
#include "shell/AppDelegate.h"
#include "shell/AppTour.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"

#include <QPointer>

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
    for (const NewsItemObj& item : app->newsOfTextNews) {
        if (item.imgtype != QLatin1String("2")) continue;
        return ScreenFactory::open(ScreenName::kNewsDetail, nav,
                                   {.intent = {{NewsIntent::kNewsItem, QVariant::fromValue(item)}}, .animated = false});
    }
    return false;
}
}  // namespace

namespace NewsScreens {

void registerScreens() {
    ScreenFactory::registerScreen(ScreenName::kNewsList, [] { return new NewsListViewController(); });
    ScreenFactory::registerScreen(ScreenName::kNewsDetail, [] { return new NewsDetailViewController(); });
    AppTour::addStep(QStringLiteral("news-list"), tourNewsList);
    AppTour::addStep(QStringLiteral("news-detail"), tourNewsDetail);
}

}  // namespace NewsScreens
