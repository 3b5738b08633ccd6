/*
 * Tests CityList::parse and the download that feeds it. parse turns the server's JSON into maps
 * whose members are all lower-case keys with string values, fills defaults and marks the saved
 * choice. It drops entries whose code, host, port, directory or name fail its checks, counting
 * them in dropped. The download tests launch the app against the simulated list server and read
 * cityResults, where "1" means a list was taken and "0" means a failure. After any failure, both
 * app->cities and the saved "cities" file keep their previous contents. Lists with too many
 * entries, downloaded or stored, are refused, and stored ones are moved aside under a
 * cities.corrupt- name.
 */
#include "shell_fixture.h"

#include "platform/DocumentStore.h"
#include "platform/PropertyList.h"
#include "shell/CityList.h"
#include "shell/LocalFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// An entry that passes every check; each test alters one member to make it fail. hasReal is a JSON
// number, so parse must also turn numbers into texts.
QJsonObject goodCity(const QString& code) {
    return QJsonObject{{"CityCode", code},        {"CityName", u"杭州"_s},  {"TrovuServerHostName", "127.0.0.1"},
                       {"ServerPort", "8081"},     {"ServerDir", "TrovuHZ"}, {"hasReal", 1}};
}

// Wraps the entries in the top-level object parse expects; its vercode 321 ends up in versionInfo.
QByteArray listOf(const QJsonArray& cities) {
    return QJsonDocument(QJsonObject{{"vercode", "321"}, {"cities", cities}}).toJson(QJsonDocument::Compact);
}

// count valid cities, each of its own code.
QJsonArray madeUpCities(int count) {
    // Codes start at 100000 and are all distinct, so no entry is dropped as a duplicate.
    QJsonArray cities;
    for (int i = 0; i < count; ++i) cities.append(goodCity(QString::number(100000 + i)));
    return cities;
}

// A "cities" file of count cities as an earlier version stored it (XML, the first one chosen).
QByteArray storedCitiesXml(int count) {
    // Keys are already lower case, as parse leaves them, and only the first entry has selected set
    // to "1".
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>\n";
    for (int i = 0; i < count; ++i)
        xml += "\t<dict><key>citycode</key><string>" + QByteArray::number(100000 + i) +
               "</string><key>cityname</key><string>城市</string><key>trovuserverhostname</key><string>127.0.0.1</string>"
               "<key>serverport</key><string>8081</string><key>serverdir</key><string>TrovuHZ</string>"
               "<key>selected</key><string>" + (i == 0 ? "1" : "0") + "</string></dict>\n";
    return xml + "</array>\n</plist>\n";
}

}  // namespace

TEST(CityListParse, MapsMembersToTextsAndFillsDefaults) {
    QJsonObject c = goodCity(u"0571"_s);
    // With port and directory removed, the defaults 8081 and TrovuServer must appear. WXCS holding
    // a javascript: address is emptied rather than causing the city to be dropped.
    c.remove("ServerPort");
    c.remove("ServerDir");
    c.insert("isNew", true);
    c.insert("Tel", "0571-96520");
    c.insert("WXCS", "javascript:alert(1)");
    const auto parsed = CityList::parse(listOf({c}), u"0571"_s);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->cities.size(), 1);
    const QVariantMap city = parsed->cities[0].toMap();
    // Every key of cityKeys is present and holds a string, including those absent from the JSON.
    for (const QString& k : CityList::cityKeys()) {
        ASSERT_TRUE(city.contains(k)) << k.toStdString();
        EXPECT_EQ(city.value(k).typeId(), QMetaType::QString) << k.toStdString();
    }
    EXPECT_EQ(city.value("serverport").toString(), u"8081"_s);
    EXPECT_EQ(city.value("serverdir").toString(), u"TrovuServer"_s);
    EXPECT_EQ(city.value("isnew").toString(), u"1"_s);
    EXPECT_EQ(city.value("hasreal").toString(), u"1"_s);
    // "1" because the code matches the selected argument passed to parse.
    EXPECT_EQ(city.value("selected").toString(), u"1"_s);
    EXPECT_EQ(city.value("tel").toString(), u"0571-96520"_s);
    EXPECT_EQ(city.value("wxcs").toString(), u""_s);   // not a web address
    EXPECT_EQ(parsed->versionInfo.value("vercode").toString(), u"321"_s);
    // updateperiod is absent from the JSON and defaults to "10".
    EXPECT_EQ(parsed->versionInfo.value("updateperiod").toString(), u"10"_s);
}

