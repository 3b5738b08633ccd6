// The query tab's banner and notice, and the located city on the first start's city choice,
// through the program's wiring against the in-process simulator.
#include "support/FakeWebView.h"
#include "support/LaunchFixture.h"

#include "app/AppScreens.h"

#include "platform/Clock.h"
#include "platform/ui/MKMapView.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIButton.h"
#include "query/QueryViewController.h"
#include "shell/news/BannerFlowView.h"
#include "shell/web/WebHostPolicy.h"
#include "shell/web/WebPopupContainer.h"
#include "sim/lib/MapSearchService.h"
#include "sim/lib/NewsHandlers.h"
#include "sim/lib/WebHost.h"

#include <QMouseEvent>

namespace {

class NoticesE2E : public LaunchFixture {
protected:
    void SetUp() override {
        LaunchFixture::SetUp();
        registerAppScreens();
        FakeWebView::install();
        web = std::make_unique<WebHost>();
        ASSERT_TRUE(web->listen());
        ASSERT_TRUE(NewsHandlers::registerNewsHandlers(*bus, web->base(), web->otherBase()));
        WebHostPolicy::setOperatorOrigins({web->base()});
    }
    void TearDown() override {
        LaunchFixture::TearDown();
        FakeWebView::uninstall();
        WebHostPolicy::setOperatorOrigins({});
        web.reset();
    }
    AppOptions withBus() const {
        AppOptions o = options();
        o.busServer = QStringLiteral("127.0.0.1:%1").arg(bus->port());
        return o;
    }
    [[nodiscard]] QueryViewController* home() const {
        auto* stack = qobject_cast<UINavigationController*>(splash()->main->viewControllers().value(1));
        return stack ? qobject_cast<QueryViewController*>(stack->viewControllers().value(0)) : nullptr;
    }
    bool newsIn() { return waitFor([&] { return app().pendingNewsRequests() == 0 && !app().newsOfBigBanner.isEmpty(); }); }

    std::unique_ptr<WebHost> web;
};

TEST_F(NoticesE2E, TheQueryTabKeepsItsBannerAcrossACityChange) {
    start(withBus());
    ASSERT_TRUE(waitForCityChoice());
    ASSERT_TRUE(chooseCity(QStringLiteral("杭州")));
    settle();
    ASSERT_TRUE(newsIn());
    QueryViewController* first = home();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->adView->isVisibleTo(first));
    ASSERT_TRUE(app().bigADImageFlowView);
    EXPECT_TRUE(first->adView->isAncestorOf(app().bigADImageFlowView));

    auto* chooser = new CitySelectorViewController();
    qobject_cast<UINavigationController*>(splash()->main->selectedViewController())->pushViewController(chooser, false);
    settle();
    ASSERT_TRUE(chooseCity(QStringLiteral("厦门"), chooser));
    settle();
    RunLoop::processEvents();
    ASSERT_TRUE(newsIn());
    QueryViewController* second = home();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    ASSERT_TRUE(app().bigADImageFlowView);   // still there, now on the new tab
    EXPECT_TRUE(second->adView->isVisibleTo(second));
    EXPECT_TRUE(second->adView->isAncestorOf(app().bigADImageFlowView));
    auto* banner = qobject_cast<BannerFlowView*>(app().bigADImageFlowView.data());
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->numberOfPages(), app().newsOfBigBanner.size());
    EXPECT_GT(banner->width(), 0);
}

TEST_F(NoticesE2E, TheCitysServiceNoticeOpensItsItem) {
    start(withBus());
    ASSERT_TRUE(waitForCityChoice());
    ASSERT_TRUE(chooseCity(QStringLiteral("杭州")));
    settle();
    ASSERT_TRUE(newsIn());
    ASSERT_TRUE(app().exceptionItem.has_value());
    QueryViewController* screen = home();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->exceptionButton->isVisibleTo(screen));
    EXPECT_TRUE(screen->exceptionButton->text().contains(QStringLiteral("部分线路因道路施工临时绕行")));
    ASSERT_TRUE(driver->tap(QStringLiteral("exceptionButton")));
    settle();
    UIViewController* top = screen->navigationController()->topViewController();
    EXPECT_EQ(QString::fromLatin1(top->metaObject()->className()), "NewsDetailViewController");
    // Without a notice item the same tap offers the city choice.
    screen->navigationController()->popToViewController(screen, false);
    settle();
    app().exceptionItem.reset();
    screen->handleTapGesture();
    settle();
    top = screen->navigationController()->topViewController();
    ASSERT_NE(qobject_cast<CitySelectorViewController*>(top), nullptr);
    EXPECT_EQ(top->title(), QStringLiteral("城市选择"));
}

