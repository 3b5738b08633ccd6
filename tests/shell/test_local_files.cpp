/*
 * Tests for LocalFiles, which keeps per-city and app-wide files under the test documents
 * directory, and for PopHistory, the record of when notices were shown. Each test takes a fresh
 * AppDelegate from the ShellTest fixture's makeApp and changes its in-memory lists or settings. It
 * then saves them through LocalFiles and reloads them to compare. Unreadable files are expected to
 * be renamed with a .corrupt- suffix rather than overwritten, and failures are expected to appear
 * in the fixture's logLines.
 */
#include "shell_fixture.h"

#include "platform/DocumentStore.h"
#include "shell/LocalFiles.h"
#include "shell/PopHistory.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Uses the code as both city code and name; the file-name assertions below depend only on
// citycode.
QVariantMap city(const QString& code) {
    return {{u"citycode"_s, code}, {u"cityname"_s, code}};
}

// A route favourite with fixed stop texts, so two favourites differ only in routenumber and
// compare equal when built from the same route.
QVariantMap fav(const QString& route) {
    return {{u"routenumber"_s, route}, {u"upperordown"_s, u"0"_s}, {u"stationname"_s, u"武林广场"_s},
            {u"from_text"_s, u"火车东站"_s}, {u"to_text"_s, u"武林广场"_s}, {u"stationorder"_s, u"3"_s}};
}

// Lists only plain files, so a test sees exactly which documents were written or renamed.
QStringList documents(const TestEnvironment& env) { return QDir(env.documentsDirectory()).entryList(QDir::Files); }

}  // namespace

class LocalFilesTest : public ShellTest {};

// A file is named by the city code plus a kind suffix, for example citycode 0571 with kFavRoute
// gives 0571-fav-route. Switching currentCity and reloading must therefore swap in a wholly
// different set of lists.
TEST_F(LocalFilesTest, PerCityFilesRoundTripAndStaySeparate) {
    AppDelegate& a = makeApp();
    a.currentCity = city(u"0571"_s);
    a.routeFav.append(fav(u"B1路"_s));
    ASSERT_TRUE(LocalFiles::saveCityList(a, LocalFiles::kFavRoute, a.routeFav));
    a.historyOfQuery.append(QVariantMap{{u"type"_s, u"1"_s}, {u"routenumber"_s, u"7路"_s}});
    ASSERT_TRUE(LocalFiles::saveCityList(a, LocalFiles::kHistoryQuery, a.historyOfQuery));
    a.tranFav.append(QVariantMap{{u"from"_s, QVariantMap{{u"name"_s, u"A"_s}, {u"lat"_s, u"30.1"_s}, {u"lng"_s, u"120.1"_s}}},
                                 {u"to"_s, QVariantMap{{u"name"_s, u"B"_s}, {u"lat"_s, u"30.2"_s}, {u"lng"_s, u"120.2"_s}}}});
    ASSERT_TRUE(LocalFiles::saveCityList(a, LocalFiles::kFavTran, a.tranFav));
    EXPECT_TRUE(documents(*env).contains(u"0571-fav-route"_s));

    // Another city has none of it.
    a.currentCity = city(u"0592"_s);
    // The reload replaces the lists with those of 0592, which has no files yet, so all three come
    // back empty.
    LocalFiles::reloadFav(a);
    LocalFiles::reloadHistory(a);
    EXPECT_TRUE(a.routeFav.isEmpty() && a.tranFav.isEmpty() && a.historyOfQuery.isEmpty());
    a.routeFav.append(fav(u"1路"_s));
    // Writes 0592-fav-route, so the next step also proves that this save did not touch the 0571
    // file.
    LocalFiles::saveCityList(a, LocalFiles::kFavRoute, a.routeFav);

    // Back: the first city's entries, exactly.
    a.currentCity = city(u"0571"_s);
    LocalFiles::reloadFav(a);
    LocalFiles::reloadHistory(a);
    EXPECT_EQ(a.routeFav, QVariantList{fav(u"B1路"_s)});
    ASSERT_EQ(a.tranFav.size(), 1);
    // A nested map survives the round trip with its string values unchanged, not turned into
    // numbers.
    EXPECT_EQ(a.tranFav[0].toMap().value(u"to"_s).toMap().value(u"lat"_s).toString(), u"30.2"_s);
    EXPECT_EQ(a.historyOfQuery.size(), 1);

    // Clearing writes an empty list; the file stays.
    a.historyOfQuery.clear();
    LocalFiles::saveCityList(a, LocalFiles::kHistoryQuery, a.historyOfQuery);
    // Reads the raw file through DocumentStore to prove that an empty list was written rather than
    // the file being deleted.
    const auto r = DocumentStore::instance().readPropertyList(u"0571-history-query"_s);
    EXPECT_EQ(r.status, DocumentStore::ReadStatus::Ok);
    EXPECT_EQ(r.value.toList().size(), 0);

    // No city, or a code that is not a safe file name: nothing is read or written.
    a.currentCity = city(u"../0571"_s);
    // A code with a path step is refused for reading as well as writing, so nothing is loaded.
    LocalFiles::reloadFav(a);
    EXPECT_TRUE(a.routeFav.isEmpty());
    EXPECT_FALSE(LocalFiles::saveCityList(a, LocalFiles::kFavRoute, {fav(u"x"_s)}));
    // With no citycode at all, saving also reports failure.
    a.currentCity.clear();
    EXPECT_FALSE(LocalFiles::saveCityList(a, LocalFiles::kFavRoute, {fav(u"x"_s)}));
}