// Numbers stand for their digits when they are whole and fit 64 bits; anything larger is
// no city code at all (never cast out of range).
TEST(CityListParse, NumericMembers) {
    // Whole doubles within the qint64 range give their digits. 9.3e18 and 9.2233720368547758e18,
    // which is exactly 2^63, lie past the largest qint64 and are dropped. -2^63 fits exactly, and
    // 12.5 is not whole.
    const struct {
        double code;
        const char* expected;   // nullptr: the entry is dropped
    } cases[] = {
        {592, "592"}, {-1, "-1"}, {1e308, nullptr}, {-1e308, nullptr}, {9.3e18, nullptr}, {9.2233720368547758e18, nullptr},
        {-9.2233720368547758e18, "-9223372036854775808"}, {12.5, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        QJsonObject city = goodCity(u"x"_s);
        city.insert("CityCode", c.code);
        // A port of 1e308 fails the port check, so this first parse yields no city whatever the
        // code is.
        city.insert("ServerPort", 1e308);
        const auto parsed = CityList::parse(listOf({city}));
        ASSERT_TRUE(parsed);
        ASSERT_EQ(parsed->cities.size(), 0);   // the port is refused whatever the code
        city.insert("ServerPort", 8081.0);
        const auto withPort = CityList::parse(listOf({city}));
        ASSERT_TRUE(withPort);
        if (!c.expected) {
            EXPECT_EQ(withPort->cities.size(), 0);
            continue;
        }
        ASSERT_EQ(withPort->cities.size(), 1);
        EXPECT_EQ(withPort->cities[0].toMap().value("citycode").toString(), QString::fromLatin1(c.expected));
        EXPECT_EQ(withPort->cities[0].toMap().value("serverport").toString(), u"8081"_s);
    }
}

TEST(CityListParse, UnsafeEntriesAreDropped) {
    struct Case {
        const char* what;
        const char* key;
        QJsonValue value;
    } cases[] = {
        {"path in code", "CityCode", "../0571"},
        {"slash in code", "CityCode", "05/71"},
        {"code too long", "CityCode", QString(33, u'1')},
        {"empty code", "CityCode", ""},
        {"code missing", "CityCode", QJsonValue()},
        {"host with path", "TrovuServerHostName", "evil.example/x"},
        {"host with user", "TrovuServerHostName", "a@evil.example"},
        {"host missing", "TrovuServerHostName", ""},
        {"port not digits", "ServerPort", "80a"},
        {"port too large", "ServerPort", "70000"},
        {"port zero", "ServerPort", 0},
        {"dir with slash", "ServerDir", "a/b"},
        {"dir dots", "ServerDir", ".."},
        {"dir query", "ServerDir", "x?y=1"},
        {"name missing", "CityName", ""},
        {"name control", "CityName", u"杭\u0007州"_s},
    };
    for (const Case& c : cases) {
        QJsonObject bad = goodCity(u"0592"_s);
        // A null QJsonValue marks a case in which the member is removed instead of set.
        if (c.value.isNull()) bad.remove(QLatin1String(c.key));
        else bad.insert(QLatin1String(c.key), c.value);
        // The first, good entry always survives, so each case expects exactly one city and one
        // dropped entry.
        const auto parsed = CityList::parse(listOf({goodCity(u"0571"_s), bad}));
        ASSERT_TRUE(parsed) << c.what;
        EXPECT_EQ(parsed->cities.size(), 1) << c.what;
        EXPECT_EQ(parsed->dropped.size(), 1) << c.what;
    }
    // A second entry with the same code, and entries that are not objects.
    const auto parsed = CityList::parse(listOf({goodCity(u"0571"_s), goodCity(u"0571"_s), 5, "x"}));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->cities.size(), 1);
    EXPECT_EQ(parsed->dropped.size(), 3);
    // Not a list at all.
    EXPECT_FALSE(CityList::parse("<html>"));
    EXPECT_FALSE(CityList::parse("[1,2]"));
    EXPECT_FALSE(CityList::parse(R"({"cities": {}})"));
}

class CityListDownload : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // observeCityResult appends each download outcome, "1" or "0", to cityResults;
        // waitForCityResult(n) waits for n of them.
        observeCityResult();
    }
    QVariantList savedCities() { return LocalFiles::loadList(u"cities"_s); }
};

TEST_F(CityListDownload, ArrivingListFillsCitiesVersionAndFileAndASecondStartReadsItBack) {
    AppDelegate& a = launch();
    // The simulator's default list has four cities, served on the simulator's own port.
    ASSERT_TRUE(waitForCityResult());
    EXPECT_EQ(cityResults, QStringList{u"1"_s});
    ASSERT_EQ(a.cities.size(), 4);
    const QVariantMap hz = a.cities[0].toMap();
    EXPECT_EQ(hz.value("citycode").toString(), u"0571"_s);
    EXPECT_EQ(hz.value("cityname").toString(), u"杭州"_s);
    EXPECT_EQ(hz.value("trovuserverhostname").toString(), u"127.0.0.1"_s);
    EXPECT_EQ(hz.value("serverport").toString(), QString::number(bus->port()));
    EXPECT_EQ(a.versionInfo.value("vercode").toString(), u"320"_s);
    EXPECT_EQ(savedCities(), a.cities);
    EXPECT_TRUE(logged(u"城市列表获取成功"_s));

    // Second start: the saved list is there before the download answers.
    app.reset();
    // A second launch against a server answering 500 still has four cities from the file before
    // the answer arrives, and the failure leaves them there.
    cityList->setOverride(QString::fromLatin1(CityListService::kNewPath), 500, {});
    AppDelegate& b = launch();
    EXPECT_EQ(b.cities.size(), 4);
    ASSERT_TRUE(waitForCityResult(2));
    EXPECT_EQ(cityResults.last(), u"0"_s);
    EXPECT_EQ(b.cities.size(), 4);
}

