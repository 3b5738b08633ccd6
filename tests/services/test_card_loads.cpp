// Loading the bracelet card against the simulated card and top-up service, one fault per case,
// each ending with the three ledgers (card purse, service orders, payments taken) compared.
#include "services/card_fixture.h"

#include "protocol/PurseCommands.h"

namespace {

using Outcome = ECardLoadFlow::Outcome;

TEST_F(CardTest, EachAmountIsLoadedOnceAndConfirmed) {
    auto flow = connectedFlow();
    ASSERT_EQ(flow->cardInfo()->balance, "2550");
    int64_t expected = 2550;
    for (const int64_t cents : {1000, 3000, 5000, 10000}) {
        topUpOnce(*flow, cents);
        expected += cents;
        ASSERT_FALSE(outcomes.isEmpty());
        EXPECT_EQ(outcomes.last().first, Outcome::Loaded) << logLines.join('\n').toStdString();
        EXPECT_EQ(outcomes.last().second, "充值成功!");
        EXPECT_TRUE(TestEnvironment::spinUntil([&] { return flow->cardInfo() && flow->cardInfo()->balanceCents() == expected; }));
    }
    EXPECT_EQ(card()->balanceCents(), 2550 + 19000);
    EXPECT_TRUE(ECardLoadJournal::entries().isEmpty());
    const Ledgers l = ledgers();
    EXPECT_EQ(l.confirmed, 4);
    EXPECT_EQ(l.payments, 4);
    expectLedgersAgree();
}

TEST_F(CardTest, ALostConfirmationIsSentAgainWhileTheScreenStaysOpen) {
    auto flow = connectedFlow();
    TopUpService::Fault lost;
    lost.answerLost = true;
    lost.times = 2;   // the confirmation after the load and the one on the card read after it
    topUp->setFault(QStringLiteral("03"), lost);
    topUpOnce(*flow, 3000, true, 16);
    EXPECT_EQ(card()->balanceCents(), 2550 + 3000);
    // Nobody taps anything and the card is not read again: only time passes.
    for (int i = 0; i < 8 && !ECardLoadJournal::entries().isEmpty(); ++i) {
        RunLoop::advance(16);
        ASSERT_TRUE(settle());
    }
    EXPECT_TRUE(ECardLoadJournal::entries().isEmpty());
    EXPECT_EQ(ledgers().confirmed, 1);
    EXPECT_EQ(card()->loadsCount(), 1);
    expectLedgersAgree();
}

}  // namespace

namespace {

// One fault per case, then the application closed and opened again, "未到账补充" tapped until
// nothing is left, and the ledgers compared.
struct FaultCase {
    const char* name;
    std::function<void(TopUpService&, BraceletService&)> inject;
    bool payConfirmed;
    int confirmed;
    int revoked;
    int loadable;
    // The bracelet drops while the paid order's initialisation waits behind a card read.
    bool dropWithQueuedJob = false;
    // The bracelet drops while the MAC2 is awaited.
    bool dropWhileMac2 = false;
    // What the person is told once the load ends (unchecked when null).
    const char* says = nullptr;
};

const char kOwed[] = "支付成功，充值尚未到账，请连接手环后点“未到账补充”";

class CardFaultTable : public CardTest, public ::testing::WithParamInterface<FaultCase> {};

TopUpService::Fault serverFault(bool refuse, bool answerLost, double lateSeconds = 0) {
    TopUpService::Fault f;
    f.refuse = refuse;
    f.answerLost = answerLost;
    f.lateSeconds = lateSeconds;
    return f;
}
BraceletService::Fault cardFault(const char* prefix, bool disconnectAfter, const char* refuseWith = "") {
    BraceletService::Fault f;
    f.commandPrefix = QLatin1String(prefix);
    f.disconnectAfter = disconnectAfter;
    f.refuseWith = QLatin1String(refuseWith);
    return f;
}

TEST_P(CardFaultTable, EveryPaidOrderIsLoadedOnceOrNotAtAll) {
    const FaultCase& c = GetParam();
    auto flow = connectedFlow();
    c.inject(*topUp, *bracelets);
    if (c.dropWithQueuedJob) {
        ASSERT_TRUE(flow->startOrder(5000, QStringLiteral("13800138000")));
        UIAlertView* wallet = walletScreen(flow.get());
        ASSERT_NE(wallet, nullptr);
        flow->reloadCardInfo();   // held by the card: the initialisation queues behind it
        wallet->clickButtonAtIndex(1);
        ASSERT_TRUE(TestEnvironment::spinUntil([] { return !ECardLoadJournal::entries().isEmpty(); }));
        flow->clearCard();
        EXPECT_TRUE(idle(*flow, 16)) << "a queued card job kept the flow busy";
    } else if (c.dropWhileMac2) {
        ASSERT_TRUE(flow->startOrder(5000, QStringLiteral("13800138000")));
        UIAlertView* wallet = walletScreen(flow.get());
        ASSERT_NE(wallet, nullptr);
        wallet->clickButtonAtIndex(1);
        ASSERT_TRUE(TestEnvironment::spinUntil([] {
            const auto entries = ECardLoadJournal::entries();
            return !entries.isEmpty() && entries.first().step == ECardLoadEntry::Step::Initialized;
        }));
        ASSERT_TRUE(settle());   // the MAC2 request held at the service
        flow->clearCard();
        EXPECT_TRUE(idle(*flow, 16));
    } else {
        topUpOnce(*flow, 5000, c.payConfirmed, 16);
    }
    ASSERT_FALSE(flow->busy());
    if (c.says) {
        ASSERT_FALSE(outcomes.isEmpty());
        EXPECT_EQ(outcomes.last().second, QString::fromUtf8(c.says));
    }
    if (c.says == kOwed) {
        // Owed: kept as paid, where "未到账补充" loads it from.
        EXPECT_EQ(outcomes.last().first, Outcome::Pending);
        const auto entries = ECardLoadJournal::entries();
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries.first().step, ECardLoadEntry::Step::Paid);
    }
    // Before anything is mended nothing is loaded twice, and no load comes from nowhere.
    EXPECT_LE(ledgers().loads, ledgers().payments);
    EXPECT_LE(ledgers().purseGain, ledgers().paidNotRefunded);

