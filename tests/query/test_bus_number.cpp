// The bus-number query against the in-process simulator: the number check, the line screen in
// vehicle mode finding a simulated vehicle, the history it adds, re-querying from the history
// and deleting an entry with its file rewritten.
#include "query_fixture.h"

#include "platform/ui/UIImageView.h"
#include "platform/ui/UITextField.h"
#include "query/HistoryItemViewCell.h"
#include "query/QueryBusNumberViewController.h"
#include "realtime/RealtimeViewController.h"
#include "shell/LocalFiles.h"

namespace {

// Opens the bus-number screen on top of the query fixture and reads back what reached the
// simulator and what was saved to the history file.
class BusNumberTest : public QueryTest {
protected:
    QPointer<QueryBusNumberViewController> openScreen() {
        auto* s = qobject_cast<QueryBusNumberViewController*>(ScreenFactory::make("QueryBusNumberViewController"));
        // EXPECT rather than ASSERT: gtest allows ASSERT only in functions returning void.
        EXPECT_NE(s, nullptr);
        QPointer<QueryBusNumberViewController> p(s);
        show(s);
        return p;
    }
    // Keeps the number of the last bus-number request; empty when none was sent.
    [[nodiscard]] QString lastNumberAsked() const {
        QString number;
        for (const BusServer::Request& r : bus->requests())
            if (r.cmdType == CommandType::kBusNumber) number = BusSearchParamObj::deserialize(r.payload).busNumber;
        return number;
    }
    // The history as stored in Hangzhou's file (city code 0571), not the copy held in memory.
    [[nodiscard]] QVariantList savedNumbers() const {
        return LocalFiles::loadList(LocalFiles::cityFileName(LocalFiles::kHistoryBusnumber, "0571"));
    }
};

TEST_F(BusNumberTest, ABlankNumberIsRefusedWithItsMessage) {
    auto s = openScreen();
    EXPECT_EQ(s->busnumberHistrotyTable->numberOfRowsInSection(0), 0);
    // Empty, spaces only and spaces around a line feed all count as blank.
    for (const char* text : {"", "   ", " \n "}) {
        // Cleared each round so the toast checked is the one this tap raised.
        UIRecorder::clear();
        s->busnumberTextField->setText(QString::fromUtf8(text));
        ASSERT_TRUE(driver().tap("queryButton"));
        EXPECT_EQ(lastToast(), "请输入车牌号或车号");
        // A refused number opens nothing: the input screen stays on top.
        EXPECT_EQ(driver().topScreen(), s.data());
    }
}

TEST_F(BusNumberTest, ATypedNumberFindsTheSimulatedVehicleAndTheHistoryQueriesItAgain) {
    QVariantList& posted = observe("historyObserver");
    auto s = openScreen();
    // The spaces around the number are typed on purpose; the checks below expect them gone both on
    // the line screen and in the request.
    ASSERT_TRUE(driver().type("busnumberTextField", " 浙A-31001 "));
    ASSERT_TRUE(driver().tap("queryButton"));
    auto* line = qobject_cast<RealtimeViewController*>(driver().topScreen());
    ASSERT_NE(line, nullptr);
    // showType 1 is the line screen's vehicle mode.
    EXPECT_EQ(line->showType, 1);
    EXPECT_EQ(line->busSearchParamObj.cityName, "杭州");
    EXPECT_EQ(line->busSearchParamObj.busNumber, "浙A-31001");
    EXPECT_TRUE(line->busSearchParamObj.isFirstSearch);
    EXPECT_TRUE(line->hidesBottomBarWhenPushed());
    settle(line);
    // Exactly one bus-number request reaches the simulator, and its answer fills the line screen
    // with B1路's stops.
    EXPECT_EQ(requests(CommandType::kBusNumber), 1);
    EXPECT_EQ(lastNumberAsked(), "浙A-31001");
    EXPECT_TRUE(line->model().hasStations());
    EXPECT_EQ(line->model().routeName(), "B1路");

    // The line screen posts the number; the launch screen files it (here by hand) and the
    // history shows it when the screen comes back.
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].toMap().value("busnumber").toString(), "浙A-31001");
    app->historyOfBusnumber.prepend(posted[0]);
    nav->popToViewController(s, false);
    driver().settle();
    ASSERT_EQ(s->busnumberHistrotyTable->numberOfRowsInSection(0), 1);
    auto* cell = qobject_cast<HistoryItemViewCell*>(s->busnumberHistrotyTable->cellForRowAtIndexPath(IndexPath{0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->historyTextLabel->text(), "浙A-31001");
    // An entry made from a bus number gets the bus icon.
    EXPECT_EQ(cell->historyTypeImage->imageName(), "tips_bus");

    // The history gives the same record as typing.
    ASSERT_TRUE(driver().tapRow(IndexPath{0, 0}, s->busnumberHistrotyTable));
    auto* again = qobject_cast<RealtimeViewController*>(driver().topScreen());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->showType, 1);
    EXPECT_EQ(again->busSearchParamObj.busNumber, "浙A-31001");
    EXPECT_EQ(again->busSearchParamObj.cityName, "杭州");
    settle(again);
}

TEST_F(BusNumberTest, ALongNumberIsCutBeforeItIsSent) {
    auto s = openScreen();
    // Sixty eights, more than the screen keeps: both the line screen's record and the request
    // carry only the first kMaxNumberLength.
    ASSERT_TRUE(driver().type("busnumberTextField", QString(60, QChar(u'8'))));
    ASSERT_TRUE(driver().tap("queryButton"));
    auto* line = qobject_cast<RealtimeViewController*>(driver().topScreen());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->busSearchParamObj.busNumber, QString(QueryBusNumberViewController::kMaxNumberLength, QChar(u'8')));
    settle(line);
    EXPECT_EQ(lastNumberAsked().size(), QueryBusNumberViewController::kMaxNumberLength);
}

// Three entries with the middle one removed: the two left keep their order in memory and in the
// 0571 history file, and no screen is pushed.
TEST_F(BusNumberTest, DeletingAnEntryRewritesTheFile) {
    app->historyOfBusnumber = {QVariantMap{{"busnumber", "浙A-31001"}}, QVariantMap{{"busnumber", "31002"}},
                               QVariantMap{{"busnumber", "浙A-31003"}}};
    auto s = openScreen();
    ASSERT_EQ(s->busnumberHistrotyTable->numberOfRowsInSection(0), 3);
    // Any row may be deleted; the last row is checked here, and the confirmation title on another
    // row.
    EXPECT_TRUE(s->canEditRowAtIndexPath(s->busnumberHistrotyTable, IndexPath{0, 2}));
    EXPECT_EQ(s->titleForDeleteConfirmationButtonForRowAtIndexPath(s->busnumberHistrotyTable, IndexPath{0, 1}), "删除");
    ASSERT_TRUE(driver().deleteRow(IndexPath{0, 1}, s->busnumberHistrotyTable));
    const QVariantList left{QVariantMap{{"busnumber", "浙A-31001"}}, QVariantMap{{"busnumber", "浙A-31003"}}};
    EXPECT_EQ(app->historyOfBusnumber, left);
    EXPECT_EQ(savedNumbers(), left);
    EXPECT_EQ(s->busnumberHistrotyTable->numberOfRowsInSection(0), 2);
    EXPECT_EQ(driver().topScreen(), s.data());
}

}  // namespace
