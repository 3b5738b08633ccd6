/*
 * Tests the static helpers of BaseUIViewController and the reminder, favourite and position checks
 * of a PlainScreen, all working on the fixture's shared app object. oldFormTransfer builds a
 * transfer with only the older fields filled. Each case then overlays the optional newer fields to
 * see which one every leg getter reads. bus builds one real-time vehicle record, which the sorting
 * and near-vehicle summary tests use. The reminder tests count plays on app->audioPlayer to tell a
 * ring from silence.
 */
#include "base_fixture.h"

#include "shell/BusArrival.h"

using namespace Qt::StringLiterals;

namespace {

// The old route names carry a bracketed direction or terminal suffix. The getters must strip it
// when they fall back, as in the "all absent" row, which expects "B1路" from "B1路(火车东站-武林广场)".
Transfer oldFormTransfer() {
    Transfer t;
    t.transferType = 1;
    t.changeStationName = u"武林广场"_s;
    t.startRouteNumber = u"B1路(火车东站-武林广场)"_s;
    t.endRouteNumber = u"K7路（上行）"_s;
    return t;
}

// The status is kept as text because the records carry "0", "1" or "2". The stop name defaults to
// empty for vehicles whose stop is not checked.
RTimeBusObj bus(const char* number, int index, const char* status, const char* at = "") {
    RTimeBusObj b;
    b.busNumber = QString::fromUtf8(number);
    b.stationIndex = index;
    b.statusType = QString::fromUtf8(status);
    b.stationName = QString::fromUtf8(at);
    return b;
}

}  // namespace

class BaseHelpersTest : public BaseTest {};

