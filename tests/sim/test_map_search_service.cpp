/*
 * Checks the simulated map search's two JSON answers: reverse geocoding of a "lng,lat" position
 * into province, city and district, and district search by keyword. Each reply body is parsed by
 * json() and read field by field. The tests therefore follow the reply's status value and its
 * nesting under regeocode/addressComponent and districts.
 */
#include "sim/lib/MapSearchService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A body that does not parse gives an empty object. A field read from it then compares as an empty
// string instead of failing here.
QJsonObject json(const QByteArray& body) { return QJsonDocument::fromJson(body).object(); }

}  // namespace

TEST(MapSearchService, ReverseGeocodingNamesTheNearestDistrictOrCity) {
    MapSearchService service;
    // Without loaded data every case below would fail, so the test stops early.
    ASSERT_TRUE(service.isLoaded());
    struct Case {
        const char* what;
        QString location;   // lng,lat
        QString province, city, district;
    };
    // A missing level is an empty string. A point inside 杭州市 but in none of its districts has no
    // district, a municipality has no city, and 0,0 lies in no known area yet still gets status 1.
    const Case cases[] = {
        {"a district", u"118.0827,24.4455"_s, u"福建省"_s, u"厦门市"_s, u"思明区"_s},
        {"a county-level city", u"120.9807,31.3846"_s, u"江苏省"_s, u"苏州市"_s, u"昆山市"_s},
        {"a city outside its districts", u"120.00,30.45"_s, u"浙江省"_s, u"杭州市"_s, QString()},
        {"a municipality", u"116.4163,39.9283"_s, u"北京市"_s, QString(), u"东城区"_s},
        {"nowhere known", u"0,0"_s, QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QJsonObject root = json(service.reGeocodeReply(c.location));
        EXPECT_EQ(root.value("status").toString(), u"1"_s);
        const QJsonObject address = root.value("regeocode").toObject().value("addressComponent").toObject();
        EXPECT_EQ(address.value("province").toString(), c.province);
        EXPECT_EQ(address.value("city").toString(), c.city);
        EXPECT_EQ(address.value("district").toString(), c.district);
    }
    // Malformed positions get status 0: an empty string, a single number, values that are not
    // numbers, and a longitude of 200, which is beyond ±180.
    for (const QString& bad : {u""_s, u"118.08"_s, u"a,b"_s, u"200,24"_s})
        EXPECT_EQ(json(service.reGeocodeReply(bad)).value("status").toString(), u"0"_s) << bad.toStdString();
}

TEST(MapSearchService, DistrictSearchMatchesNamesWithOrWithoutTheirSuffix) {
    MapSearchService service;
    const auto names = [&](const QString& keywords) {
        QStringList out;
        for (const QJsonValue& v : json(service.districtReply(keywords)).value("districts").toArray())
            out << v.toObject().value("name").toString() + u"@"_s + v.toObject().value("center").toString();
        return out;
    };
    // Keywords without 市 or 区 still match, and the centre comes back as lng,lat with six decimals.
    // 上海 is not in the data, so it finds nothing, and blank keywords are refused with status 0.
    EXPECT_EQ(names(u"杭州"_s), QStringList{u"杭州市@120.155070,30.274084"_s});
    EXPECT_EQ(names(u"思明"_s), QStringList{u"思明区@118.082650,24.445543"_s});
    EXPECT_EQ(names(u"北京"_s), QStringList{u"北京市@116.407387,39.904179"_s});
    EXPECT_TRUE(names(u"上海"_s).isEmpty());
    EXPECT_EQ(json(service.districtReply(u"  "_s)).value("status").toString(), u"0"_s);
}
