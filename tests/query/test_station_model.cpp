// The stop screen's lines without widgets: their order, one section per line, the other
// direction, the live request they make and the live texts of the rows.
#include "query/StationLinesModel.h"

#include <gtest/gtest.h>

namespace {

BusLineVerObj line(const char* name, const char* direction, const char* to = "终点") {
    BusLineVerObj l;
    l.busName = QString::fromUtf8(name);
    l.upperOrDown = QString::fromLatin1(direction);
    l.from = QStringLiteral("起点");
    l.to = QString::fromUtf8(to);
    l.beginTime = QStringLiteral("06:00");
    l.endTime = QStringLiteral("22:00");
    l.stationName = QStringLiteral("站");
    return l;
}

BusLineQueryResultVer2 lines(std::initializer_list<BusLineVerObj> list) {
    BusLineQueryResultVer2 r;
    r.lines = list;
    return r;
}

RouteRTimeInfoObj live(const char* name, const char* direction, const char* stop, const char* index,
                       QList<std::pair<int, const char*>> buses) {
    RouteRTimeInfoObj o;
    o.routeName = QString::fromUtf8(name);
    o.upperOrDown = QString::fromLatin1(direction);
    o.stationName = QString::fromUtf8(stop);
    o.stationIndex = QString::fromLatin1(index);
    for (const auto& [at, status] : buses) {
        RTimeBusObj b;
        b.stationIndex = at;
        b.statusType = QString::fromLatin1(status);
        b.stationName = QStringLiteral("站%1").arg(at);
        b.busNumber = QStringLiteral("V%1").arg(at);
        o.rTimeBusVector.items.append(b);
    }
    return o;
}

TEST(StationLinesModel, OneSectionPerLineFollowedFirstThenInNaturalOrder) {
    StationLinesModel m;
    m.setLines(lines({line("B1路", "0"), line("27路", "1"), line("7路", "0"), line("27路", "0"), line("", "0")}),
               QStringLiteral("站"), [](const BusLineVerObj& l) { return l.busName == "B1路"; });
    QStringList shown;
    for (const auto& l : m.tmpLines().lines) shown << l.busName + '/' + l.upperOrDown;
    EXPECT_EQ(shown, QStringList({"B1路/0", "7路/0", "27路/0"}));
    EXPECT_EQ(m.allLines().lines.size(), 4);   // the nameless one is left out
    EXPECT_EQ(m.bldv().busLineDirections.size(), 4);
    ASSERT_EQ(m.tmpBldv().busLineDirections.size(), 3);
    EXPECT_EQ(m.tmpBldv().stationName, "站");
    EXPECT_EQ(m.tmpBldv().busLineDirections[2].routeNumber, "27路");
    EXPECT_EQ(m.tmpBldv().busLineDirections[2].stationName, "站");
    EXPECT_EQ(m.endStationText(0), "终点 [06:00-22:00]");

    // A stop found by identifier is named by its lines.
    StationLinesModel byTag;
    byTag.setLines(lines({line("1路", "0")}), QString());
    EXPECT_EQ(byTag.stationName(), "站");
    // No lines: no sections and nothing to ask for.
    StationLinesModel none;
    none.setLines(lines({}), QStringLiteral("站"));
    EXPECT_EQ(none.count(), 0);
    EXPECT_TRUE(none.tmpBldv().busLineDirections.isEmpty());
}

TEST(StationLinesModel, TurningALineToItsOtherDirectionOnlyWhereItServesTheStop) {
    StationLinesModel m;
    m.setLines(lines({line("1路", "0", "东"), line("1路", "1", "西"), line("2路", "0")}), QStringLiteral("站"));
    EXPECT_TRUE(m.changeRouteDirection(0));
    EXPECT_EQ(m.tmpLines().lines[0].upperOrDown, "1");
    EXPECT_EQ(m.tmpBldv().busLineDirections[0].upperOrDown, "1");
    EXPECT_EQ(m.endStationText(0), "西 [06:00-22:00]");
    EXPECT_TRUE(m.changeRouteDirection(0));
    EXPECT_EQ(m.tmpLines().lines[0].upperOrDown, "0");
    EXPECT_FALSE(m.changeRouteDirection(1));   // 2路 passes here one way only
    EXPECT_FALSE(m.changeRouteDirection(7));
    EXPECT_EQ(m.tmpLines().lines[1].upperOrDown, "0");
}

TEST(StationLinesModel, AtATerminusTheDirectionLeavingTheStopIsShown) {
    StationLinesModel m;
    // 9路 direction 0 ends at this stop, direction 1 starts from it.
    m.setLines(lines({line("9路", "0", "站"), line("9路", "1", "东站")}), QStringLiteral("站"));
    ASSERT_EQ(m.tmpLines().lines.size(), 1);
    EXPECT_EQ(m.tmpLines().lines[0].upperOrDown, "1");
    EXPECT_EQ(m.tmpBldv().busLineDirections[0].upperOrDown, "1");
}

TEST(StationLinesModel, LiveRowsFromTheRepliesOfTheLinesShown) {
    StationLinesModel m;
    m.setLines(lines({line("1路", "0"), line("2路", "0"), line("3路", "0"), line("4路", "0"), line("1路", "1")}),
               QStringLiteral("站"));
    RouteRTimeInfoVector r;
    r.items = {live("1路", "0", "站", "5", {{5, "0"}, {2, "1"}}),
               live("2路", "0", "站", "5", {{3, "1"}}),
               live("3路", "0", "站", "5", {{6, "1"}}),          // past the stop only
               live("1路", "1", "站", "5", {{5, "0"}}),          // a direction not on show
               live("4路", "0", "别的站", "5", {{5, "0"}})};     // another stop's answer
    EXPECT_EQ(m.applyRealtime(r), 3);
    // The nearest vehicle with where it is, and the next one.
    EXPECT_EQ(m.realtimeText(0), "已到站 · 站5\n下一辆 4站 · 站2");
    ASSERT_TRUE(m.realtimeFor(0).has_value());
    EXPECT_EQ(m.realtimeFor(0)->nextAmoung, 4);
    EXPECT_EQ(m.realtimeText(1), "3站 · 站3");
    EXPECT_EQ(m.realtimeText(2), "等待发车...");
    EXPECT_EQ(m.realtimeText(3), "暂无信息");
    EXPECT_TRUE(m.rtimeDictionary().contains(StationLinesModel::key("1路", "0", "站")));
    EXPECT_FALSE(m.rtimeDictionary().contains(StationLinesModel::key("1路", "1", "站")));
}

}  // namespace
