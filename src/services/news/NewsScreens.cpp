/*
 * Registers the news list and news detail screens with the screen factory, each under its own
 * ScreenName and built new by its lambda.
 */
#include "services/news/NewsScreens.h"

#include "services/news/NewsDetailViewController.h"
#include "services/news/NewsListViewController.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"

namespace NewsScreens {

void registerScreens() {
    ScreenFactory::registerScreen(ScreenName::kNewsList, [] { return new NewsListViewController(); });
    ScreenFactory::registerScreen(ScreenName::kNewsDetail, [] { return new NewsDetailViewController(); });
}

}  // namespace NewsScreens
