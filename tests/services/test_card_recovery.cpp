// The bracelet load when the application is closed between two steps, tapped twice, has two
// unfinished orders, or meets a service that refuses replayed, stale or wrongly signed
// queries; the PIN tried once; "未到账补充" never loading what reached the card.
#include "services/card_fixture.h"

#include "platform/DocumentStore.h"
#include "platform/JsonHttpClient.h"

#include <QJsonDocument>
#include <QUrlQuery>

namespace {

using Outcome = ECardLoadFlow::Outcome;
// The signed-in number is shared by every order, every "未到账补充" tap and every signed query in this
// file.
const QString kMobile = QStringLiteral("13800138000");

// Exactly one of noAnswer and answerLost is set: held(false) leaves the request unanswered, and
// held(true) marks its answer as lost.
TopUpService::Fault held(bool answerLost) {
    TopUpService::Fault f;
    f.noAnswer = !answerLost;
    f.answerLost = answerLost;
    return f;
}

class CardRecoveryTest : public CardTest {
protected:
    // Closed and opened again, then "未到账补充" until nothing is left.
    void reopenAndLoadUnfinished(std::unique_ptr<ECardLoadFlow>& flow) {
        // Faults are cleared first, so the reopened flow and its retries run against a service and
        // bracelet that behave normally.
        topUp->clearFaults();
        bracelets->clearFaults();
        // Destroying the flow stands for closing the application while a step is still
        // outstanding.
        flow.reset();
        RunLoop::advance(10);   // an answer the card was still giving arrives at the closed flow
        // The wait lets the pool finish any work the closed flow started before a new flow
        // connects, so that work cannot interleave with the recovery.
        TestEnvironment::spinUntil([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; });
        flow = connectedFlow();
        // There are at most four taps, and the loop stops at the first Nothing outcome. Each tap
        // must be accepted and go idle. After the loop the journal must be empty and the ledgers
        // must agree.
        for (int tap = 0; tap < 4; ++tap) {
            outcomes.clear();
            ASSERT_TRUE(flow->rechargeAgain(kMobile));
            ASSERT_TRUE(idle(*flow, 16));
            ASSERT_FALSE(outcomes.isEmpty());
            if (outcomes.last().first == Outcome::Nothing) break;
        }
        EXPECT_TRUE(ECardLoadJournal::entries().isEmpty());
        expectLedgersAgree();
    }
};

// tapPay says whether the wallet screen's pay button is tapped before closing. confirmed and
// revoked are the ledger counts expected once the reopened flow has loaded everything it can.
struct CloseCase {
    const char* name;
    std::function<void(TopUpService&, BraceletService&)> inject;
    bool tapPay;
    int confirmed;
    int revoked;
};

class CardCloseBetweenSteps : public CardRecoveryTest, public ::testing::WithParamInterface<CloseCase> {};

// The order is started and, if tapPay is set, paid. settle() lets the step reach the services. The
// flow is then closed mid-step and reopened.
TEST_P(CardCloseBetweenSteps, ReopeningSettlesEveryPaidOrder) {
    const CloseCase& c = GetParam();
    auto flow = connectedFlow();
    c.inject(*topUp, *bracelets);
    ASSERT_TRUE(flow->startOrder(3000, kMobile));
    if (c.tapPay) {
        UIAlertView* wallet = walletScreen(flow.get());
        ASSERT_NE(wallet, nullptr);
        wallet->clickButtonAtIndex(1);
    }
    // Let the step in progress reach the services, then close in the middle of it.
    ASSERT_TRUE(settle());
    reopenAndLoadUnfinished(flow);
    EXPECT_EQ(ledgers().confirmed, c.confirmed);
    EXPECT_EQ(ledgers().revoked, c.revoked);
}

BraceletService::Fault slowCredit() {
    BraceletService::Fault f;
    f.commandPrefix = QStringLiteral("8052");
    f.latencySeconds = 5;   // the card has loaded; its answer has not come back yet
    return f;
}

// Closing before payment is tapped leaves nothing confirmed. The paid cases all end with one
// confirmed load after reopening. The exception is the case where the card refuses the credit,
// which ends revoked.
INSTANTIATE_TEST_SUITE_P(
    Steps, CardCloseBetweenSteps,
    ::testing::Values(
        CloseCase{"whileOrdering", [](TopUpService& s, BraceletService&) { s.setFault("order", held(false)); }, false, 0, 0},
        CloseCase{"whilePaying", [](TopUpService&, BraceletService&) {}, false, 0, 0},
        CloseCase{"afterPayingBeforeTheCallback", [](TopUpService& s, BraceletService&) { s.setFault("pay", held(true)); }, true, 1, 0},
        CloseCase{"whileAskingMac2", [](TopUpService& s, BraceletService&) { s.setFault("01", held(true)); }, true, 1, 0},
        CloseCase{"whileCrediting", [](TopUpService&, BraceletService& b) { b.addFault(slowCredit()); }, true, 1, 0},
        CloseCase{"whileConfirming", [](TopUpService& s, BraceletService&) { s.setFault("03", held(false)); }, true, 1, 0},
        CloseCase{"whileRevoking",
                  [](TopUpService& s, BraceletService& b) {
                      // The card refuses "8052" with "9302", and the service holds its "02"
                      // answer. The close therefore falls during revocation, and reopening must
                      // finish it as revoked.
                      BraceletService::Fault refuse;
                      refuse.commandPrefix = QStringLiteral("8052");
                      refuse.refuseWith = QStringLiteral("9302");
                      b.addFault(refuse);
                      s.setFault("02", held(false));
                  },
                  true, 0, 1}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

// While an order is open, a second startOrder and a rechargeAgain are both refused. Only one order
// reaches the service.
TEST_F(CardRecoveryTest, ADoubleTapMakesOneOrder) {
    auto flow = connectedFlow();
    ASSERT_TRUE(flow->startOrder(5000, kMobile));
    EXPECT_FALSE(flow->startOrder(5000, kMobile));
    EXPECT_FALSE(flow->rechargeAgain(kMobile));
    UIAlertView* wallet = walletScreen(flow.get());
    ASSERT_NE(wallet, nullptr);
    wallet->clickButtonAtIndex(1);
    ASSERT_TRUE(idle(*flow));
    EXPECT_EQ(topUp->orders().size(), 1);
    EXPECT_EQ(ledgers().confirmed, 1);
    expectLedgersAgree();
}

// Each payment's answer is lost, so both attempts report Failed but remain loadable. Reopening
// loads both: 2550 + 1000 + 3000 = 6550 cents.
TEST_F(CardRecoveryTest, TwoUnfinishedOrdersAreBothLoaded) {
    auto flow = connectedFlow();
    for (int i = 0; i < 2; ++i) {
        TopUpService::Fault lost;
        lost.answerLost = true;   // paid, but the application never hears it
        // The lost-answer fault is set anew before each of the two orders.
        topUp->setFault("pay", lost);
        topUpOnce(*flow, i == 0 ? 1000 : 3000, true, 16);
        EXPECT_EQ(outcomes.last().first, Outcome::Failed);
    }
    EXPECT_EQ(ledgers().loadable, 2);
    reopenAndLoadUnfinished(flow);
    EXPECT_EQ(ledgers().confirmed, 2);
    EXPECT_EQ(card()->balanceCents(), 2550 + 4000);
}

// The card applies the "8052" credit and then drops. The purse already shows 7550 cents, while the
// flow reports Pending.
TEST_F(CardRecoveryTest, AnOrderWhoseLoadTheCardProvesIsNotLoadedAgain) {
    auto flow = connectedFlow();
    BraceletService::Fault lost;
    lost.commandPrefix = QStringLiteral("8052");
    lost.disconnectAfter = true;
    bracelets->addFault(lost);
    topUpOnce(*flow, 5000, true, 16);
    EXPECT_EQ(outcomes.last().first, Outcome::Pending);
    EXPECT_EQ(card()->balanceCents(), 2550 + 5000);

    // Reopened while the card cannot prove anything: the owed entry stays, and "未到账补充"
    // does not load that order a second time.
    BraceletService::Fault silent;
    // Two unanswered "805A" commands keep the card from proving the load. rechargeAgain then
    // reports Nothing and keeps the journal entry instead of loading again.
    silent.commandPrefix = QStringLiteral("805A");
    silent.noAnswer = true;
    bracelets->addFault(silent);
    bracelets->addFault(silent);
    flow.reset();
    flow = connectedFlow();
    outcomes.clear();
    ASSERT_TRUE(flow->rechargeAgain(kMobile));
    ASSERT_TRUE(idle(*flow, 16));
    EXPECT_EQ(outcomes.last().first, Outcome::Nothing);
    EXPECT_EQ(card()->loadsCount(), 1);
    ASSERT_EQ(ECardLoadJournal::entries().size(), 1);

    // The journal lost as well (a reinstall): the card's proof and the service's TAC check
    // still keep the order from loading twice.
    ASSERT_TRUE(DocumentStore::instance().removeFile(QLatin1String(ECardLoadJournal::kFileName)));
    reopenAndLoadUnfinished(flow);
    EXPECT_EQ(card()->loadsCount(), 1);
    EXPECT_EQ(ledgers().confirmed, 1);
}

TEST_F(CardRecoveryTest, AWrongPinIsTriedOnceAndNothingIsLoaded) {
    auto config = TopUpClient::defaultConfig();
    ASSERT_TRUE(config.has_value());
    config->pin = QStringLiteral("999999");
    // The flow is built by hand rather than through connectedFlow, so it uses the changed PIN.
    ECardLoadFlow flow(*config);
    flow.paymentWindow = window.get();
    bool read = false;
    // read becomes true only when the card read reports success. The wait below depends on that.
    QObject::connect(&flow, &ECardLoadFlow::cardRead, &flow, [&](bool ok) { read = ok; });
    flow.setService(std::make_shared<SEService>(deviceUuid()));
    flow.openSessionAndChannel();
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return read; }));
    topUpOnce(flow, 1000);
    // A single attempt with the wrong PIN leaves two tries, and nothing is loaded.
    EXPECT_EQ(card()->pinTriesLeft(), 2);   // one try used, the card far from blocked
    EXPECT_EQ(card()->loadsCount(), 0);
    EXPECT_EQ(ledgers().loadable, 1);       // paid and still loadable
    expectLedgersAgree();
}

