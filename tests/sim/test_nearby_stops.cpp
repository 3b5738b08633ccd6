// The simulated bus server's nearby stops (command 130) and the demo local lists: every stop
// and line direction of the live data is in the lists the application gets; stops around a
// position come nearest first within the radius, page by page; a name finds its stop.
#include "sim/lib/BusServer.h"
#include "sim/lib/CityListService.h"
#include "sim/lib/NearbyHandlers.h"
#include "sim/lib/TransitNetwork.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

using namespace sim;

namespace {

// Loads the network once per test process and returns the city that every test here queries.
const City& hangzhou() {
    static const auto net = TransitNetwork::load();
    return *net->city(QStringLiteral("TrovuHZ"));
}

// Stop names in reply order, so comparing the lists checks both which stops came and their order.
QStringList names(const MerchantVector& v) {
    QStringList out;
    for (const Merchant& m : v.items) out << m.name;
    return out;
}

// Builds search parameters around a position, given as strings as the device sends them. The
// radius defaults to 3000, and the type is 公交站, the one the stop search answers.
SearchPoiParam around(const char* lat, const char* lng, const char* radius = "3000") {
    SearchPoiParam p;
    p.lat = QString::fromLatin1(lat);
    p.lng = QString::fromLatin1(lng);
    p.radius = QString::fromLatin1(radius);
    p.searchtype = QStringLiteral("公交站");
    p.citycode = QStringLiteral("0571");
    return p;
}

// Every stop name and every routeNumber/upperOrDown pair of each city in the live data must appear
// in local-lists.json, so the lists the application gets miss nothing the server serves.
TEST(DemoLocalLists, HoldEveryStopAndLineDirectionOfTheLiveData) {
    QFile f(QDir(CityListService::defaultDataDir()).filePath(QStringLiteral("local-lists.json")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject lists = QJsonDocument::fromJson(f.readAll()).object();
    const auto net = TransitNetwork::load();
    ASSERT_TRUE(net.has_value());
    for (const QString& dir : net->cityDirs()) {
        const QJsonObject city = lists.value(dir).toObject();
        QSet<QString> stops;
        for (const QJsonValue& v : city.value("stations").toArray()) stops.insert(v.toString());
        QSet<QString> lines;
        for (const QJsonValue& v : city.value("routes").toArray())
            lines.insert(v.toObject().value("busName").toString() + '/' + v.toObject().value("upperOrDown").toString());
        for (const Stop& s : net->city(dir)->stops) EXPECT_TRUE(stops.contains(s.name)) << (dir + ' ' + s.name).toStdString();
        for (const Line& l : net->city(dir)->lines)
            for (const Direction& d : l.directions)
                EXPECT_TRUE(lines.contains(l.routeNumber + '/' + d.upperOrDown))
                    << (dir + ' ' + l.routeNumber + ' ' + d.upperOrDown).toStdString();
    }
}

// A radius of 1300 m keeps 中河北路 at 1230 m and drops 文三路 at 1462 m. 杭州大厦 itself, at 0 m, comes
// first.
TEST(NearbyStops, AroundAPositionNearestFirstWithinTheRadius) {
    // At 杭州大厦; distances from a great-circle calculator: 武林广场 498 m, 西湖文化广场 582 m,
    // 中河北路 1230 m, 文三路 1462 m.
    const MerchantVector near = NearbyHandlers::nearbyStops(hangzhou(), around("30.2745", "120.1605", "1300"));
    EXPECT_EQ(names(near), (QStringList{"杭州大厦", "武林广场", "西湖文化广场", "中河北路"}));
    const Merchant& first = near.items.first();
    // _id is the position in the whole ordered result, counting from 1, as page 2 below shows.
    EXPECT_EQ(first._id, 1);
    EXPECT_EQ(first.merchantid, 10009);
    EXPECT_EQ(first.poix, "120.160500");   // longitude, device coordinates
    EXPECT_EQ(first.poiy, "30.274500");
    EXPECT_EQ(first.merchanttypename, "公交站");
    EXPECT_EQ(first.areaname, "杭州");
    EXPECT_EQ(first.status, 1);
    // The bus field joins the lines serving a stop with 、.
    EXPECT_EQ(near.items[1].bus, "B1路、27路");

    // Paging: page 2 of two per page continues where page 1 stopped.
    SearchPoiParam paged = around("30.2745", "120.1605", "1300");
    // Four stops at two per page: page 2 holds the third and fourth, numbered on from 3, and page
    // 3 is past the end and empty.
    paged.perpage_count = 2;
    paged.page_index = 2;
    const MerchantVector page2 = NearbyHandlers::nearbyStops(hangzhou(), paged);
    EXPECT_EQ(names(page2), (QStringList{"西湖文化广场", "中河北路"}));
    EXPECT_EQ(page2.items[0]._id, 3);
    paged.page_index = 3;
    EXPECT_TRUE(NearbyHandlers::nearbyStops(hangzhou(), paged).items.isEmpty());
}

// A keyword without a position finds stops whose name contains it, so 火车 matches two stops.
TEST(NearbyStops, ByNameAndWhatFindsNothing) {
    SearchPoiParam byName;
    byName.keyword = QStringLiteral("龙翔桥");
    byName.searchtype = QStringLiteral("公交站");
    const MerchantVector found = NearbyHandlers::nearbyStops(hangzhou(), byName);
    ASSERT_EQ(found.items.size(), 1);
    EXPECT_EQ(found.items[0].poiy, "30.261200");
    EXPECT_EQ(found.items[0].poix, "120.166800");
    byName.keyword = QStringLiteral("火车");
    EXPECT_EQ(names(NearbyHandlers::nearbyStops(hangzhou(), byName)), (QStringList{"火车东站", "城站火车站"}));

    struct Case {
        const char* what;
        SearchPoiParam param;
    };
    // Each case must give no stops: a type other than 公交站, neither position nor name, a position
    // that is not a number, and a position with no stop within the default 3000 m.
    SearchPoiParam otherType = around("30.2745", "120.1605");
    otherType.searchtype = QStringLiteral("餐饮");
    SearchPoiParam noPosition = around("", "");
    SearchPoiParam badPosition = around("abc", "120.1");
    SearchPoiParam far = around("31.5", "121.9");
    for (const Case& c : {Case{"other type", otherType}, Case{"no position, no name", noPosition},
                          Case{"bad position", badPosition}, Case{"far away", far}})
        EXPECT_TRUE(NearbyHandlers::nearbyStops(hangzhou(), c.param).items.isEmpty()) << c.what;
}

}  // namespace