// Three kinds of bad file: bytes that are no property list, a property list whose top level is a
// dictionary, and a list mixing dictionaries with other values.
TEST_F(LocalFilesTest, UnreadableFilesAreSetAsideNotReplacedBlank) {
    AppDelegate& a = makeApp();
    a.currentCity = city(u"0571"_s);
    auto& store = DocumentStore::instance();
    ASSERT_TRUE(store.writeFile(u"0571-fav-route"_s, "garbage, not a property list"));
    ASSERT_TRUE(store.writePropertyList(u"0571-fav-tran"_s, QVariantMap{{u"x"_s, 1}}));   // a dictionary, not a list
    // Entries that are not dictionaries are dropped one by one instead of failing the whole file.
    ASSERT_TRUE(store.writePropertyList(u"0571-fav-map"_s, QVariantList{fav(u"ok"_s), u"stray text"_s, 5}));
    LocalFiles::reloadFav(a);
    EXPECT_TRUE(a.routeFav.isEmpty());
    EXPECT_TRUE(a.tranFav.isEmpty());
    EXPECT_EQ(a.mapFav, QVariantList{fav(u"ok"_s)});   // good entries kept
    const QStringList files = documents(*env);
    EXPECT_FALSE(files.contains(u"0571-fav-route"_s));
    // The rename adds text after .corrupt-, so the test matches by prefix and expects exactly one
    // such file.
    EXPECT_EQ(files.filter(u"0571-fav-route.corrupt-"_s).size(), 1);
    EXPECT_EQ(files.filter(u"0571-fav-tran.corrupt-"_s).size(), 1);
    EXPECT_TRUE(logged(u"0571-fav-route"_s));

    // The next change writes a fresh file beside the one set aside.
    a.routeFav.append(fav(u"B1路"_s));
    ASSERT_TRUE(LocalFiles::saveCityList(a, LocalFiles::kFavRoute, a.routeFav));
    // Two names now match: the fresh 0571-fav-route and the set-aside copy, which the save leaves
    // in place.
    EXPECT_EQ(documents(*env).filter(u"0571-fav-route"_s).size(), 2);

    // Config and personal files that cannot be read.
    ASSERT_TRUE(store.writeFile(u"config"_s, "\x01\x02"));
    // rate falls back to its default of 10 when the config file cannot be read.
    LocalFiles::reloadConfigs(a);
    EXPECT_EQ(a.rate, 10);
    EXPECT_EQ(documents(*env).filter(u"config.corrupt-"_s).size(), 1);
}

// A binary settings file whose one dictionary key is "城" followed by a NUL character (the
// parser library aborts on such a key): set aside like any unreadable file, defaults used.
TEST_F(LocalFilesTest, BinaryFileWithANulInAKeyIsSetAside) {
    AppDelegate& a = makeApp();
    // header, dict {key 1: value 2}, UTF-16 key "城\0", true, offset table, trailer
    const QByteArray bytes = QByteArray("bplist00") + QByteArray::fromHex("d10102" "6257ce0000" "09" "08 0b 10") +
                             QByteArray::fromHex("000000000000 01 01 0000000000000003 0000000000000000 0000000000000011");
    ASSERT_TRUE(DocumentStore::instance().writeFile(u"config"_s, bytes));
    LocalFiles::reloadConfigs(a);
    EXPECT_EQ(a.rate, 10);
    // The original name no longer exists; only the .corrupt- copy holds the bytes.
    EXPECT_FALSE(documents(*env).contains(u"config"_s));
    EXPECT_EQ(documents(*env).filter(u"config.corrupt-"_s).size(), 1);
}

// The store is pointed at a path under an ordinary file, so no directory can be created there.
// saveCityList must return false and log, and the list must stay in memory unchanged.
TEST_F(LocalFilesTest, FailedWriteIsLoggedAndTheChangeStaysInMemory) {
    AppDelegate& a = makeApp();
    a.currentCity = city(u"0571"_s);
    // The documents "directory" lies under a plain file: nothing can be created there.
    QFile blocker(env->documentsDirectory() + u"/blocker"_s);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    DocumentStore::instance().setDocumentsDirectory(blocker.fileName() + u"/docs"_s);
    a.routeFav.append(fav(u"B1路"_s));
    // Cleared just before the save, so any log line seen afterwards comes from the failed write.
    logLines.clear();
    EXPECT_FALSE(LocalFiles::saveCityList(a, LocalFiles::kFavRoute, a.routeFav));
    EXPECT_FALSE(logLines.isEmpty());
    EXPECT_EQ(a.routeFav.size(), 1);
}

TEST_F(LocalFilesTest, ConfigsLoadWithDefaultsAndMirrors) {
    AppDelegate& a = makeApp();
    // With no file the mirrors take their defaults: rate 10, and notify, appFontSize and vercode
    // 0.
    LocalFiles::reloadConfigs(a);   // no file
    EXPECT_EQ(a.rate, 10);
    EXPECT_EQ(a.notify, 0);
    EXPECT_EQ(a.appFontSize, 0);
    EXPECT_EQ(a.vercode, 0);

    // Includes an unknown key to show that configs is saved whole, not only the mirrored fields.
    a.configs = {{u"rate"_s, 5}, {u"notify"_s, 3}, {u"appFontSize"_s, 1}, {u"vercode"_s, 321}, {u"other"_s, u"kept"_s}};
    ASSERT_TRUE(LocalFiles::saveConfigs(a));
    a.configs.clear();
    LocalFiles::reloadConfigs(a);
    EXPECT_EQ(a.rate, 5);
    EXPECT_EQ(a.notify, 3);
    EXPECT_EQ(a.appFontSize, 1);
    EXPECT_EQ(a.vercode, 321);
    EXPECT_EQ(a.configs.value(u"other"_s).toString(), u"kept"_s);

    // A zero refresh interval stays (manual refresh only); an unknown reminder, font size or a
    // negative interval would break the screens: defaults instead.
    a.configs = {{u"rate"_s, 0}, {u"notify"_s, 9}, {u"appFontSize"_s, u"big"_s}};
    LocalFiles::saveConfigs(a);
    LocalFiles::reloadConfigs(a);
    EXPECT_EQ(a.rate, 0);
    // The checks below run after a save that holds only rate, so notify and appFontSize are absent
    // there and read as 0.
    a.configs = {{u"rate"_s, -5}};
    LocalFiles::saveConfigs(a);
    LocalFiles::reloadConfigs(a);
    EXPECT_EQ(a.rate, 10);
    EXPECT_EQ(a.notify, 0);
    EXPECT_EQ(a.appFontSize, 0);
}

// The user file does not depend on currentCity. loadUser gives an empty result before saveUser and
// again after removeUser.
TEST_F(LocalFilesTest, SignedInUserIsSavedAndRemoved) {
    EXPECT_FALSE(LocalFiles::loadUser());
    const QVariantMap user{{u"mobile"_s, u"13800000000"_s}, {u"cnname"_s, u"张三"_s}, {u"sex"_s, u"1"_s},
                           {u"regtime"_s, u"2026-01-01"_s}};
    ASSERT_TRUE(LocalFiles::saveUser(user));
    EXPECT_EQ(LocalFiles::loadUser(), user);
    // removeUser reports success after removing the file; a load afterwards finds nothing.
    EXPECT_TRUE(LocalFiles::removeUser());
    EXPECT_FALSE(LocalFiles::loadUser());
}

TEST_F(LocalFilesTest, AStopNameWithControlCharactersIsStoredWithoutThem) {
    // A text from the bus server with NUL, bell and escape, kept in a favourite.
    AppDelegate& a = makeApp();
    a.currentCity = {{u"citycode"_s, u"0591"_s}};
    // NUL, bell and escape are removed while carriage return and line feed survive. So 站, NUL, A,
    // bell, escape, CR LF, B comes back as 站A, CR LF, B.
    const QString dirty = u"站"_s + QChar(0) + u"A"_s + QChar(7) + QChar(0x1B) + u"\r\nB"_s;
    a.routeFav = {QVariantMap{{u"stationname"_s, dirty}, {u"routenumber"_s, u"1"_s}}};
    ASSERT_TRUE(LocalFiles::saveCityList(a, LocalFiles::kFavRoute, a.routeFav));
    a.routeFav.clear();
    LocalFiles::reloadFav(a);
    ASSERT_EQ(a.routeFav.size(), 1);
    EXPECT_EQ(a.routeFav.first().toMap().value(u"stationname"_s).toString(), u"站A\r\nB"_s);
}

// Reads the settinglist file: each getter opens the file again, and deleteDataFile returns true
// only when a file was there to delete.
TEST_F(LocalFilesTest, PreviousVersionSettings) {
    EXPECT_FALSE(LocalFiles::getSettingValueForKey(u"currentCity"_s).isValid());
    EXPECT_TRUE(LocalFiles::getCityNameFromOldVersion().isEmpty());
    EXPECT_FALSE(LocalFiles::deleteDataFile());

    ASSERT_TRUE(DocumentStore::instance().writePropertyList(
        u"settinglist"_s, QVariantMap{{u"currentCity"_s, u"厦门"_s}, {u"rate"_s, 5}}));
    EXPECT_EQ(LocalFiles::getCityNameFromOldVersion(), u"厦门"_s);
    EXPECT_EQ(LocalFiles::getSettingValueForKey(u"rate"_s).toInt(), 5);
    EXPECT_FALSE(LocalFiles::getSettingValueForKey(u"missing"_s).isValid());
    // Read again on every call.
    ASSERT_TRUE(DocumentStore::instance().writePropertyList(u"settinglist"_s, QVariantMap{{u"currentCity"_s, u"杭州"_s}}));
    EXPECT_EQ(LocalFiles::getCityNameFromOldVersion(), u"杭州"_s);
    EXPECT_TRUE(LocalFiles::deleteDataFile());
    EXPECT_TRUE(LocalFiles::getCityNameFromOldVersion().isEmpty());
    EXPECT_FALSE(LocalFiles::deleteDataFile());
}

class PopHistoryTest : public ShellTest {
protected:
    // Builds a local date-time at the given hour, noon by default.
    QDateTime day(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }
};

// An entry matches only when id, city code and mobile all agree. An empty mobile is its own key,
// not a wildcard, and getStatusForNewsId returns -1 when nothing matches.
TEST_F(PopHistoryTest, EntriesAreFoundByNoticeCityAndUser) {
    QVariantList h;
    PopHistory::addPopTimeForNewsId(h, 7, day(2026, 12, 1), 0, u"0571"_s, u"13800000000"_s);
    PopHistory::addPopTimeForNewsId(h, 7, day(2026, 12, 2), 2, u"0592"_s, u"13800000000"_s);
    PopHistory::addPopTimeForNewsId(h, 7, day(2026, 12, 3), 1, u"0571"_s, u""_s);
    ASSERT_EQ(h.size(), 3);
    const QVariantMap first = h[0].toMap();
    // Ids and statuses are stored as 64-bit integers, and the time as a yyyy-MM-dd text without
    // the hour.
    EXPECT_EQ(first.value(u"newsId"_s).typeId(), QMetaType::LongLong);
    EXPECT_EQ(first.value(u"time"_s).toString(), u"2026-12-01"_s);
    EXPECT_EQ(first.value(u"status"_s).typeId(), QMetaType::LongLong);

    struct Case {
        int64_t id;
        const char* city;
        const char* mobile;
        int64_t status;
    } cases[] = {
        {7, "0571", "13800000000", 0}, {7, "0592", "13800000000", 2}, {7, "0571", "", 1},
        {7, "0591", "13800000000", -1}, {8, "0571", "13800000000", -1}, {7, "0571", "13900000000", -1},
    };
    for (const Case& c : cases) {
        const QString cityCode = QString::fromLatin1(c.city), mobile = QString::fromLatin1(c.mobile);
        EXPECT_EQ(PopHistory::getStatusForNewsId(h, c.id, cityCode, mobile), c.status) << c.city << c.mobile;
        // checkExistForNewsId agrees with the status lookup: any stored status, 0 included, counts
        // as present.
        EXPECT_EQ(PopHistory::checkExistForNewsId(h, c.id, cityCode, mobile), c.status >= 0) << c.city << c.mobile;
    }

    // Set: the matching entry takes the new time and status; the file holds the whole list.
    PopHistory::setPopTimeForNewsId(h, 7, day(2026, 12, 9), 1, u"0571"_s, u"13800000000"_s);
    EXPECT_EQ(h.size(), 3);
    EXPECT_EQ(PopHistory::getStatusForNewsId(h, 7, u"0571"_s, u"13800000000"_s), 1);
    AppDelegate& a = makeApp();
    LocalFiles::reloadPopHistory(a);
    EXPECT_EQ(a.popHistory, h);
    EXPECT_EQ(a.popHistory[0].toMap().value(u"time"_s).toString(), u"2026-12-09"_s);
}

TEST_F(PopHistoryTest, DueTimeCountsFromMidnightOfTheRecordedDay) {
    QVariantList h;
    // Recorded late in the evening of 12-11; schedule 2 days: due from 12-13 00:00.
    PopHistory::addPopTimeForNewsId(h, 1, day(2026, 12, 11, 23), 0, u"0571"_s, u""_s);
    // The virtual clock stands at 2026-12-13 08:00.
    EXPECT_TRUE(PopHistory::checkTimeNeedPopForNewsId(h, 1, 2, u"0571"_s, u""_s));
    // Three days would be due at the following midnight, 16 hours after the clock's 08:00, which
    // is why the advance below is exactly 16 hours.
    EXPECT_FALSE(PopHistory::checkTimeNeedPopForNewsId(h, 1, 3, u"0571"_s, u""_s));
    EXPECT_TRUE(PopHistory::checkTimeNeedPopForNewsId(h, 1, 0, u"0571"_s, u""_s));   // below 1: always
    // An id with no entry gives false, not true.
    EXPECT_FALSE(PopHistory::checkTimeNeedPopForNewsId(h, 2, 1, u"0571"_s, u""_s));  // no entry
    RunLoop::advance(16 * 3600.0);   // 2026-12-14 00:00
    EXPECT_TRUE(PopHistory::checkTimeNeedPopForNewsId(h, 1, 3, u"0571"_s, u""_s));
}

// A malformed entry ahead of a good one ends the search with -1, so the entry added later for the
// same keys is never reached.
TEST_F(PopHistoryTest, MalformedEntryStopsTheLookUp) {
    QVariantList h{u"not a dictionary"_s};
    PopHistory::addPopTimeForNewsId(h, 1, day(2026, 12, 1), 2, u"0571"_s, u""_s);
    EXPECT_EQ(PopHistory::getStatusForNewsId(h, 1, u"0571"_s, u""_s), -1);
    EXPECT_FALSE(PopHistory::checkTimeNeedPopForNewsId(h, 1, 1, u"0571"_s, u""_s));
    // An id that does not read as a number stops the search the same way.
    QVariantList bad{QVariantMap{{u"newsId"_s, u"x"_s}}};
    PopHistory::addPopTimeForNewsId(bad, 1, day(2026, 12, 1), 2, u"0571"_s, u""_s);
    EXPECT_EQ(PopHistory::getStatusForNewsId(bad, 1, u"0571"_s, u""_s), -1);
    // A readable id compares as an integer, whatever its stored type.
    QVariantList text{QVariantMap{{u"newsId"_s, u"1"_s}, {u"cityCode"_s, u"0571"_s}, {u"mobile"_s, u""_s},
                                  {u"status"_s, 2}, {u"time"_s, u"bad date"_s}}};
    // The status is found, but a time that does not parse makes the due check return false instead
    // of counting as overdue.
    EXPECT_EQ(PopHistory::getStatusForNewsId(text, 1, u"0571"_s, u""_s), 2);
    EXPECT_FALSE(PopHistory::checkTimeNeedPopForNewsId(text, 1, 1, u"0571"_s, u""_s));
}