TEST_F(CityListDownload, FujianEditionFetchesItsOwnList) {
    // The display name decides which list is fetched; this one has two cities.
    BundleInfo::mainBundle().displayName = u"福建Trovu"_s;
    AppDelegate& a = launch();
    ASSERT_TRUE(waitForCityResult());
    ASSERT_EQ(a.cities.size(), 2);
    EXPECT_EQ(a.cities[0].toMap().value("cityname").toString(), u"福州"_s);
}

TEST_F(CityListDownload, FailuresKeepTheListAndTheFile) {
    AppDelegate& a = launch();
    ASSERT_TRUE(waitForCityResult());
    const QVariantList before = a.cities;
    ASSERT_EQ(before.size(), 4);

    // Its code holds a path, so a list containing only this entry has no usable city and counts as
    // a failure.
    QJsonObject hostile = goodCity(u"../../etc"_s);
    struct Case {
        const char* what;
        int status;
        QByteArray body;
    } cases[] = {
        {"server error", 500, R"({"cities": []})"},
        {"not found", 404, {}},
        {"not JSON", 200, "<html>maintenance</html>"},
        {"empty list", 200, R"({"vercode": "1", "cities": []})"},
        {"only hostile entries", 200, listOf({hostile})},
    };
    // Counts results so far: the launch gave one, and each reload adds one.
    qsizetype expected = 1;
    for (const Case& c : cases) {
        cityList->setOverride(QString::fromLatin1(CityListService::kNewPath), c.status, c.body);
        a.reloadCitys();
        ASSERT_TRUE(waitForCityResult(++expected)) << c.what;
        EXPECT_EQ(cityResults.last(), u"0"_s) << c.what;
        EXPECT_EQ(a.cities, before) << c.what;
        EXPECT_EQ(savedCities(), before) << c.what;
    }
    EXPECT_TRUE(logged(u"城市列表获取失败"_s));

    // No network: nothing listens on the host any more.
    cityList.reset();
    a.reloadCitys();
    ASSERT_TRUE(waitForCityResult(++expected));
    EXPECT_EQ(cityResults.last(), u"0"_s);
    EXPECT_EQ(a.cities, before);
}

TEST_F(CityListDownload, HostileEntriesAreDroppedAndTheRestKept) {
    QJsonArray cities{goodCity(u"0571"_s)};
    QJsonObject h1 = goodCity(u"0572"_s);
    h1.insert("TrovuServerHostName", "evil.example:80/x");
    QJsonObject h2 = goodCity(u"0573"_s);
    h2.insert("ServerDir", "../../admin");
    cities.append(h1);
    cities.append(h2);
    cityList->setOverride(QString::fromLatin1(CityListService::kNewPath), 200, listOf(cities));
    AppDelegate& a = launch();
    ASSERT_TRUE(waitForCityResult());
    EXPECT_EQ(cityResults, QStringList{u"1"_s});
    ASSERT_EQ(a.cities.size(), 1);
    EXPECT_EQ(a.cities[0].toMap().value("citycode").toString(), u"0571"_s);
}

TEST_F(CityListDownload, CorruptSavedListIsSetAsideNotOverwrittenBlank) {
    // An unterminated property list that cannot be read at start.
    ASSERT_TRUE(DocumentStore::instance().writeFile(u"cities"_s, "<plist><array><dict>"));
    cityList->setOverride(QString::fromLatin1(CityListService::kNewPath), 500, {});
    AppDelegate& a = launch();
    EXPECT_TRUE(a.cities.isEmpty());
    ASSERT_TRUE(waitForCityResult());
    // The unreadable file is renamed with the cities.corrupt- prefix, and the failed download
    // writes no blank cities file in its place.
    const QStringList files = QDir(env->documentsDirectory()).entryList(QDir::Files);
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [](const QString& f) { return f.startsWith(u"cities.corrupt-"_s); }));
    EXPECT_FALSE(files.contains(u"cities"_s));
}