// Queries sent by hand: the service refuses what is not freshly and rightly signed.
class TopUpQueryTest : public CardTest {
protected:
    // The GET is sent and the event loop is spun until the stack-held receiver marks it done. On
    // failure, an empty object is returned.
    QJsonObject get(const QString& address) {
        QJsonObject reply;
        bool done = false;
        auto* request = new JsonHttpClient(QUrl(address));
        struct Receiver : QObject, JsonHttpDelegate {
            QJsonObject* out;
            bool* done;
            // The comma operator stores the reply first and then sets done, so the wait sees a
            // filled reply.
            void requestFinished(JsonHttpClient* r) override { *out = r->responseObject(), *done = true; }
            void requestFailed(JsonHttpClient*) override { *done = true; }
        } receiver;
        receiver.out = &reply;
        receiver.done = &done;
        request->setDelegate(&receiver);
        request->startAsynchronous();
        EXPECT_TRUE(TestEnvironment::spinUntil([&] { return done; }));
        return reply;
    }
    // The signature is computed over the query parsed back from the unsigned address and then
    // appended to it. Each case below builds its own address with a new call.
    [[nodiscard]] QString signedOrder(TopUpClient& client) const {
        const QString address = client.unsignedAddress(QLatin1String(TopUpProtocol::kOrderServlet),
                                                       {{"cost", "5000"}, {"phone", kMobile}, {"cardid", BraceletService::kDemoCardCode}});
        return address + client.signParam(AppDelegate::parseDictWithURL(address));
    }
};

