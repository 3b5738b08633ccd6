#pragma once
// Fixture of the launch and city-change tests: a fresh documents directory and virtual time,
// the simulated operator's bus server and city-list host on ephemeral loopback ports, the platform
// stand-ins reset, and the application started through AppWiring as main() starts it.
// Links trovu_shell and trovu_sim.
#include "support/TestEnvironment.h"

#include "platform/Analytics.h"
#include "platform/BundleInfo.h"
#include "platform/CrashReporter.h"
#include "platform/LocationSource.h"
#include "platform/Log.h"
#include "platform/MapSearch.h"
#include "platform/PushService.h"
#include "platform/RunLoop.h"
#include "platform/ShareService.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITabBarController.h"
#include "platform/ui/UIRecorder.h"
#include "platform/ui/UIWindow.h"
#include "protocol/CommandTypes.h"
#include "protocol/DataInputStream.h"
#include "protocol/ProtocolSettings.h"
#include "protocol/RequestContext.h"
#include "shell/AppDelegate.h"
#include "shell/AppWiring.h"
#include "shell/CityList.h"
#include "shell/CitySelectorViewController.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"
#include "shell/SplashViewController.h"
#include "sim/lib/BusServer.h"
#include "sim/lib/CityListService.h"
#include "sim/lib/Operator.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class LaunchFixture : public ::testing::Test {
protected:
    void SetUp() override {
        env = std::make_unique<TestEnvironment>();
        UIRecorder::clear();
        Log::setCaptureHook([this](const QString& line) { logLines.append(line); });
        QString error;
        const auto loaded = ProtocolSettings::load(ProtocolSettings::defaultPath(), &error);
        ASSERT_TRUE(loaded.has_value()) << error.toStdString();
        // The simulated operator as trovu-sim assembles it, with the parts a launch talks to.
        sim::Operator::Options parts;
        parts.signText = loaded->signText;
        parts.parts = sim::Operator::Bus | sim::Operator::CityList;
        simulated = sim::Operator::create(parts, &error);
        ASSERT_TRUE(simulated) << error.toStdString();
        ASSERT_TRUE(simulated->listen(&error)) << error.toStdString();
        ASSERT_TRUE(simulated->warnings().isEmpty()) << simulated->warnings().join(QLatin1Char('\n')).toStdString();
        bus = simulated->bus();
        cityList = simulated->cityList();
        previousName = BundleInfo::mainBundle().displayName;
        BundleInfo::mainBundle().displayName = QStringLiteral("Trovu");
        Analytics::shared().reset();
        CrashReporter::shared().reset();
        ShareService::shared().reset();
        PushService::shared().reset();
        LocationSource::shared().clear();
        MapSearch::setServiceAddress(QUrl());
        // The tabs of the later folders, as plain screens (registerAppScreens() puts the real ones
        // in); the shell brings the More tab itself.
        for (const QLatin1String name : {ScreenName::kFavoritesTab, ScreenName::kQueryTab, ScreenName::kNearbyMapTab})
            ScreenFactory::registerScreen(name, [name] {
                auto* tab = new UIViewController();
                tab->setObjectName(name);
                return tab;
            });
    }

    void TearDown() override {
        stop();
        ProgressHUD::dismiss();
        AppDelegate::setSplashFactory({});
        ScreenFactory::clear();
        cityList = nullptr;
        bus = nullptr;
        simulated.reset();
        BundleInfo::mainBundle().displayName = previousName;
        Log::setCaptureHook({});
        env.reset();
    }

    // What main() would be given to run against the in-process simulator.
    [[nodiscard]] AppOptions options() const {
        AppOptions o;
        o.cityListHost = QStringLiteral("127.0.0.1:%1").arg(cityList->port());
        return o;
    }

    // settleNow false: nothing runs yet, not even the timers due at once.
    AppWiring& start(const AppOptions& o, bool settleNow = true) {
        wiring = std::make_unique<AppWiring>(o);
        EXPECT_TRUE(wiring->start());
        driver = std::make_unique<ScreenDriver>(wiring->window());
        if (settleNow) settle();
        return *wiring;
    }
    AppWiring& start() { return start(options()); }

    // Ends the run as the program's end would: every screen goes.
    void stop() {
        driver.reset();
        wiring.reset();
        RunLoop::processEvents();
    }

    // Runs posted events and due virtual timers (no virtual time passes).
    static void settle() {
        RunLoop::advance(0);
        RunLoop::processEvents();
    }

    // Processes events (real sockets) and due virtual timers until the predicate holds.
    // A bound on real time for work done over loopback; virtual time does not move.
    static bool waitFor(const std::function<bool()>& predicate, int realTimeoutMs = 5000) {
        QDeadlineTimer deadline(realTimeoutMs);
        while (!predicate()) {
            if (deadline.hasExpired()) return predicate();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            settle();
        }
        return true;
    }

    [[nodiscard]] AppDelegate& app() const { return *wiring->app(); }
    [[nodiscard]] SplashViewController* splash() const { return wiring ? wiring->splash() : nullptr; }
    [[nodiscard]] UINavigationController* rootStack() const {
        return splash() ? splash()->navigationController() : nullptr;
    }

    // Tab bars on the window's root stack.
    [[nodiscard]] int tabBarCount() const {
        int n = 0;
        if (UINavigationController* nav = rootStack())
            for (UIViewController* vc : nav->viewControllers())
                if (qobject_cast<UITabBarController*>(vc)) ++n;
        return n;
    }

    bool waitForCityChoice() { return waitFor([this] { return splash() && splash()->isShowingCityChoice(); }); }
    bool waitForMain() { return waitFor([this] { return splash() && splash()->isShowingMain(); }); }

    [[nodiscard]] CitySelectorViewController* cityChoice() const {
        return rootStack() ? qobject_cast<CitySelectorViewController*>(rootStack()->topViewController()) : nullptr;
    }

    // Taps the row of the city choice (the one on the root stack when null) showing the name.
    bool chooseCity(const QString& name, CitySelectorViewController* chooser = nullptr) {
        if (!chooser) chooser = cityChoice();
        if (!chooser) return false;
        for (int row = 0; row < chooser->citys.size(); ++row)
            if (chooser->citys.at(row).toMap().value(QStringLiteral("cityname")).toString() == name)
                return driver->tapRow(IndexPath{0, row}, chooser->citysTable);
        return false;
    }

    // Visit types of the visit reports the simulated bus server accepted.
    [[nodiscard]] QList<int> visitTypes() const {
        QList<int> types;
        for (const BusServer::Request& r : bus->requests())
            if (r.cmdType == CommandType::kVisit) types << DataInputStream(r.payload).readInt();
        return types;
    }

    [[nodiscard]] bool logged(const QString& text) const {
        for (const QString& l : logLines)
            if (l.contains(text)) return true;
        return false;
    }

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<sim::Operator> simulated;
    BusServer* bus = nullptr;
    CityListService* cityList = nullptr;
    std::unique_ptr<AppWiring> wiring;
    std::unique_ptr<ScreenDriver> driver;
    QString previousName;
    QStringList logLines;
};
