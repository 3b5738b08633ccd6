#include "shell_fixture.h"

#include "platform/MapSearch.h"
#include "platform/ui/AudioPlayer.h"
#include "platform/ui/MKMapView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Toast.h"
#include "platform/LocationManager.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/URLOpener.h"
#include "protocol/RequestContext.h"
#include "shell/EditionTable.h"

#include <QImage>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

// One executeRemoteMessage notification as received: the posted object and its user info.
struct Posted {
    QVariant object;
    QVariantMap userInfo;
};

}  // namespace

class AppDelegateTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Registered right after the base SetUp and before any launch, so announcements made
        // during launch already land in remote.
        NotificationCenter::defaultCenter().addObserver(&observer, u"executeRemoteMessage"_s, [this](const Notification& n) {
            remote.append(Posted{n.object, n.userInfo});
        });
    }
    QList<Posted> remote;
};

TEST_F(AppDelegateTest, LaunchLeavesEveryContainerPresentAndEmptyAndStartsServicesWithTheEditionKeys) {
    AppDelegate& a = launch();
    EXPECT_EQ(AppDelegate::app(), &a);
    EXPECT_TRUE(a.editionKnown());
    EXPECT_TRUE(a.isFirstChangeCity);
    // Each listed container must exist and be empty after launch.
    for (const QVariantList* l : {&a.routeFav, &a.tranFav, &a.mapFav, &a.historyOfQuery, &a.historyOfTransfer,
                                  &a.historyOfBusnumber, &a.popHistory})
        EXPECT_TRUE(l->isEmpty());
    EXPECT_TRUE(a.cities.isEmpty());   // the download has not arrived yet
    EXPECT_TRUE(a.localStations.isEmpty() && a.localRoutes.isEmpty() && a.busLineAndStations.isEmpty());
    EXPECT_TRUE(a.startPoint.isEmpty() && a.endPoint.isEmpty() && a.configs.isEmpty());
    EXPECT_TRUE(a.newsOfTextNews.isEmpty() && a.newsOfBigBanner.isEmpty() && a.newsOfSmallBanner.isEmpty() &&
                a.newsOfPopWindow.isEmpty());
    EXPECT_TRUE(a.currentCity.isEmpty() && a.user.isEmpty() && a.versionInfo.isEmpty());
    // The edition table read at launch holds three entries.
    EXPECT_EQ(a.configsOfDefine.size(), 3);
    EXPECT_EQ(a.encryptSupportVersions, QStringList{u"1.0"_s});
    EXPECT_EQ(a.locationCityName, u"定位中..."_s);
    EXPECT_EQ(a.applicationIconBadgeNumber, 0);
    EXPECT_EQ(ProgressHUD::defaultMaskType(), ProgressHUD::MaskType::Black);

    // The window with the launch screen as root of a navigation controller.
    ASSERT_TRUE(a.window);
    auto* nav = qobject_cast<UINavigationController*>(a.window->rootViewController());
    ASSERT_NE(nav, nullptr);
    // The launch screen held in a.splash is the top of that stack.
    EXPECT_EQ(nav->topViewController(), a.splash.data());

    // One map view and one search object, set as the launch sequence says.
    ASSERT_TRUE(a.mapView && a.search);
    EXPECT_EQ(a.mapView->zoomLevel(), 15);
    EXPECT_TRUE(a.mapView->showsUserLocation);
    EXPECT_FALSE(a.mapView->showsCompass);
    EXPECT_FALSE(a.mapView->showsScale);
    // The map view covers the whole window.
    EXPECT_EQ(a.mapView->frame(), a.window->geometry());
    ASSERT_TRUE(a.audioPlayer);
    EXPECT_EQ(a.audioPlayer->numberOfLoops, 6);
    EXPECT_EQ(AudioPlayer::sessionCategory(), u"playback"_s);

    // The row keyed by the display name the fixture set; each service key checked below must come
    // from this row.
    const QVariantMap row = a.configsOfDefine.value(u"Trovu"_s).toMap();
    EXPECT_EQ(Analytics::shared().appKey, row.value(u"UMENGKEY"_s).toString());
    EXPECT_EQ(Analytics::shared().reportPolicy, 1);
    EXPECT_FALSE(Analytics::shared().crashReportEnabled);
    EXPECT_EQ(Analytics::shared().appVersion, BundleInfo::mainBundle().shortVersion);
    EXPECT_EQ(CrashReporter::shared().appId, row.value(u"BUGLY_ID"_s).toString());
    EXPECT_EQ(MKMapView::apiKey(), row.value(u"AMAPKEY"_s).toString());
    EXPECT_EQ(MapSearch::apiKey(), row.value(u"AMAPKEY"_s).toString());
    EXPECT_EQ(ShareService::shared().wxAppId, row.value(u"SHARE_WECHAT_ID"_s).toString());
    EXPECT_EQ(PushService::shared().appKey, row.value(u"JPUSHKEY"_s).toString());
    EXPECT_EQ(PushService::shared().registeredTypes, 7);
    EXPECT_EQ(PushService::shared().channel, u"Appstore"_s);
    EXPECT_TRUE(PushService::shared().apsForProduction);

    // It is the bus-server request context while it lives.
    ASSERT_NE(RequestContext::current(), nullptr);
    EXPECT_EQ(RequestContext::current()->encryptSupportVersions(), QStringList{u"1.0"_s});
    // Destroying the application clears both the request context and the AppDelegate::app()
    // pointer.
    app.reset();
    EXPECT_EQ(RequestContext::current(), nullptr);
    EXPECT_EQ(AppDelegate::app(), nullptr);
}