// A list longer than any operator's (28,000 cities, within the download's byte limit) is
// refused whole, whatever its entries hold, as a failed download is: the list and the file stay.
// A list of every county-level division of the country (about 2,850) is an operator's.
TEST_F(CityListDownload, AListLongerThanAnOperatorsIsRefusedAndTheSavedOneKept) {
    AppDelegate& a = launch();
    ASSERT_TRUE(waitForCityResult());
    const QVariantList before = a.cities;
    ASSERT_EQ(before.size(), 4);
    QJsonArray mostlyJunk = madeUpCities(4);
    // 28,000 plain numbers follow four valid cities, so the refusal counts entries rather than
    // usable cities.
    for (int i = 0; i < 28000; ++i) mostlyJunk.append(i);
    const struct {
        const char* what;
        QByteArray body;
        qsizetype expected;   // cities afterwards; 0: refused
    } cases[] = {
        {"28,000 valid cities", listOf(madeUpCities(28000)), 0},
        {"four cities among 28,000 other entries", listOf(mostlyJunk), 0},
        {"2,900 cities", listOf(madeUpCities(2900)), 2900},
    };
    qsizetype results = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Keeps each body under 4 MiB, so a refusal comes from the entry count and not from the
        // byte limit.
        ASSERT_LT(c.body.size(), 4 * 1024 * 1024);   // within the download's byte limit
        // Cleared so that the failure log line checked belongs to this case.
        logLines.clear();
        cityList->setOverride(QString::fromLatin1(CityListService::kNewPath), 200, c.body);
        a.reloadCitys();
        ASSERT_TRUE(waitForCityResult(++results));
        if (c.expected == 0) {
            EXPECT_EQ(cityResults.last(), u"0"_s);
            EXPECT_TRUE(logged(u"城市列表获取失败"_s));
            EXPECT_EQ(a.cities, before);
            EXPECT_EQ(savedCities(), before);
        } else {
            EXPECT_EQ(cityResults.last(), u"1"_s);
            EXPECT_EQ(a.cities.size(), c.expected);
            EXPECT_EQ(savedCities().size(), c.expected);
        }
    }
}

// A "cities" file of more cities than a list may have, kept by an earlier version, is set aside
// unread at the start (reading it held every start for seconds), in either form; the bytes stay
// beside. A file of an operator's size is read.
TEST_F(CityListDownload, ASavedListLongerThanAnyOperatorsIsSetAsideUnread) {
    QVariantList sameCity;
    // 28,000 copies of one entry for the binary case; the file is set aside unread, so what the
    // entries hold never matters.
    for (int i = 0; i < 28000; ++i) sameCity << QVariantMap{{"citycode", "0571"}, {"cityname", u"杭州"_s},
                                                           {"trovuserverhostname", "127.0.0.1"}, {"serverport", "8081"},
                                                           {"serverdir", "TrovuHZ"}};
    const struct {
        const char* what;
        QByteArray bytes;
        qsizetype expected;   // cities read; 0: set aside
    } cases[] = {
        {"XML of 28,000 cities", storedCitiesXml(28000), 0},
        {"binary of 28,000 cities", PropertyList::toBinary(sameCity).value_or(QByteArray()), 0},
        {"XML of 2,900 cities", storedCitiesXml(2900), 2900},
    };
    // The download always fails, so the cities come only from the stored file.
    cityList->setOverride(QString::fromLatin1(CityListService::kNewPath), 500, {});
    const QDir documents(env->documentsDirectory());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.isEmpty());
        // Removes the stored file and any copy set aside by the previous case, so that exactly one
        // aside copy can be expected.
        for (const QString& f : documents.entryList({u"cities*"_s}, QDir::Files)) ASSERT_TRUE(QFile::remove(documents.filePath(f)));
        ASSERT_TRUE(DocumentStore::instance().writeFile(u"cities"_s, c.bytes));
        cityResults.clear();
        AppDelegate& a = launch();
        // Checked before the download answers, so the count reflects only what was read from the
        // file.
        EXPECT_EQ(a.cities.size(), c.expected);
        ASSERT_TRUE(waitForCityResult());
        const QStringList aside = documents.entryList({u"cities.corrupt-*"_s}, QDir::Files);
        if (c.expected == 0) {
            ASSERT_EQ(aside.size(), 1);
            // The copy set aside keeps the stored bytes unchanged.
            EXPECT_EQ(DocumentStore::instance().readFile(aside[0]), c.bytes);
            EXPECT_FALSE(documents.exists(u"cities"_s));
        } else {
            EXPECT_TRUE(aside.isEmpty());
            // The first entry, marked selected in the stored XML, is still the selected one after
            // reading.
            EXPECT_EQ(a.cities[0].toMap().value("selected").toString(), u"1"_s);
        }
        // Dropped so that the next case launches a fresh app against its own stored file.
        app.reset();
    }
}
