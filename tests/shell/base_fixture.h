#pragma once
// Fixture of the screen-base and settings tests: fresh documents directory and virtual time,
// the simulated map search on an ephemeral loopback port, an application object (not
// launched) with a shown window, the shared map view and search object, a silent reminder
// player and the demo cities, and the platform stand-ins reset. Screens go into a navigation
// controller at the root of the window.
#include "support/TestEnvironment.h"

#include "platform/Analytics.h"
#include "platform/BundleInfo.h"
#include "platform/ImageCache.h"
#include "platform/LocationSource.h"
#include "platform/Log.h"
#include "platform/MapSearch.h"
#include "platform/NotificationCenter.h"
#include "platform/PushService.h"
#include "platform/ShareService.h"
#include "platform/ui/AudioPlayer.h"
#include "platform/ui/FontScale.h"
#include "platform/ui/MKMapView.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIRecorder.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/URLOpener.h"
#include "protocol/ProtocolSettings.h"
#include "shell/AppDelegate.h"
#include "shell/BaseUIViewController.h"
#include "shell/ScreenFactory.h"
#include "sim/lib/MapSearchService.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

// A screen for tests: logs its lifecycle, and can stand for a query home with a start field.
class PlainScreen : public BaseUIViewController {
public:
    PlainScreen(const QString& name, QStringList* log = nullptr) : m_name(name), m_log(log) {
        setObjectName(name);
        setTitle(name);
    }
    ~PlainScreen() override { note("destroyed"); }
    void viewDidLoad() override {
        BaseUIViewController::viewDidLoad();
        note("load");
    }
    void viewWillAppear(bool animated) override {
        BaseUIViewController::viewWillAppear(animated);
        note("willAppear");
    }
    void viewDidAppear(bool animated) override {
        BaseUIViewController::viewDidAppear(animated);
        note("didAppear");
    }
    void viewWillDisappear(bool animated) override {
        BaseUIViewController::viewWillDisappear(animated);
        note("willDisappear");
    }
    void commonNotificationAction(const Notification& n) override { notices.append(n.name + ":" + n.object.toString()); }
    [[nodiscard]] bool wantsMyPositionAsStart() const override { return hasStartField && isBlankText(startText); }

    bool hasStartField = false;   // stands for the query home screen
    QString startText;
    QStringList notices;

private:
    void note(const char* what) {
        if (m_log) m_log->append(m_name + "." + what);
    }
    QString m_name;
    QStringList* m_log;
};

class BaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        env = std::make_unique<TestEnvironment>();
        Log::setCaptureHook([this](const QString& line) { logLines.append(line); });
        UIRecorder::clear();
        URLOpener::clear();
        Analytics::shared().reset();
        PushService::shared().reset();
        ShareService::shared().reset();
        LocationSource::shared().clear();
        FontScale::setAppFontSize(0);
        AudioPlayer::setSilent(true);
        ASSERT_TRUE(cacheDir.isValid());
        ImageCache::shared().setDirectory(cacheDir.path());
        previousName = BundleInfo::mainBundle().displayName;
        BundleInfo::mainBundle().displayName = QStringLiteral("Trovu");

        mapSearch = std::make_unique<MapSearchService>();
        ASSERT_TRUE(mapSearch->isLoaded());
        ASSERT_NE(mapSearch->listen(0), 0);
        MapSearch::setServiceAddress(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(mapSearch->port())));

        app = std::make_unique<AppDelegate>();
        QString error;
        auto settings = ProtocolSettings::load(ProtocolSettings::defaultPath(), &error);
        ASSERT_TRUE(settings.has_value()) << error.toStdString();
        app->setProtocolSettings(*settings);
        app->initConfigsOfDefine();
        app->window = new UIWindow();
        app->search = new MapSearch(app.get());
        app->mapView = new MKMapView(QRect(0, 0, UIWindow::kWidth, UIWindow::kHeight));
        app->mapView->hide();
        app->mapView->showsUserLocation = true;
        app->audioPlayer = new AudioPlayer(QString(), app.get());
        app->cities = demoCities();
        app->currentCity = app->cities.at(0).toMap();   // 杭州
    }

    void TearDown() override {
        app.reset();
        driver().settle();
        LocationSource::shared().clear();
        mapSearch.reset();
        MapSearch::setServiceAddress(QUrl());
        BundleInfo::mainBundle().displayName = previousName;
        Log::setCaptureHook({});
        env.reset();
    }

    static QVariantList demoCities() {
        const auto city = [](const char* code, const char* name, const char* big) {
            return QVariantMap{{"citycode", QString::fromUtf8(code)}, {"cityname", QString::fromUtf8(name)},
                               {"bigcity", QString::fromUtf8(big)}, {"selected", "0"}};
        };
        return {city("0571", "杭州", "1"), city("0592", "厦门", "0"), city("0512", "苏州", "1"),
                city("0520", "昆山", "0")};
    }

    // The window shows a navigation controller with root on it.
    UINavigationController* show(UIViewController* root) {
        auto* nav = new UINavigationController(root);
        app->window->setRootViewController(nav);
        app->window->makeKeyAndVisible();
        driver().settle();
        return nav;
    }
    ScreenDriver driver() { return ScreenDriver(app ? static_cast<QWidget*>(app->window) : nullptr); }

    // Observes a notification name; the posted objects are collected.
    QVariantList& observe(const QString& name) {
        NotificationCenter::defaultCenter().addObserver(&observer, name,
                                                        [this, name](const Notification& n) { posted[name].append(n.object); });
        return posted[name];
    }

    [[nodiscard]] bool logged(const QString& text) const {
        for (const QString& l : logLines)
            if (l.contains(text)) return true;
        return false;
    }

    std::unique_ptr<TestEnvironment> env;
    QStringList log;   // lifecycle of PlainScreens made with &log (outlives the screens)
    QTemporaryDir cacheDir;
    std::unique_ptr<MapSearchService> mapSearch;
    std::unique_ptr<AppDelegate> app;
    QString previousName;
    QStringList logLines;
    QObject observer;
    std::map<QString, QVariantList> posted;   // node-based: references stay valid
};