// The launched window's style sheet reaches every widget; the progress indicator's texts and
// marks must still paint white on its dark box, not on a white block of their own.
TEST_F(AppDelegateTest, ProgressIndicatorTextsAreWhiteOnTheDarkBoxOfTheLaunchedWindow) {
    AppDelegate& a = launch();
    ASSERT_TRUE(a.window);
    using Show = void (*)(const QString&);
    // Each indicator form paired with the object name of the label it shows.
    const std::vector<std::pair<Show, const char*>> forms{
        {&ProgressHUD::showWithStatus, "hudStatus"},
        {&ProgressHUD::showSuccessWithStatus, "hudStatus"},
        {&ProgressHUD::showErrorWithStatus, "hudMark"},
    };
    for (const auto& [show, name] : forms) {
        show(u"数据加载中,请稍候..."_s);
        auto* label = a.window->findChild<QLabel*>(QLatin1String(name));
        ASSERT_NE(label, nullptr) << name;
        ASSERT_TRUE(label->isVisible()) << name;
        // The label's geometry is in its parent's coordinates, so it is measured inside a grab of
        // the parent.
        const QImage shot = label->parentWidget()->grab().toImage();
        int light = 0;
        int dark = 0;
        const QRect r = label->geometry();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                // Grey above 200 counts as light and below 80 as dark; the band between counts as
                // neither.
                const int v = qGray(shot.pixel(x, y));
                light += v > 200;
                dark += v < 80;
            }
        const int all = r.width() * r.height();
        // For a 100 by 20 label, 2000 pixels: over 1000 must be dark and over 40 (2000 / 50)
        // light.
        EXPECT_GT(dark, all / 2) << name << ": the text's ground is the dark box";
        EXPECT_GT(light, all / 50) << name << ": the text is drawn in white";
    }
    ProgressHUD::dismiss();
}

TEST_F(AppDelegateTest, CrashReporterFailureIsLoggedAndLaunchGoesOn) {
    // The next crash-reporter install fails with this text; launch must log it and still make the
    // launch screen and set up push.
    CrashReporter::shared().failNextInstall = u"no reporter"_s;
    AppDelegate& a = launch();
    EXPECT_TRUE(logged(u"no reporter"_s));
    EXPECT_TRUE(a.splash);
    EXPECT_TRUE(PushService::shared().setUp);
}

