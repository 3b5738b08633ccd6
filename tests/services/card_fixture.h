#pragma once
// Fixture of the card tests: fresh documents and virtual time, the simulated bracelet and
// top-up service in-process on ephemeral loopback ports, the card kit and the wallet pointed
// at them, and a shown window for the wallet's screen. ledgers() reads the three ledgers: the
// card's purse, the service's orders and the payments taken.
#include "support/TestEnvironment.h"

#include "platform/BluetoothDiscovery.h"
#include "platform/CardBraceletLink.h"
#include "platform/JsonHttpClient.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIRecorder.h"
#include "platform/ui/WalletPayment.h"
#include "protocol/CardSettings.h"
#include "services/card/ECardLoadFlow.h"
#include "services/card/ECardLoadJournal.h"
#include "services/card/TopUpClient.h"
#include "shell/AppDelegate.h"
#include "sim/lib/BraceletService.h"
#include "sim/lib/CardKeys.h"
#include "sim/lib/TopUpService.h"

#include <QThreadPool>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class CardTest : public ::testing::Test {
protected:
    void SetUp() override {
        env = std::make_unique<TestEnvironment>();
        Log::setCaptureHook([this](const QString& line) { logLines.append(line); });
        UIRecorder::clear();
        auto loaded = CardSettings::loadDefault();
        ASSERT_TRUE(loaded.has_value());
        settings = *loaded;
        const auto keys = CardKeys::loadDefault();   // the simulator's own
        ASSERT_TRUE(keys.has_value());
        bracelets = std::make_unique<BraceletService>(keys->purseLoadKey, keys->purseTacKey, settings.cardPin);
        topUp = std::make_unique<TopUpService>(settings.topUpSecret, keys->purseLoadKey, keys->purseTacKey);
        ASSERT_NE(bracelets->listen(0), 0);
        ASSERT_NE(topUp->listen(0), 0);
        CardBraceletLink::setServiceAddress(QStringLiteral("127.0.0.1:%1").arg(bracelets->port()));
        WalletPayment::setServiceAddress(QStringLiteral("127.0.0.1:%1").arg(topUp->port()));
        CardSettings::setTopUpAddressOverride(QStringLiteral("127.0.0.1:%1").arg(topUp->port()));
        BluetoothDiscovery::clear();
        window = std::make_unique<QWidget>();
        window->resize(375, 667);
        window->show();
        startBalance = card()->balanceCents();
        sentAtStart = JsonHttpClient::sentCount();
        linkSentAtStart = CardBraceletLink::sentCount();
    }

    void TearDown() override {
        ProgressHUD::dismiss();
        for (UIAlertView* a : UIAlertView::visibleAlerts()) delete a;
        window.reset();
        // Card commands still running on worker threads are answered by the services on this
        // thread: keep the loop going until they are done, before the services go.
        TestEnvironment::spinUntil([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; });
        QCoreApplication::processEvents();
        topUp.reset();
        bracelets.reset();
        CardBraceletLink::setServiceAddress({});
        WalletPayment::setServiceAddress({});
        CardSettings::setTopUpAddressOverride({});
        Log::setCaptureHook({});
        env.reset();
    }

    [[nodiscard]] PurseCard* card() const { return bracelets->demoCard(); }
    [[nodiscard]] QString deviceUuid() const { return bracelets->devices().front().uuid; }

    // A flow with the card read, as the top-up screen has it once connected.
    std::unique_ptr<ECardLoadFlow> connectedFlow() {
        auto config = TopUpClient::defaultConfig();
        EXPECT_TRUE(config.has_value());
        auto flow = std::make_unique<ECardLoadFlow>(*config);
        flow->paymentWindow = window.get();
        QObject::connect(flow.get(), &ECardLoadFlow::finished, flow.get(),
                         [this](ECardLoadFlow::Outcome o, const QString& m) { outcomes.append({o, m}); });
        bool read = false;
        bool answered = false;
        // The flow reads the card again after each load: this listener, writing to locals, goes first.
        const QMetaObject::Connection listener = QObject::connect(flow.get(), &ECardLoadFlow::cardRead, flow.get(), [&](bool ok) {
            read = ok;
            answered = true;
        });
        flow->setService(std::make_shared<SEService>(deviceUuid()));
        flow->openSessionAndChannel();
        EXPECT_TRUE(TestEnvironment::spinUntil([&] { return answered; }));
        QObject::disconnect(listener);
        EXPECT_TRUE(read);
        EXPECT_TRUE(TestEnvironment::spinUntil([&] { return !flow->busy(); }));   // settling
        return flow;
    }

    // The wallet's screen, once shown.
    static UIAlertView* shownWallet() {
        for (UIAlertView* a : UIAlertView::visibleAlerts())
            if (a->title() == QString::fromUtf8(WalletPayment::kTitle)) return a;
        return nullptr;
    }
    // The wallet's screen once shown (null if the flow ended first).
    static UIAlertView* walletScreen(const ECardLoadFlow* flow = nullptr) {
        TestEnvironment::spinUntil([&] { return shownWallet() || (flow && !flow->busy()); });
        return shownWallet();
    }
    static void pay(bool confirm = true) {
        UIAlertView* alert = walletScreen();
        ASSERT_NE(alert, nullptr);
        alert->clickButtonAtIndex(confirm ? 1 : 0);
    }
    // Quiet: every request sent has reached its service and each one still waiting is held
    // there on purpose (a fault, or a late answer on the virtual clock); no card job is between
    // two commands. Then only virtual time can move things on. Real time plays no part, so a
    // slow machine never lets a virtual time-out overtake an answer under way.
    [[nodiscard]] bool quiet() const {
        const int sent = JsonHttpClient::sentCount() - sentAtStart + CardBraceletLink::sentCount() - linkSentAtStart;
        const int received = topUp->receivedCount() + bracelets->receivedCount();
        const int waiting = JsonHttpClient::inFlightCount() + CardBraceletLink::inFlightCount();
        return sent == received && waiting == topUp->heldCount() + bracelets->heldCount() &&
               QThreadPool::globalInstance()->activeThreadCount() == CardBraceletLink::inFlightCount();
    }
    // Runs until quiet, or until `done` holds; then takes what was already posted and checks again.
    bool settle(const std::function<bool()>& done = [] { return false; }) const {
        for (;;) {
            if (!TestEnvironment::spinUntil([&] { return done() || quiet(); }, 30000)) return false;
            if (done()) return true;
            QCoreApplication::processEvents();
            RunLoop::processEvents();
            if (done() || quiet()) return true;
        }
    }
    // Runs until the flow is idle; virtual time moves in steps of `step` seconds (time-outs),
    // each once everything under way has come to rest.
    bool idle(ECardLoadFlow& flow, double step = 0) const {
        for (int i = 0; i < 10; ++i) {
            if (!settle([&] { return !flow.busy(); })) return false;
            if (!flow.busy()) return true;
            if (step <= 0) return TestEnvironment::spinUntil([&] { return !flow.busy(); }, 30000);
            RunLoop::advance(step);
        }
        return !flow.busy();
    }
    // A whole load: order, wallet confirmation, card, settlement.
    void topUpOnce(ECardLoadFlow& flow, int64_t cents, bool confirm = true, double step = 0) {
        ASSERT_TRUE(flow.startOrder(cents, QStringLiteral("13800138000")));
        if (UIAlertView* wallet = walletScreen(&flow)) wallet->clickButtonAtIndex(confirm ? 1 : 0);
        idle(flow, step);
    }

    struct Ledgers {
        int64_t purseGain = 0;        // card balance now minus at the start
        int loads = 0;                // loads the card executed
        int confirmed = 0;
        int revoked = 0;
        int loadable = 0;             // paid, neither confirmed nor revoked
        int64_t paidNotRefunded = 0;  // cents
        int64_t confirmedCents = 0;
        int payments = 0;
    };
    [[nodiscard]] Ledgers ledgers() const {
        Ledgers l;
        l.purseGain = card()->balanceCents() - startBalance;
        l.loads = card()->loadsCount();
        for (const auto& o : topUp->orders()) {
            if (o.state == TopUpService::State::Confirmed) {
                ++l.confirmed;
                l.confirmedCents += o.costCents;
            }
            if (o.state == TopUpService::State::Revoked) ++l.revoked;
            if (o.state == TopUpService::State::Paid || o.state == TopUpService::State::MacIssued) ++l.loadable;
        }
        for (const auto& p : topUp->payments()) {
            ++l.payments;
            if (!p.refunded) l.paidNotRefunded += p.cents;
        }
        return l;
    }
    // The rule: every paid order is loaded once and confirmed, or not loaded and revoked or
    // still loadable; never both, never twice.
    void expectLedgersAgree() const {
        const Ledgers l = ledgers();
        EXPECT_EQ(l.loads, l.confirmed) << "a load without its confirmation, or a confirmation without a load";
        EXPECT_EQ(l.purseGain, l.confirmedCents) << "the purse gained other than the confirmed orders";
        EXPECT_EQ(l.payments, l.confirmed + l.revoked + l.loadable);
        int64_t loadableCents = 0;
        for (const auto& o : topUp->orders())
            if (o.state == TopUpService::State::Paid || o.state == TopUpService::State::MacIssued) loadableCents += o.costCents;
        EXPECT_EQ(l.paidNotRefunded, l.confirmedCents + loadableCents) << "a revoked order kept its money, or a refund was loaded";
    }

    std::unique_ptr<TestEnvironment> env;
    CardSettings settings;
    std::unique_ptr<BraceletService> bracelets;
    std::unique_ptr<TopUpService> topUp;
    std::unique_ptr<QWidget> window;
    int64_t startBalance = 0;
    int sentAtStart = 0;
    int linkSentAtStart = 0;
    QStringList logLines;
    QList<QPair<ECardLoadFlow::Outcome, QString>> outcomes;
};