// Each newer field is used only when it is present and not empty, otherwise the old field is used.
// The "start only" row shows that each of the four values falls back on its own.
TEST_F(BaseHelpersTest, LegNamesTakeTheNewerFieldsUnlessAbsentOrEmpty) {
    struct Case {
        const char* what;
        std::optional<QString> startChange, endChange, startNew, endNew;
        QString startChangeName, endChangeName, startRoute, endRoute;
    };
    const Case cases[] = {
        {"all absent", {}, {}, {}, {}, u"武林广场"_s, u"武林广场"_s, u"B1路"_s, u"K7路"_s},
        {"all empty", u""_s, u""_s, u""_s, u""_s, u"武林广场"_s, u"武林广场"_s, u"B1路"_s, u"K7路"_s},
        {"all given", u"龙翔桥"_s, u"湖滨"_s, u"B1"_s, u"K7"_s, u"龙翔桥"_s, u"湖滨"_s, u"B1"_s, u"K7"_s},
        {"start only", u"龙翔桥"_s, {}, u"B1"_s, u""_s, u"龙翔桥"_s, u"武林广场"_s, u"B1"_s, u"K7路"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Transfer t = oldFormTransfer();
        t.startChangeStationName = c.startChange;
        t.endChangeStationName = c.endChange;
        t.startRouteNumberNew = c.startNew;
        t.endRouteNumberNew = c.endNew;
        EXPECT_EQ(BaseUIViewController::getStartChangeStationName(t), c.startChangeName);
        EXPECT_EQ(BaseUIViewController::getEndChangeStationName(t), c.endChangeName);
        EXPECT_EQ(BaseUIViewController::getStartRouteNumber(t), c.startRoute);
        EXPECT_EQ(BaseUIViewController::getEndRouteNumber(t), c.endRoute);
    }

    // A plan from an older server, whose record ends after the old fields, reads the old ones.
    const Transfer decoded = Transfer::deserialize(oldFormTransfer().serialize());
    // Serializing a transfer with only the old fields and reading it back leaves the newer
    // optionals absent, not empty. The getters must then read the old fields.
    ASSERT_FALSE(decoded.startChangeStationName.has_value());
    EXPECT_EQ(BaseUIViewController::getStartChangeStationName(decoded), u"武林广场"_s);
    EXPECT_EQ(BaseUIViewController::getEndRouteNumber(decoded), u"K7路"_s);
}

// The expected number is the text before the first bracket, whether round, full-width round,
// square or 【】, with spaces trimmed. "(夜)" starts with a bracket and stays whole, and a null
// string gives a null string.
TEST_F(BaseHelpersTest, TheLineNumberOfAnOldLineName) {
    const std::pair<QString, QString> cases[] = {
        {u"B1路(火车东站-武林广场)"_s, u"B1路"_s}, {u"K7路（上行）"_s, u"K7路"_s}, {u"1路[区间]"_s, u"1路"_s},
        {u"游1路【假日】"_s, u"游1路"_s},          {u"  8路  "_s, u"8路"_s},         {u"(夜)"_s, u"(夜)"_s},
        {QString(), QString()},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(BaseUIViewController::getRouteNumberFrmOldRoute(text), number) << text.toStdString();
}

// The call passes vehicle index 10 - distance and stop order 10, so the distance is the stop order
// minus the vehicle index. Example: notify 3 and distance 4 (index 6) stays silent. Distance -1 is
// a vehicle already past the stop and never rings. notify 0 turns the reminder off.
TEST_F(BaseHelpersTest, TheReminderRingsWithinTheChosenDistanceOnly) {
    // notify 0..5 against the vehicle's distance in stops (chosen stop order - vehicle index).
    for (qint64 notify = 0; notify <= 5; ++notify) {
        for (qint64 distance = -1; distance <= 6; ++distance) {
            app->notify = notify;
            // Each pair gets a fresh screen, so the screen's memory of earlier rings cannot
            // silence a later pair.
            PlainScreen screen(u"R"_s);
            const int before = app->audioPlayer->playCount();
            const bool rang = screen.notifyByBusNumber(u"浙A12345"_s, 10 - distance, 10);
            const bool due = notify >= 1 && distance >= 0 && distance <= notify;
            EXPECT_EQ(rang, due) << "notify " << notify << " distance " << distance;
            EXPECT_EQ(app->audioPlayer->playCount(), before + (due ? 1 : 0));
        }
    }
}

// With notify 3 and stop 7, index 5 is 2 stops away and rings. A1 at index 7 after B2 stays silent
// even though the last pair recorded is B2 and 7. So the screen remembers more than its last
// vehicle and stop. The three plays are A1 for stop 7, A1 for stop 8 and B2 for stop 7.
TEST_F(BaseHelpersTest, TheReminderRingsOncePerVehicleAndStop) {
    app->notify = 3;
    PlainScreen screen(u"R"_s);
    EXPECT_TRUE(screen.notifyByBusNumber(u"A1"_s, 5, 7));
    EXPECT_FALSE(screen.notifyByBusNumber(u"A1"_s, 6, 7));   // same vehicle, nearer, same stop
    EXPECT_TRUE(screen.notifyByBusNumber(u"A1"_s, 6, 8));    // another stop
    EXPECT_TRUE(screen.notifyByBusNumber(u"B2"_s, 6, 7));    // another vehicle
    EXPECT_FALSE(screen.notifyByBusNumber(u"A1"_s, 7, 7));   // back to the first: already rung
    EXPECT_FALSE(screen.notifyByBusNumber(u""_s, 7, 7));     // no vehicle number
    EXPECT_EQ(screen.lastNotifyBusNumber, u"B2"_s);
    EXPECT_EQ(screen.lastNotifyStationOrder, 7);
    EXPECT_EQ(app->audioPlayer->playCount(), 3);
    EXPECT_EQ(app->audioPlayer->numberOfLoops, 0);   // the player as the application object made it
}

// paixu sorts along the line by stationIndex: E at 0 first, D at 7 last. Within index 3 the
// expected order is B then F, and within index 5 it is A then C.
TEST_F(BaseHelpersTest, VehiclesAreOrderedAlongTheLineAndSummedUpForAStop) {
    QList<RTimeBusObj> buses{bus("C", 5, "0", "武林广场"), bus("A", 5, "1", "武林广场"), bus("B", 3, "0", "龙翔桥"),
                             bus("D", 7, "0", "黄龙"),      bus("E", 0, "2", "火车东站"), bus("F", 3, "0", "龙翔桥")};
    BaseUIViewController::paixu(buses);
    QStringList order;
    for (const RTimeBusObj& b : buses) order << b.busNumber;
    EXPECT_EQ(order, (QStringList{u"E"_s, u"B"_s, u"F"_s, u"A"_s, u"C"_s, u"D"_s}));

    RouteRTimeInfoObj info;
    info.stationIndex = u"05"_s;
    info.rTimeBusVector.items = buses;
    // The stop index is text: "05" still matches the vehicles at 5. C is at the stop (status "0"),
    // so it counts 0 stops, and A (status "1" at index 5) is one stop away. For stop 2, only E at
    // index 0 is not past the stop and it counts 2. With no second vehicle, nextAmoung is -1 and
    // the station text is empty. A non-numeric index like "末站" gives -1.
    RTimeLineObj near = BaseUIViewController::parseNearAndNextBusByStation(info);
    EXPECT_EQ(near.nearAmount, 0);   // C is at the stop
    EXPECT_EQ(near.nearStaionString, u"武林广场"_s);
    EXPECT_EQ(near.nextAmoung, 1);   // A is on the way to it
    info.stationIndex = u"2"_s;
    near = BaseUIViewController::parseNearAndNextBusByStation(info);
    EXPECT_EQ(near.nearAmount, 2);   // only E, waiting at the first stop
    EXPECT_EQ(near.nextAmoung, -1);
    EXPECT_TRUE(near.nextStationString.isEmpty());
    info.stationIndex = u"末站"_s;
    EXPECT_EQ(BaseUIViewController::parseNearAndNextBusByStation(info).nearAmount, -1);

    // Status "1" at the stop's own index counts one stop before it, and status "0" counts zero. A
    // vehicle at a higher index is past the stop and gives no value.
    EXPECT_EQ(BusArrival::stopsBefore(bus("X", 4, "1"), 4), 1);
    EXPECT_EQ(BusArrival::stopsBefore(bus("X", 4, "0"), 4), 0);
    EXPECT_EQ(BusArrival::stopsBefore(bus("X", 5, "1"), 4), std::nullopt);
}

// "--" yields an empty entry, so lists split from the same record stay index-aligned. A separator
// can be several characters. A null text gives an empty list, and a null separator returns the
// text as its only element.
TEST_F(BaseHelpersTest, SplittingKeepsEmptyPartsSoParallelListsStayAligned) {
    const auto splitString = &BaseUIViewController::splitString;
    EXPECT_EQ(splitString(u"火车东站-武林广场--龙翔桥"_s, u"-"_s),
              (QStringList{u"火车东站"_s, u"武林广场"_s, QString(), u"龙翔桥"_s}));
    EXPECT_EQ(splitString(u"a->b"_s, u"->"_s), (QStringList{u"a"_s, u"b"_s}));
    EXPECT_EQ(splitString(QString(), u"-"_s), QStringList());
    EXPECT_EQ(splitString(u"abc"_s, QString()), QStringList{u"abc"_s});
}

// Entry 0 of routeFav is a string, so it is skipped but still counted, and the match on number,
// direction and stop is reported as index 2. For transfer favourites, both endpoints are compared
// with their coordinate strings, so a latitude of "30.26" against "30.25" is no match.
TEST_F(BaseHelpersTest, FavouriteLookUpsAnswerTheIndexOrMinusOne) {
    const auto point = [](const char* name, const char* lat, const char* lng) {
        return QVariantMap{{u"name"_s, QString::fromUtf8(name)}, {u"lat"_s, QString::fromUtf8(lat)},
                           {u"lng"_s, QString::fromUtf8(lng)}};
    };
    app->routeFav = {u"not a dictionary"_s,
                     QVariantMap{{u"routenumber"_s, u"B1路"_s}, {u"upperordown"_s, u"0"_s}, {u"stationname"_s, u"武林广场"_s}},
                     QVariantMap{{u"routenumber"_s, u"B1路"_s}, {u"upperordown"_s, u"1"_s}, {u"stationname"_s, u"武林广场"_s}}};
    app->tranFav = {QVariantMap{{u"from"_s, point("我的位置", "", "")}, {u"to"_s, point("西湖", "30.25", "120.14")}}};
    PlainScreen screen(u"S"_s);
    EXPECT_EQ(screen.isExistSameRouteFav(u"B1路"_s, u"1"_s, u"武林广场"_s), 2);
    EXPECT_EQ(screen.isExistSameRouteFav(u"B1路"_s, u"0"_s, u"龙翔桥"_s), -1);
    EXPECT_EQ(screen.isExistSameTranFavStart(point("我的位置", "", ""), point("西湖", "30.25", "120.14")), 0);
    EXPECT_EQ(screen.isExistSameTranFavStart(point("我的位置", "", ""), point("西湖", "30.26", "120.14")), -1);

    // isCurrentLngLat rejects the 0,0 that marks "no position" and a latitude of 91, and accepts a
    // position in range.
    app->currentLat = app->currentLng = 0;
    EXPECT_FALSE(screen.isCurrentLngLat());
    app->currentLat = 30.27;
    app->currentLng = 120.15;
    EXPECT_TRUE(screen.isCurrentLngLat());
    app->currentLat = 91;
    EXPECT_FALSE(screen.isCurrentLngLat());

    // imageWithColor fills the whole requested size, down to the bottom row at y 43.
    const QImage white = BaseUIViewController::imageWithColor(Qt::white, QSizeF(1, 44));
    EXPECT_EQ(white.size(), QSize(1, 44));
    EXPECT_EQ(white.pixelColor(0, 43), QColor(Qt::white));
}