TEST_F(AppDelegateTest, PushPayloadTable) {
    const QVariantMap payload{{u"aps"_s, QVariantMap{{u"alert"_s, u"hello"_s}}}, {u"notifytype"_s, u"5"_s}};

    launch();   // no payload: nothing announced
    RunLoop::processEvents();
    EXPECT_TRUE(remote.isEmpty());
    app.reset();

    // A payload entry that is an empty map announces nothing, just as no entry does.
    launch({{QString::fromLatin1(AppDelegate::kRemoteNotificationKey), QVariantMap{}}});   // empty payload
    EXPECT_TRUE(remote.isEmpty());
    app.reset();

    AppDelegate& a = launch({{QString::fromLatin1(AppDelegate::kRemoteNotificationKey), payload}});
    // A launch payload is announced once, with launchType 0, the payload as message and the
    // application as object.
    ASSERT_EQ(remote.size(), 1);   // once, not twice
    EXPECT_EQ(remote[0].userInfo.value(u"launchType"_s).toInt(), 0);
    EXPECT_EQ(remote[0].userInfo.value(u"message"_s).toMap(), payload);
    EXPECT_EQ(remote[0].object.value<QObject*>(), &a);

    bool completed = false;
    // A payload received while running is announced with launchType 1 and completes with 0; only
    // this payload, not the launch one, reaches the push service.
    a.didReceiveRemoteNotification(payload, [&](int result) { completed = result == 0; });
    ASSERT_EQ(remote.size(), 2);
    EXPECT_EQ(remote[1].userInfo.value(u"launchType"_s).toInt(), 1);
    EXPECT_TRUE(completed);
    EXPECT_EQ(PushService::shared().handledPayloads.size(), 1);
    EXPECT_EQ(PushService::shared().handledPayloads[0], payload);
}

TEST_F(AppDelegateTest, NewVersionPushOffersTheStorePageOnlyForANewerVersion) {
    AppDelegate& a = launch();
    URLOpener::clear();
    // notifytype 2 is the new-version push; an alert appears for "999999" but not for the bundle's
    // own build version.
    const auto push = [&](const QString& code) {
        a.didReceiveRemoteNotification(QVariantMap{{u"notifytype"_s, u"2"_s}, {u"VersionCode"_s, code}});
    };
    push(BundleInfo::mainBundle().buildVersion);   // same version: no alert
    EXPECT_TRUE(UIAlertView::visibleAlerts().isEmpty());
    push(u"999999"_s);
    const auto alerts = UIAlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0]->title(), u"发现新版本"_s);
    EXPECT_EQ(alerts[0]->message(), u"Trovu已经有新版本了，是否现在升级？"_s);
    // Button 1 accepts, and the store address opened carries the edition's APP_ID.
    alerts[0]->clickButtonAtIndex(1);
    ASSERT_EQ(URLOpener::opened().size(), 1);
    EXPECT_TRUE(URLOpener::opened()[0].toString().contains(AppDelegate::getConfigOfDefine(u"APP_ID"_s)));
}

TEST_F(AppDelegateTest, BadgeIsClearedOnActivationAndOpenUrlGoesToSharing) {
    AppDelegate& a = launch();
    a.applicationIconBadgeNumber = 4;
    a.applicationDidBecomeActive();
    EXPECT_EQ(a.applicationIconBadgeNumber, 0);
    // Both URL entry points hand the URL to the share service: openURL returns false for this
    // scheme, yet it is still counted among the two opened.
    EXPECT_TRUE(a.handleOpenURL(QUrl(u"wx1234://oauth"_s)));
    EXPECT_FALSE(a.openURL(QUrl(u"other://x"_s), {}, {}));
    EXPECT_EQ(ShareService::shared().openedUrls.size(), 2);
    a.didRegisterForRemoteNotificationsWithDeviceToken("tok");
    EXPECT_EQ(PushService::shared().deviceToken, QByteArray("tok"));
}

TEST_F(AppDelegateTest, UnknownEditionIsReportedAndNoServiceStartsWithoutAKey) {
    observeCityResult();
    BundleInfo::mainBundle().displayName = u"Trovu "_s;   // an extra space is another name
    AppDelegate& a = launch();
    EXPECT_FALSE(a.editionKnown());
    EXPECT_TRUE(logged(u"\"Trovu \" is not in the edition table"_s));
    EXPECT_FALSE(Analytics::shared().started);
    EXPECT_FALSE(CrashReporter::shared().installed);
    EXPECT_FALSE(PushService::shared().setUp);
    EXPECT_EQ(ShareService::shared().setUpCount, 0);
    // With no row for the name, config lookups give an empty string.
    EXPECT_TRUE(AppDelegate::getConfigOfDefine(u"APP_ID"_s).isEmpty());
    // The city list has no address: failure, announced on a later turn.
    EXPECT_TRUE(cityResults.isEmpty());
    ASSERT_TRUE(waitForCityResult());
    EXPECT_EQ(cityResults, QStringList{u"0"_s});
    // The failure is reached without any request to the city-list host.
    EXPECT_EQ(cityList->requestCount(), 0);
}

