#include "services/news/NewsScreens.h"

#include "services/news/NewsDetailViewController.h"
#include "services/news/NewsListViewController.h"
#include "shell/ScreenFactory.h"

namespace NewsScreens {

void registerScreens() {
    ScreenFactory::registerScreen(QStringLiteral("NewsListViewController"), [] { return new NewsListViewController(); });
    ScreenFactory::registerScreen(QStringLiteral("NewsDetailViewController"), [] { return new NewsDetailViewController(); });
}

}  // namespace NewsScreens
