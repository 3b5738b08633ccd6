#pragma once
// Fixture of the news, banner and pop-up tests: the launched application on a saved city,
// every bus-server request (city and nationwide) to the simulator with its news commands and
// web host, the web view on the stand-in engine, and stand-ins for the screens of later folders.
#include "support/FakeWebView.h"
#include "support/LaunchFixture.h"

#include "platform/ui/URLOpener.h"
#include "shell/LocalFiles.h"
#include "shell/BaseUIViewController.h"
#include "shell/news/PopNotice.h"
#include "shell/web/WebHostPolicy.h"
#include "shell/web/WebPopupContainer.h"
#include "shell/web/WebScreens.h"
#include "sim/lib/NewsHandlers.h"
#include "sim/lib/WebHost.h"

class NewsFixture : public LaunchFixture {
protected:
    void SetUp() override {
        LaunchFixture::SetUp();
        FakeWebView::install();
        URLOpener::clear();
        NewsHandlers::clearClicks();
        web = std::make_unique<WebHost>();
        ASSERT_TRUE(web->listen());
        ASSERT_TRUE(NewsHandlers::registerNewsHandlers(*bus, web->base(), web->otherBase()));
        WebHostPolicy::setOperatorOrigins({web->base()});
        WebScreens::registerScreens();
        for (const char* name : {"UserLoginViewController", "NewsDetailViewController"})
            ScreenFactory::registerScreen(name, [name] {
                auto* screen = new UIViewController();
                screen->setObjectName(QString::fromLatin1(name));
                return screen;
            });
        // The query tab: a screen with the common base, so it becomes the current screen.
        ScreenFactory::registerScreen("query", [] { return new BaseUIViewController(); });
        PopNotice::setShuffleSeed(7);
    }
    void TearDown() override {
        WebPopupContainer::hide();
        RunLoop::processEvents();
        PopNotice::setShuffleSeed(0);
        LaunchFixture::TearDown();
        FakeWebView::uninstall();
        WebHostPolicy::setOperatorOrigins({});
        web.reset();
    }
    // Launches on the saved city `code` with every request to the simulator: the launch screen,
    // before any reply.
    void launchOn(const QString& code) {
        const auto parsed = CityList::parse(cityList->listFor(QString::fromLatin1(CityListService::kNewPath)), code);
        ASSERT_TRUE(parsed.has_value());
        LocalFiles::saveList("cities", parsed->cities);
        AppOptions o = options();
        o.busServer = QStringLiteral("127.0.0.1:%1").arg(bus->port());
        // The notices name the simulator's web host; the development run makes it an operator host.
        o.webHost = QStringLiteral("127.0.0.1:%1").arg(WebHost::kDefaultPort);
        start(o);
    }
    // launchOn, then waits for the tab bar and for the city's news.
    void startOn(const QString& code = QStringLiteral("0571")) {
        launchOn(code);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(waitFor([&] { return app().currentCity.value("citycode").toString() == code; }));
        ASSERT_TRUE(waitFor([&] { return app().pendingNewsRequests() == 0; }));
        RunLoop::advance(SplashViewController::kFirstOpenDelay);
        ASSERT_TRUE(splash()->isShowingMain());
    }
    [[nodiscard]] int count(int32_t command) const {
        int n = 0;
        for (const BusServer::Request& r : bus->requests()) n += r.cmdType == command ? 1 : 0;
        return n;
    }
    [[nodiscard]] static QList<int> ids(const QList<NewsItemObj>& list) {
        QList<int> out;
        for (const NewsItemObj& item : list) out << item.ID;
        return out;
    }

    std::unique_ptr<WebHost> web;
};