TEST(AppDelegateHelpers, Distance) {
    // Identical points give 0.
    EXPECT_EQ(AppDelegate::calcDistanceWith2PointP1Lat(30.29, 120.21, 30.29, 120.21), 0);
    // 99.9 m due north (on the Web Mercator sphere) truncates to 99.
    const double dLat = 99.9 / 6378137.0 * 180.0 / M_PI;
    EXPECT_EQ(AppDelegate::calcDistanceWith2PointP1Lat(30.0, 120.0, 30.0 + dLat, 120.0), 99);
    // Hangzhou railway station east -> Wulin square: a few kilometres.
    const qint64 d = AppDelegate::calcDistanceWith2PointP1Lat(30.2906, 120.2126, 30.2715, 120.1633);
    // The route must lie strictly between 5000 and 5300 metres.
    EXPECT_GT(d, 5000);
    EXPECT_LT(d, 5300);
    // Bad input gives 0 instead of a wild number.
    EXPECT_EQ(AppDelegate::calcDistanceWith2PointP1Lat(NAN, 120.0, 30.0, 120.0), 0);
    EXPECT_EQ(AppDelegate::calcDistanceWith2PointP1Lat(30.0, 120.0, 95.0, 120.0), 0);
    EXPECT_EQ(AppDelegate::calcDistanceWith2PointP1Lat(30.0, INFINITY, 30.0, 120.0), 0);
}

TEST(AppDelegateHelpers, NiHePoints) {
    // "lat,lng" pairs; points carry the longitude in x.
    struct Case {
        const char* text;
        // Each point is {longitude, latitude}, so "24.45,118.07" gives {118.07, 24.45}.
        QList<PointDouble> points;
    } cases[] = {
        {"", {}},
        {"24.45,118.07", {{118.07, 24.45}}},
        {"24.45,118.07;24.49,118.18;", {{118.07, 24.45}, {118.18, 24.49}}},
        {" 24.45 , 118.07 ;;24.49,118.18", {{118.07, 24.45}, {118.18, 24.49}}},
        {"24.45;abc,30;1,2,3;nan,1;2,inf;95,10;30,200;30.5,120.5", {{120.5, 30.5}}},
        // Values read exactly as the compiler reads the same literals, in the short form and
        // in the long ones (exponents, more than 15 digits, signs, leading zeros).
        {"+24.479834,-118.000001;024.4798341234567,0.0000001",
         {{-118.000001, 24.479834}, {0.0000001, 24.4798341234567}}},
        {"1e1,2.5e1;30.12345678901234567,120.1;-0,\t7 ", {{25.0, 10.0}, {120.1, 30.12345678901234567}, {7.0, -0.0}}},
        {"2..5,1;2.5.,1;-,1;+-1,1;1 2,3", {}},
    };
    // The whole parsed list is compared, and the case text is printed on failure. In the mixed
    // case only "30.5,120.5" survives: a lone value, a non-number, three fields, NaN, infinity,
    // latitude 95 and longitude 200 are each dropped.
    for (const Case& c : cases) EXPECT_EQ(AppDelegate::getNiHePointsFrmStr(QString::fromUtf8(c.text)), c.points) << c.text;
}

TEST(AppDelegateHelpers, SortMutableDictionaryOrdersKeysByPlainComparison) {
    const QVariantMap dict{{u"b"_s, 2}, {u"B"_s, 3}, {u"a"_s, 1}, {u"10"_s, 4}, {u"9"_s, 5}};
    QStringList keys;
    for (const auto& [k, v] : AppDelegate::sortMutableDictionary(dict)) keys.append(k);
    // Plain comparison goes by character code: digits, then capitals, then lower case, and "10"
    // comes before "9" because '1' is below '9'.
    EXPECT_EQ(keys, (QStringList{u"10"_s, u"9"_s, u"B"_s, u"a"_s, u"b"_s}));
    EXPECT_TRUE(AppDelegate::sortMutableDictionary({}).isEmpty());
}

TEST_F(AppDelegateTest, LocationOffShowsTheHintInsteadOfStarting) {
    // Location services are off only for the launch and switched back on before the check, so the
    // toast is the one launch showed.
    LocationManager::setLocationServicesEnabled(false);
    AppDelegate& a = launch();
    LocationManager::setLocationServicesEnabled(true);
    EXPECT_EQ(Toast::currentText(a.window), u"尚未允许定位，建议开启定位"_s);
}
