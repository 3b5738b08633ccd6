/*
 * Gives each shell test a fresh environment with a simulated bus server and city-list host, then
 * lets the test build or launch an application object aimed at them. SetUp builds the bus before
 * the city-list host, because the host is made with the bus port. TearDown releases the
 * application, then the host, then the bus, in the reverse of that order. The city-result observer
 * and the log capture hook both fill lists the fixture owns, which tests read afterwards.
 */
#pragma once
// Shared fixture of the shell tests: fresh documents directory and virtual time, the
// simulated bus server (with the version handlers) and city-list host on ephemeral loopback
// ports, the platform stand-ins reset, the display name "Trovu", and captured log lines.
#include "support/TestEnvironment.h"

#include "platform/Analytics.h"
#include "platform/BundleInfo.h"
#include "platform/CrashReporter.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/PushService.h"
#include "platform/ShareService.h"
#include "protocol/ProtocolSettings.h"
#include "shell/AppDelegate.h"
#include "sim/lib/BusServer.h"
#include "sim/lib/CityListService.h"
#include "sim/lib/VersionHandlers.h"

#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        env = std::make_unique<TestEnvironment>();
        Log::setCaptureHook([this](const QString& line) { logLines.append(line); });
        QString error;
        auto loaded = ProtocolSettings::load(ProtocolSettings::defaultPath(), &error);
        ASSERT_TRUE(loaded.has_value()) << error.toStdString();
        settings = *loaded;
        // The bus server takes the signing text of the loaded settings, so a failed load ends
        // SetUp before this line.
        bus = std::make_unique<BusServer>(settings.signText);
        ASSERT_TRUE(VersionHandlers::registerVersionHandlers(*bus));
        // listen(0) asks for an ephemeral port; a zero result counts as failure.
        ASSERT_NE(bus->listen(0), 0);
        // Built after the bus is listening, since it is given the bus's loopback port.
        cityList = std::make_unique<CityListService>(QStringLiteral("127.0.0.1"), bus->port());
        ASSERT_NE(cityList->listen(0), 0);
        // Saved here and put back in TearDown because tests change the display name.
        previousName = BundleInfo::mainBundle().displayName;
        BundleInfo::mainBundle().displayName = QStringLiteral("Trovu");
        Analytics::shared().reset();
        CrashReporter::shared().reset();
        ShareService::shared().reset();
        PushService::shared().reset();
    }

    void TearDown() override {
        app.reset();
        cityList.reset();
        bus.reset();
        BundleInfo::mainBundle().displayName = previousName;
        Log::setCaptureHook({});
        env.reset();
    }

    // A new application object aimed at the in-process simulator (not launched).
    AppDelegate& makeApp() {
        // The new object is built before any earlier one in app is destroyed, so tests that launch
        // twice reset app in between.
        app = std::make_unique<AppDelegate>();
        app->cityListHost = QStringLiteral("127.0.0.1:%1").arg(cityList->port());
        app->setProtocolSettings(settings);
        return *app;
    }

    AppDelegate& launch(const QVariantMap& options = {}) {
        makeApp().didFinishLaunchingWithOptions(options);
        return *app;
    }

    // Results of "reloadCityResult" posted so far.
    void observeCityResult() {
        NotificationCenter::defaultCenter().addObserver(&observer, QStringLiteral("reloadCityResult"),
                                                        [this](const Notification& n) { cityResults.append(n.object.toString()); });
    }
    // Spins until at least count results are in; returns what spinUntil returns.
    bool waitForCityResult(qsizetype count = 1) {
        return TestEnvironment::spinUntil([&] { return cityResults.size() >= count; });
    }

    // Matches a substring of any captured line, so a test can look for part of a message.
    [[nodiscard]] bool logged(const QString& text) const {
        for (const QString& l : logLines)
            if (l.contains(text)) return true;
        return false;
    }

    // Made first in SetUp and destroyed last in TearDown, so the fresh directory and virtual time
    // span the whole test.
    std::unique_ptr<TestEnvironment> env;
    ProtocolSettings settings;
    std::unique_ptr<BusServer> bus;
    std::unique_ptr<CityListService> cityList;
    std::unique_ptr<AppDelegate> app;
    QString previousName;
    QStringList logLines;
    QObject observer;
    QStringList cityResults;
};