// Only the first use of a signed query is accepted. Changing "cost" after signing, or signing with
// another secret, gives "bad signature". Moving the clock past the allowed skew gives "stale
// time". That makes one order and four refusals.
TEST_F(TopUpQueryTest, ReplayedStaleAndWronglySignedQueriesAreRefused) {
    auto config = TopUpClient::defaultConfig();
    ASSERT_TRUE(config.has_value());
    TopUpClient client(*config);

    const QString good = signedOrder(client);
    EXPECT_EQ(get(good).value("status").toString(), "1");
    const QJsonObject replay = get(good);
    EXPECT_EQ(replay.value("status").toString(), "0");
    EXPECT_EQ(replay.value("desc").toString(), "replayed query");

    QString tampered = signedOrder(client);
    tampered.replace(QStringLiteral("cost=5000"), QStringLiteral("cost=50"));
    EXPECT_EQ(get(tampered).value("desc").toString(), "bad signature");

    TopUpClient::Config wrong = *config;
    wrong.secret = "not-the-secret";
    TopUpClient impostor(wrong);
    EXPECT_EQ(get(signedOrder(impostor)).value("desc").toString(), "bad signature");

    const QString early = signedOrder(client);
    // The clock moves 60 seconds beyond the allowed skew.
    RunLoop::advance(TopUpProtocol::kMaxClockSkewSeconds + 60);
    EXPECT_EQ(get(early).value("desc").toString(), "stale time");

    EXPECT_EQ(topUp->orders().size(), 1);
    EXPECT_EQ(topUp->refusedCount(), 4);
}

// The program's settings file holds nothing that makes a valid MAC for the simulated card.
TEST(CardSettingsFile, ThePurseKeysAreTheSimulatorsOnly) {
    const auto keys = CardKeys::loadDefault();
    ASSERT_TRUE(keys.has_value());
    QFile file(CardSettings::defaultPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is lowered because toHex yields lowercase digits, so a key written in capitals
    // would still be found. The file must also avoid the word "key" and still load as valid
    // settings.
    const QByteArray shipped = file.readAll().toLower();
    EXPECT_FALSE(shipped.contains(keys->purseLoadKey.toHex()));
    EXPECT_FALSE(shipped.contains(keys->purseTacKey.toHex()));
    EXPECT_FALSE(shipped.contains("key"));
    EXPECT_TRUE(CardSettings::load(file.fileName()).has_value());
}

// Each value is percent-encoded on its own. "0791&optype=02" stays a single cardid and adds no
// second optype, and the space and "#" survive the round trip.
TEST_F(TopUpQueryTest, QueryValuesAreEncodedOneByOne) {
    auto config = TopUpClient::defaultConfig();
    ASSERT_TRUE(config.has_value());
    TopUpClient client(*config);
    const QString address = client.unsignedAddress(QLatin1String(TopUpProtocol::kApiServlet),
                                                   {{"optype", "04"}, {"cardid", "0791&optype=02"}, {"mobile", "138 0013#8000"}});
    const QVariantMap pairs = AppDelegate::parseDictWithURL(address);
    EXPECT_EQ(pairs.value("optype").toString(), "04");
    EXPECT_EQ(QUrl::fromPercentEncoding(pairs.value("cardid").toByteArray()), "0791&optype=02");
    EXPECT_EQ(QUrl::fromPercentEncoding(pairs.value("mobile").toByteArray()), "138 0013#8000");
    // The unsigned address ends with an empty "sign=" that the signature is appended to.
    EXPECT_TRUE(address.endsWith("&sign="));
}

}  // namespace
