#pragma once
// The application started through AppWiring against the in-process simulator with its user
// centre and data-traffic answers, settled on Xiamen with the More tab selected.
#include "support/FingerTap.h"
#include "support/LaunchFixture.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/MFMessageComposeViewController.h"
#include "platform/ui/UITableView.h"
#include "services/account/AccountScreens.h"
#include "shell/LocalFiles.h"
#include "shell/ServiceSettings.h"
#include "sim/lib/DataflowHandlers.h"
#include "sim/lib/UserCenterService.h"

class AccountFixture : public LaunchFixture {
protected:
    void SetUp() override {
        LaunchFixture::SetUp();
        DataflowHandlers::registerDataflowHandlers(*bus);
        userCenter = std::make_unique<UserCenterService>();
        userCenter->setCodeSink([](const QString&, const QString&, const QString&) {});
        ASSERT_NE(userCenter->listen(0), 0);
        AccountScreens::registerScreens();
        MFMessageComposeViewController::resetRecord();
    }
    void TearDown() override {
        LaunchFixture::TearDown();
        userCenter.reset();
        MFMessageComposeViewController::resetRecord();
        ServiceSettings::setUserCenterAddress(QUrl(QStringLiteral("http://") + ServiceSettings::kDefaultUserCenter));
        ServiceSettings::setCarrierServiceNumber(ServiceSettings::kDefaultCarrierNumber);
    }

    [[nodiscard]] AppOptions accountOptions() const {
        AppOptions o = options();
        o.userCenter = QStringLiteral("127.0.0.1:%1").arg(userCenter->port());
        o.noLaunchWait = true;
        return o;
    }

    // Starts (or restarts) the application and opens the More tab of Xiamen.
    void startOnMore() { startOnMore(accountOptions()); }
    void startOnMore(const AppOptions& o) {
        start(o);
        const bool settled =
            waitFor([this] { return splash() && (splash()->isShowingCityChoice() || splash()->isShowingMain()); });
        if (settled && splash()->isShowingCityChoice()) {
            ASSERT_TRUE(chooseCity(QStringLiteral("厦门")));
        }
        ASSERT_TRUE(waitForMain());
        splash()->main->setSelectedIndex(3);
        settle();
    }

    // The More tab, the pointer moved onto the window (delivered as made, so that the stamps of
    // later input tell when it was made).
    void startWithPointer() {
        startOnMore();
        finger::send(window(), QEvent::MouseMove, QPoint(5, 300), now());
    }
    [[nodiscard]] QWidget* window() const { return wiring->window(); }
    [[nodiscard]] static qint64 now() { return Clock::monotonicMSecs(); }

    [[nodiscard]] UIViewController* top() const { return driver->topScreen(); }
    [[nodiscard]] QString topName() const { return top() ? QString::fromLatin1(top()->metaObject()->className()) : QString(); }

    // Waits until a toast with that text was shown.
    bool waitForToast(const QString& text) {
        return waitFor([&] { return UIRecorder::texts(QStringLiteral("toast")).contains(text); });
    }

    std::unique_ptr<UserCenterService> userCenter;
};