// The notice shown over the nearby tab leaves its map the width of the window, while it shows
// and once it is closed.
TEST_F(NoticesE2E, TheNearbyMapKeepsTheWindowsWidthUnderTheNotice) {
    start(withBus());
    ASSERT_TRUE(waitForCityChoice());
    ASSERT_TRUE(chooseCity(QStringLiteral("杭州")));
    settle();
    ASSERT_TRUE(newsIn());
    ASSERT_TRUE(driver->tap(QStringLiteral("周边")));
    settle();
    QPointer<MKMapView> map = app().mapView;
    ASSERT_TRUE(map && map->isVisible());
    const int windowWidth = wiring->window()->width();
    ASSERT_EQ(windowWidth, 375);
    EXPECT_EQ(map->width(), windowWidth);
    RunLoop::advance(SplashViewController::kPopWindowDelay);
    ASSERT_NE(WebPopupContainer::current(), nullptr);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->width(), windowWidth);
    ASSERT_TRUE(driver->tap(QStringLiteral("popupCloseButton")));
    settle();
    EXPECT_EQ(WebPopupContainer::current(), nullptr);
    ASSERT_TRUE(map && map->isVisible());
    EXPECT_EQ(map->width(), windowWidth);
    EXPECT_EQ(map->geometry(), map->parentWidget()->rect());
}

// A tap made while the main thread was busy reaches the window after the notice came up
// meanwhile: it was meant for the screen shown then, so the notice stays up (the tap is
// dropped where the person sees why) instead of closing unseen. A tap made on it closes it.
TEST_F(NoticesE2E, ATapMadeBeforeTheNoticeShowedLeavesItUp) {
    start(withBus());
    ASSERT_TRUE(waitForCityChoice());
    ASSERT_TRUE(chooseCity(QStringLiteral("杭州")));
    settle();
    ASSERT_TRUE(newsIn());
    QWidget* window = wiring->window();
    // The window system stamps its events on a clock of its own, here 5000 s behind.
    const auto stamp = [](qint64 appMs) { return quint64(appMs - 5000000); };
    const auto send = [window](QEvent::Type type, QPoint at, quint64 made) {
        QWidget* target = window->childAt(at) ? window->childAt(at) : window;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, target->mapFrom(window, QPointF(at)), window->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        e.setTimestamp(made);
        QCoreApplication::sendEvent(target, &e);
    };
    const auto tap = [&](QPoint at, quint64 made) {
        send(QEvent::MouseButtonPress, at, made);
        send(QEvent::MouseButtonRelease, at, made + 40);
        settle();
    };
    send(QEvent::MouseMove, QPoint(200, 300), stamp(Clock::monotonicMSecs()));   // delivered at once
    const qint64 whileBusy = Clock::monotonicMSecs() + 5000;
    RunLoop::advance(SplashViewController::kPopWindowDelay);
    ASSERT_NE(WebPopupContainer::current(), nullptr);
    const QPoint beside(328, 640);   // below the notice's page, on the tab bar under it
    tap(beside, stamp(whileBusy));
    EXPECT_NE(WebPopupContainer::current(), nullptr);
    RunLoop::advance(1);
    tap(beside, stamp(Clock::monotonicMSecs()));
    EXPECT_EQ(WebPopupContainer::current(), nullptr);
}

TEST_F(NoticesE2E, TheFirstStartsCityChoiceFindsTheLocatedCity) {
    MapSearchService maps;
    ASSERT_TRUE(maps.isLoaded());
    ASSERT_NE(maps.listen(0), 0);
    AppOptions o = withBus();
    o.mapSearch = QStringLiteral("127.0.0.1:%1").arg(maps.port());
    o.position = QStringLiteral("24.4420,118.0780");   // 厦门, device coordinates
    start(o);
    ASSERT_TRUE(waitForCityChoice());
    CitySelectorViewController* chooser = cityChoice();
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(waitFor([&] { return chooser->locationCityButton->text() == QStringLiteral("定位城市:厦门"); }));
    EXPECT_EQ(app().locationCityName, QStringLiteral("厦门"));
    EXPECT_TRUE(UIAlertView::visibleAlerts().isEmpty());   // no prompt on the city choice
    chooser->LocationCityAction();
    settle();
    ASSERT_TRUE(waitFor([&] { return app().currentCity.value("citycode").toString() == "0592"; }));
}

}  // namespace
