#pragma once
// Fixture of the live-arrival screen tests: fresh documents directory and virtual time, the
// simulated bus server with its moving demo vehicles on an ephemeral loopback port, an
// application object (not launched) aimed at it with Hangzhou as the current city, a shown
// window, a silent reminder player counting its plays, and a stand-in map screen in the
// screen factory. Screens are pushed above a plain root screen.
#include "support/TestEnvironment.h"

#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/ui/AudioPlayer.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIRecorder.h"
#include "platform/ui/UIWindow.h"
#include "protocol/ProtocolSettings.h"
#include "shell/AppDelegate.h"
#include "shell/BaseUIViewController.h"
#include "shell/ScreenFactory.h"
#include "sim/lib/BusServer.h"
#include "sim/lib/RealtimeHandlers.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <memory>

// A plain screen: the root under the screens tested, and the stand-in map screen.
class StandInScreen : public BaseUIViewController {
public:
    explicit StandInScreen(const QString& name) {
        setObjectName(name);
        setTitle(name);
    }
};

inline BusServer::Fault statusFault(int status) {
    BusServer::Fault f;
    f.status = status;
    return f;
}
inline BusServer::Fault silentFault() {
    BusServer::Fault f;
    f.noAnswer = true;
    return f;
}
inline BusServer::Fault truncatedFault(int bytes) {
    BusServer::Fault f;
    f.truncateBy = bytes;
    return f;
}

class LiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        env = std::make_unique<TestEnvironment>();
        Log::setCaptureHook([this](const QString& line) { logLines.append(line); });
        UIRecorder::clear();
        AudioPlayer::setSilent(true);
        QString error;
        auto settings = ProtocolSettings::load(ProtocolSettings::defaultPath(), &error);
        ASSERT_TRUE(settings.has_value()) << error.toStdString();
        bus = std::make_unique<BusServer>(settings->signText);
        ASSERT_TRUE(RealtimeHandlers::registerRealtimeHandlers(*bus));
        ASSERT_NE(bus->listen(0), 0);

        app = std::make_unique<AppDelegate>();
        app->setProtocolSettings(*settings);
        app->window = new UIWindow();
        app->audioPlayer = new AudioPlayer(QString(), app.get());
        app->currentCity = QVariantMap{{"citycode", "0571"},
                                       {"cityname", QStringLiteral("杭州")},
                                       {"trovuserverhostname", "127.0.0.1"},
                                       {"serverport", QString::number(bus->port())},
                                       {"serverdir", "TrovuHZ"}};
        app->rate = 10;
        app->notify = 0;
        ScreenFactory::registerScreen("RealtimeMapViewController", [this] {
            auto* map = new StandInScreen("map");
            maps.append(map);
            return map;
        });
    }

    void TearDown() override {
        ProgressHUD::dismiss();
        app.reset();
        driver().settle();
        ScreenFactory::clear();
        bus.reset();
        Log::setCaptureHook({});
        env.reset();
    }

    // The window shows a navigation controller with a plain root and screen pushed on it.
    UINavigationController* show(UIViewController* screen) {
        nav = new UINavigationController(new StandInScreen("root"));
        app->window->setRootViewController(nav);
        app->window->makeKeyAndVisible();
        driver().settle();
        nav->pushViewController(screen, false);
        driver().settle();
        return nav;
    }
    ScreenDriver driver() { return ScreenDriver(app ? static_cast<QWidget*>(app->window) : nullptr); }

    // Runs the loop until no request of the screen is out (the simulator answers on real sockets).
    // The screen may close itself while the loop runs, so it is watched through a QPointer.
    template <class Screen> bool settle(Screen* screen) {
        const QPointer<Screen> watched(screen);
        const bool done = TestEnvironment::spinUntil([&] { return !watched || !watched->isRequestInFlight(); });
        driver().settle();
        return done;
    }
    // Moves virtual time on and lets the requests it started finish.
    template <class Screen> void advance(Screen* screen, double seconds) {
        RunLoop::advance(seconds);
        settle(screen);
    }

    [[nodiscard]] int requests(int32_t command) const {
        int n = 0;
        for (const auto& r : bus->requests()) n += r.cmdType == command;
        return n;
    }
    QVariantList& observe(const QString& name) {
        NotificationCenter::defaultCenter().addObserver(&observer, name,
                                                        [this, name](const Notification& n) { posted[name].append(n.object); });
        return posted[name];
    }
    [[nodiscard]] static QString lastToast() { return UIRecorder::last(QStringLiteral("toast")).text; }
    [[nodiscard]] static QStringList toasts() { return UIRecorder::texts(QStringLiteral("toast")); }

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<BusServer> bus;
    std::unique_ptr<AppDelegate> app;
    QPointer<UINavigationController> nav;
    QList<QPointer<StandInScreen>> maps;
    QStringList logLines;
    QObject observer;
    std::map<QString, QVariantList> posted;
};