    // Closed and opened again: the journal is settled on the card read.
    topUp->clearFaults();
    bracelets->clearFaults();
    flow.reset();
    flow = connectedFlow();
    for (int tap = 0; tap < 3; ++tap) {
        outcomes.clear();
        ASSERT_TRUE(flow->rechargeAgain(QStringLiteral("13800138000")));
        ASSERT_TRUE(idle(*flow, 16));
        ASSERT_FALSE(outcomes.isEmpty());
        if (outcomes.last().first == Outcome::Nothing) break;
    }
    const Ledgers l = ledgers();
    EXPECT_EQ(l.confirmed, c.confirmed);
    EXPECT_EQ(l.revoked, c.revoked);
    EXPECT_EQ(l.loadable, c.loadable);
    EXPECT_TRUE(ECardLoadJournal::entries().isEmpty());
    expectLedgersAgree();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CardFaultTable,
    ::testing::Values(
        FaultCase{"none", [](TopUpService&, BraceletService&) {}, true, 1, 0, 0},
        FaultCase{"paymentCancelled", [](TopUpService&, BraceletService&) {}, false, 0, 0, 0},
        FaultCase{"callbackLost", [](TopUpService& server, BraceletService& bracelet) { server.setFault("pay", serverFault(false, true)); }, true, 1, 0, 0},
        FaultCase{"orderRefused", [](TopUpService& server, BraceletService& bracelet) { server.setFault("order", serverFault(true, false)); }, true, 0, 0, 0},
        FaultCase{"mac2Lost", [](TopUpService& server, BraceletService& bracelet) { server.setFault("01", serverFault(false, true)); }, true, 1, 0, 0, false, false, kOwed},
        FaultCase{"mac2Late", [](TopUpService& server, BraceletService& bracelet) { server.setFault("01", serverFault(false, false, 20)); }, true, 1, 0, 0, false, false, kOwed},
        FaultCase{"cardGoneWhileWaitingForMac2", [](TopUpService& server, BraceletService&) { server.setFault("01", serverFault(false, false, 5)); }, true, 1, 0, 0, false, true, kOwed},
        FaultCase{"mac2Refused", [](TopUpService& server, BraceletService& bracelet) { server.setFault("01", serverFault(true, false)); }, true, 1, 0, 0, false, false, "充值失败!"},
        FaultCase{"creditRefused", [](TopUpService& server, BraceletService& bracelet) { bracelet.addFault(cardFault("8052", false, "9302")); }, true, 0, 1, 0},
        FaultCase{"creditAnswerLost", [](TopUpService& server, BraceletService& bracelet) { bracelet.addFault(cardFault("8052", true)); }, true, 1, 0, 0},
        FaultCase{"confirmationLost", [](TopUpService& server, BraceletService& bracelet) { server.setFault("03", serverFault(false, true)); }, true, 1, 0, 0},
        FaultCase{"revocationLost",
                  [](TopUpService& server, BraceletService& bracelet) {
                      bracelet.addFault(cardFault("8052", false, "9302"));
                      server.setFault("02", serverFault(false, true));
                  },
                  true, 0, 1, 0},
        FaultCase{"creditWrittenAnsweredNot9000",
                  [](TopUpService& server, BraceletService& bracelet) {
                      BraceletService::Fault f = cardFault("8052", false);
                      f.statusAfter = QStringLiteral("6581");
                      bracelet.addFault(f);
                  },
                  true, 1, 0, 0},
        FaultCase{"disconnectWithQueuedJob",
                  [](TopUpService& server, BraceletService& bracelet) {
                      BraceletService::Fault slowBalance;
                      slowBalance.commandPrefix = QStringLiteral("805C");
                      slowBalance.latencySeconds = 5;
                      bracelet.addFault(slowBalance);
                  },
                  true, 1, 0, 0, true, false, kOwed}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace
