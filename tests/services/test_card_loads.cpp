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

}  // namespace
