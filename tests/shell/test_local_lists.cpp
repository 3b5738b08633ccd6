/*
 * Tests of the local stop and line lists. AppDelegate::loadLocalData first reads the city's saved
 * lists from the documents directory. It then asks the in-process bus server for newer versions
 * and, on a usable reply, replaces both the in-memory lists and the files. The fixture supplies
 * cityList, bus and logLines, and tests drive the event loop with spinUntil until the lists fill
 * or isCheckingLocalData turns false. Further cases cover how LocalLists reads XML, binary,
 * damaged or oversized files, how missing pinyin initials are made and saved, and the pinyin of
 * place names.
 */
#include "shell_fixture.h"

#include "platform/DocumentStore.h"
#include "platform/PropertyList.h"
#include "shell/CityList.h"
#include "shell/LocalFiles.h"
#include "shell/LocalLists.h"
#include "shell/Pinyin.h"
#include "protocol/CommandTypes.h"
#include "protocol/OnlineStationObj.h"
#include "protocol/RoutesVersionAndData.h"
#include "protocol/VersionParamObj.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

class LocalListsTest : public ShellTest {
protected:
    // A demo city of the simulator's list, aimed at the in-process bus server.
    QVariantMap demoCity(const QString& code) {
        // Parses the simulator's city list at the new path and returns the entry whose citycode
        // matches. Otherwise it returns an empty map, which callers assert against.
        const auto parsed = CityList::parse(cityList->listFor(QString::fromLatin1(CityListService::kNewPath)));
        for (const QVariant& c : parsed->cities)
            if (c.toMap().value(u"citycode"_s) == code) return c.toMap();
        return {};
    }
    // Waits until both lists hold something; each is filled by its own reply, so either may arrive
    // first.
    bool waitForLists(const AppDelegate& a) {
        return TestEnvironment::spinUntil([&] { return !a.localStations.isEmpty() && !a.localRoutes.isEmpty(); });
    }
};

// A first start fills both lists from the simulator, with initials made for each entry, and writes
// them to files. A second start reads those files.
TEST_F(LocalListsTest, VersionChecksFillTheListsAndTheFilesAndANextStartReadsThem) {
    AppDelegate& a = makeApp();
    a.currentCity = demoCity(u"0571"_s);
    ASSERT_FALSE(a.currentCity.isEmpty());
    // Starts the two version checks; the lists fill only after the event loop runs the replies.
    a.loadLocalData();
    // On timeout, the collected log is printed to show which step failed.
    ASSERT_TRUE(waitForLists(a)) << logLines.join(u'\n').toStdString();
    EXPECT_EQ(a.localStationVersion, u"20261213"_s);
    EXPECT_EQ(a.localRouteVersion, u"20261213"_s);
    ASSERT_EQ(a.localStations.size(), 20);   // every stop of the demo operator's lines
    EXPECT_EQ(a.localStations[0], (LocalStationObj{u"0571"_s, u"火车东站"_s, u"hcdz"_s}));
    ASSERT_EQ(a.localRoutes.size(), 8);   // B1路, 7路, 27路 and 夜1路, both ways
    const LocalRouteObj& r = a.localRoutes[0];
    EXPECT_EQ(r.cityCode, u"0571"_s);
    EXPECT_EQ(r.cityName, u"杭州"_s);
    EXPECT_EQ(r.routeNumber, u"B1路"_s);
    EXPECT_EQ(r.routeNumberPY, u"b1l"_s);
    EXPECT_EQ(r.upperOrDown, u"0"_s);
    EXPECT_EQ(r.from, u"火车东站"_s);
    EXPECT_EQ(r.fromPY, u"hcdz"_s);
    EXPECT_EQ(r.to, u"武林广场"_s);
    EXPECT_EQ(r.toPY, u"wlgc"_s);
    EXPECT_EQ(r.begintime, u"06:00"_s);
    EXPECT_EQ(r.endtime, u"22:00"_s);
    // The requests went to the city's server directory with the versions known before.
    ASSERT_EQ(bus->requests().size(), 2);
    // The request goes to the server directory given in the city's list entry.
    EXPECT_EQ(bus->requests()[0].dir, u"TrovuHZ"_s);

    // Next start: the saved lists are there at once, and an unchanged version keeps them.
    const auto stations = a.localStations;
    const auto routes = a.localRoutes;
    // Destroying the first AppDelegate and clearing the recorded requests makes the second start
    // depend only on the files written.
    app.reset();
    bus->clearRequests();
    AppDelegate& b = makeApp();
    b.currentCity = demoCity(u"0571"_s);
    b.loadLocalData();
    // Checked before any spin: loadLocalData puts the saved lists in place before it returns.
    EXPECT_EQ(b.localStations, stations);
    EXPECT_EQ(b.localRoutes, routes);
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return !b.isCheckingLocalData(); }));
    ASSERT_EQ(bus->requests().size(), 2);
    // The first request carries the saved station version, so the server can tell that nothing
    // changed.
    EXPECT_EQ(VersionParamObj::deserialize(bus->requests()[0].payload).stationVersion, u"20261213"_s);
    EXPECT_EQ(b.localStations, stations);
    // Compared again after the checks have finished, showing that unchanged versions leave the
    // lists as they were.
    EXPECT_EQ(b.localRoutes, routes);
}

// Each city's lists live in files named by its code, so switching city swaps the lists and files
// remain for both cities.
TEST_F(LocalListsTest, EachCityKeepsItsOwnListsAndFiles) {
    AppDelegate& a = makeApp();
    a.currentCity = demoCity(u"0571"_s);
    a.loadLocalData();
    ASSERT_TRUE(waitForLists(a));
    a.currentCity = demoCity(u"0592"_s);
    a.loadLocalData();   // the lists are the new city's at once: none saved yet
    EXPECT_TRUE(a.localStations.isEmpty());
    ASSERT_TRUE(waitForLists(a));
    EXPECT_EQ(a.localStations[0].stationName, u"厦门火车站"_s);
    EXPECT_EQ(a.localStations[0].stationNamePY, u"xmhcz"_s);
    a.currentCity = demoCity(u"0571"_s);
    // Switching back loads the 0571 files at once, without waiting for a reply.
    a.loadLocalData();
    EXPECT_EQ(a.localStations.size(), 20);
    EXPECT_EQ(a.localStations[0].cityCode, u"0571"_s);
    const QStringList files = QDir(env->documentsDirectory()).entryList(QDir::Files);
    for (const char* f : {"0571-stations", "0571-routes", "0592-stations", "0592-routes"})
        EXPECT_TRUE(files.contains(QLatin1String(f))) << f;
}

// Each reply is checked against the current city when it arrives. Both replies are for 0571 and
// are dropped with a log line, so nothing is stored in memory or on disk.
TEST_F(LocalListsTest, LateReplyForThePreviousCityIsDropped) {
    AppDelegate& a = makeApp();
    a.currentCity = demoCity(u"0571"_s);
    a.loadLocalData();
    a.currentCity = demoCity(u"0592"_s);   // the city changed before the replies came
    ASSERT_TRUE(TestEnvironment::spinUntil([&] {
        // Waits for both log lines, one per reply, so the test knows both replies were handled.
        return logLines.filter(u"of an earlier city dropped"_s).size() == 2;
    }));
    EXPECT_TRUE(a.localStations.isEmpty());
    EXPECT_TRUE(a.localRoutes.isEmpty());
    EXPECT_TRUE(a.localStationVersion.isEmpty());
    const QStringList files = QDir(env->documentsDirectory()).entryList(QDir::Files);
    EXPECT_TRUE(files.filter(u"-stations"_s).isEmpty());
    EXPECT_TRUE(files.filter(u"-routes"_s).isEmpty());
}

// A station reply with a new version but no stops is not taken, and a server error on the line
// check logs 数据异常. The old version and its single stop remain in memory and on file.
TEST_F(LocalListsTest, EmptyOrFailedReplyKeepsTheSavedLists) {
    const QString code = u"0571"_s;
    LocalLists::Stations saved = LocalLists::stationsFromNames({u"龙翔桥"_s}, code);
    saved.version = u"old"_s;
    ASSERT_TRUE(LocalLists::saveStations(code, saved));
    // The server announces a new version but sends no stops; then the line check fails.
    bus->setHandler(CommandType::kStationVersion, [](const BusServer::Request&) {
        OnlineStationObj reply;
        reply.stationVersion = u"new"_s;
        return BusServer::Reply{reply.serialize(), {}};
    });
    BusServer::Fault fault;
    fault.status = 500;
    bus->setFault(CommandType::kRouteVersion, fault);
    AppDelegate& a = makeApp();
    a.currentCity = demoCity(code);
    a.loadLocalData();
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return !a.isCheckingLocalData(); }));
    EXPECT_TRUE(logged(u"数据异常"_s));
    EXPECT_EQ(a.localStationVersion, u"old"_s);
    ASSERT_EQ(a.localStations.size(), 1);
    EXPECT_EQ(LocalLists::loadStations(code).version, u"old"_s);
}

TEST_F(LocalListsTest, UnreadableListFileIsSetAside) {
    ASSERT_TRUE(DocumentStore::instance().writeFile(u"0571-routes"_s, "not a plist"));
    // The damaged file is renamed with a .corrupt- suffix and loadRoutes returns empty lists.
    const LocalLists::Routes r = LocalLists::loadRoutes(u"0571"_s, u"杭州"_s);
    EXPECT_TRUE(r.routes.isEmpty());
    EXPECT_EQ(QDir(env->documentsDirectory()).entryList(QDir::Files).filter(u"0571-routes.corrupt-"_s).size(), 1);
    // Unsafe city codes name no file at all.
    EXPECT_FALSE(LocalLists::saveStations(u"../x"_s, {}));
    EXPECT_TRUE(LocalLists::loadStations(u"a/b"_s).stations.isEmpty());
}

// A start reads the pinyin stored with the lists ("zz" is deliberately not what the
// transliteration gives, so it shows where the value came from); a file written without them,
// or with a bad one, gets them made once and saved.
TEST_F(LocalListsTest, StartReadsStoredInitialsAndMendsFilesWithout) {
    const QString code = u"0571"_s;
    ASSERT_TRUE(LocalFiles::saveDictionary(
        u"0571-stations"_s, QVariantMap{{u"version"_s, u"7"_s},
                                        {u"stations"_s, QVariantList{u"火车东站"_s, u"武林广场"_s, u"龙翔桥"_s}},
                                        {u"initials"_s, QVariantList{u"zz"_s, u"<b>"_s}}}));
    ASSERT_TRUE(LocalFiles::saveDictionary(
        u"0571-routes"_s,
        QVariantMap{{u"version"_s, u"7"_s},
                    {u"routes"_s, QVariantList{QVariantMap{{u"routenumber"_s, u"B1路"_s}, {u"upperordown"_s, u"0"_s},
                                                           {u"from_text"_s, u"火车东站"_s}, {u"to_text"_s, u"武林广场"_s},
                                                           {u"routenumber_py"_s, u"zz"_s}, {u"from_py"_s, u"zzzzzz"_s}}}}}));
    // Stored initials are used as given even when they differ from the transliteration. The stored
    // <b> is made again, and a name with no stored entry gets one made.
    const LocalLists::Stations stations = LocalLists::loadStations(code);
    ASSERT_EQ(stations.stations.size(), 3);
    EXPECT_EQ(stations.stations[0].stationNamePY, u"zz"_s);     // stored
    EXPECT_EQ(stations.stations[1].stationNamePY, u"wlgc"_s);   // a bad entry: made again
    EXPECT_EQ(stations.stations[2].stationNamePY, u"lxq"_s);    // none stored: made
    const LocalLists::Routes routes = LocalLists::loadRoutes(code, u"杭州"_s);
    ASSERT_EQ(routes.routes.size(), 1);
    EXPECT_EQ(routes.routes[0].routeNumberPY, u"zz"_s);
    EXPECT_EQ(routes.routes[0].fromPY, u"hcdz"_s);   // longer than its name: not initials
    EXPECT_EQ(routes.routes[0].toPY, u"wlgc"_s);
    // Written again with every entry's initials.
    const auto saved = LocalFiles::loadDictionary(u"0571-stations"_s);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->value(u"initials"_s).toList(), (QVariantList{u"zz"_s, u"wlgc"_s, u"lxq"_s}));
    // A second load of the routes gives the same entries, so the mended file agrees with what the
    // first load returned.
    EXPECT_EQ(LocalLists::loadRoutes(code, u"杭州"_s).routes, routes.routes);
    const auto savedRoutes = LocalFiles::loadDictionary(u"0571-routes"_s);
    ASSERT_TRUE(savedRoutes);
    // to_py was missing from the file and is now stored.
    EXPECT_EQ(savedRoutes->value(u"routes"_s).toList().value(0).toMap().value(u"to_py"_s), QVariant(u"wlgc"_s));
}

// The lists are binary property lists, read straight into the entries; a list file of an
// earlier version (XML) is read the general way and written again in the binary form, once.
TEST_F(LocalListsTest, ListFilesAreBinaryAndAnXmlFileIsRewrittenOnce) {
    const QString code = u"0571"_s;
    // The first eight bytes tell the two forms apart: an XML declaration or the bplist00 magic.
    const auto fileStart = [](const QString& name) {
        return DocumentStore::instance().readFile(name).value_or(QByteArray()).left(8);
    };
    ASSERT_TRUE(LocalFiles::saveDictionary(
        u"0571-stations"_s, QVariantMap{{u"version"_s, u"7"_s},
                                        {u"stations"_s, QVariantList{u"火车东站"_s, u"武林广场"_s}},
                                        {u"initials"_s, QVariantList{u"hcdz"_s, u"wlgc"_s}}}));
    const QVariantMap route{{u"routenumber"_s, u"B1路"_s}, {u"upperordown"_s, u"1"_s}, {u"from_text"_s, u"火车东站"_s},
                            {u"to_text"_s, u"武林广场"_s}, {u"begintime"_s, u"06:00"_s}, {u"endtime"_s, u"22:00"_s},
                            {u"routenumber_py"_s, u"b1l"_s}, {u"from_py"_s, u"hcdz"_s}, {u"to_py"_s, u"wlgc"_s}};
    ASSERT_TRUE(LocalFiles::saveDictionary(u"0571-routes"_s,
                                           QVariantMap{{u"version"_s, u"8"_s}, {u"routes"_s, QVariantList{route}}}));
    // saveDictionary writes XML, so these files stand for lists kept in the older form.
    ASSERT_EQ(fileStart(u"0571-stations"_s), "<?xml ve");
    ASSERT_EQ(fileStart(u"0571-routes"_s), "<?xml ve");

    const LocalLists::Stations stations = LocalLists::loadStations(code);
    const LocalLists::Routes routes = LocalLists::loadRoutes(code, u"杭州"_s);
    EXPECT_EQ(stations.version, u"7"_s);
    // Initials pair with station names by position.
    EXPECT_EQ(stations.stations, (QList<LocalStationObj>{{code, u"火车东站"_s, u"hcdz"_s}, {code, u"武林广场"_s, u"wlgc"_s}}));
    EXPECT_EQ(routes.version, u"8"_s);
    ASSERT_EQ(routes.routes.size(), 1);
    // Fields in order: city code and name, line, its initials, direction, start stop and its
    // initials, end stop and its initials, then first and last times.
    EXPECT_EQ(routes.routes[0], (LocalRouteObj{code, u"杭州"_s, u"B1路"_s, u"b1l"_s, u"1"_s, u"火车东站"_s, u"hcdz"_s,
                                               u"武林广场"_s, u"wlgc"_s, u"06:00"_s, u"22:00"_s}));
    // Loading converted both files to the binary form.
    EXPECT_EQ(fileStart(u"0571-stations"_s), "bplist00");
    EXPECT_EQ(fileStart(u"0571-routes"_s), "bplist00");

    // The binary files read back the same, and are not written again.
    const QString path = DocumentStore::instance().pathFor(u"0571-stations"_s);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Back-dating the file lets the test see whether a later load rewrites it, since a rewrite
        // would move the modification date to now.
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
    }
    const LocalLists::Stations again = LocalLists::loadStations(code);
    EXPECT_EQ(again.stations, stations.stations);
    EXPECT_EQ(again.version, stations.version);
    EXPECT_EQ(QFileInfo(path).lastModified().date(), QDate(2020, 1, 1));
    const LocalLists::Routes routesAgain = LocalLists::loadRoutes(code, u"杭州"_s);
    EXPECT_EQ(routesAgain.routes, routes.routes);
    EXPECT_EQ(routesAgain.version, routes.version);
    // What LocalFiles reads of them is the same lists.
    EXPECT_EQ(LocalFiles::loadDictionary(u"0571-routes"_s)->value(u"routes"_s).toList(), QVariantList{route});
}

// Binary files with entries of other kinds read as the general reader reads them: texts trimmed,
// other entries left out, missing or bad initials made and the file written again.
TEST_F(LocalListsTest, BinaryFilesWithOddEntriesReadLikeAnyPropertyList) {
    const QString code = u"0571"_s;
    // Writes binary bytes directly, since saveDictionary writes XML; toBinary returns an optional
    // that is dereferenced here.
    const auto writeBinary = [](const QString& name, const QVariantMap& dict) {
        return DocumentStore::instance().writeFile(name, *PropertyList::toBinary(dict));
    };
    ASSERT_TRUE(writeBinary(u"0571-stations"_s,
                            QVariantMap{{u"version"_s, u" 9 "_s},
                                        {u"stations"_s, QVariantList{u"火车东站"_s, 5, u" 龙翔桥 "_s, u""_s}},
                                        {u"initials"_s, QVariantList{u"zz"_s, u"x"_s, 3}}}));
    // The version " 9 " is trimmed to 9. Initials pair by position in the stored list before
    // entries are dropped. 火车东站 takes zz; 龙翔桥, trimmed, sits at the place of the number 3 and gets
    // lxq made. The number 5 and the empty name are left out, and x goes with the 5.
    const LocalLists::Stations stations = LocalLists::loadStations(code);
    EXPECT_EQ(stations.version, u"9"_s);
    EXPECT_EQ(stations.stations, (QList<LocalStationObj>{{code, u"火车东站"_s, u"zz"_s}, {code, u"龙翔桥"_s, u"lxq"_s}}));
    // The file was rewritten with only the kept stations' initials.
    EXPECT_EQ(LocalFiles::loadDictionary(u"0571-stations"_s)->value(u"initials"_s).toList(),
              (QVariantList{u"zz"_s, u"lxq"_s}));

    ASSERT_TRUE(writeBinary(
        u"0571-routes"_s,
        QVariantMap{{u"version"_s, u"9"_s},
                    {u"routes"_s, QVariantList{u"not a dictionary"_s,
                                               QVariantMap{{u"routenumber"_s, u" 7路 "_s}, {u"from_text"_s, 12},
                                                           {u"to_text"_s, u"城站"_s}, {u"to_py"_s, u"cz"_s}},
                                               QVariantMap{{u"upperordown"_s, u"0"_s}}}}}));
    // The first entry is not a dictionary and the third has no routenumber. Only the middle one
    // stays: " 7路 " is trimmed and gets 7l made, the numeric from_text reads as empty, to_py cz is
    // kept, and absent fields are empty.
    const LocalLists::Routes routes = LocalLists::loadRoutes(code, u"杭州"_s);
    ASSERT_EQ(routes.routes.size(), 1);   // the entry without a line name is left out
    EXPECT_EQ(routes.routes[0], (LocalRouteObj{code, u"杭州"_s, u"7路"_s, u"7l"_s, u""_s, u""_s, u""_s, u"城站"_s,
                                               u"cz"_s, u""_s, u""_s}));
    // A second load gives the same route, so the rewritten file holds what was read.
    EXPECT_EQ(LocalLists::loadRoutes(code, u"杭州"_s).routes, routes.routes);

    // A binary file that does not read is set aside, as any unreadable file.
    ASSERT_TRUE(DocumentStore::instance().writeFile(u"0592-stations"_s, "bplist00" + QByteArray(40, '\x7f')));
    EXPECT_TRUE(LocalLists::loadStations(u"0592"_s).stations.isEmpty());
    EXPECT_EQ(QDir(env->documentsDirectory()).entryList(QDir::Files).filter(u"0592-stations.corrupt-"_s).size(), 1);
}

// Lists longer than any city's (the largest networks have about 1,600 lines, 3,200 line
// directions, and under 20,000 stop names) are refused whole with the usual error; the saved
// lists stay. A Beijing-sized list is taken.
TEST_F(LocalListsTest, ListsLongerThanACityHasAreRefusedAndTheSavedOnesKept) {
    // Each round saves the "old" lists again, points both handlers at replies of the given size
    // and starts a fresh AppDelegate, so the rounds do not depend on each other.
    const QString code = u"0571"_s;
    const struct {
        const char* what;
        int stops;
        int lines;
        bool taken;
    } cases[] = {
        {"200,000 stops and 40,000 lines", 200000, 40000, false},
        {"20,000 stops and 3,200 lines", 20000, 3200, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LocalLists::Stations savedStations = LocalLists::stationsFromNames({u"龙翔桥"_s}, code);
        savedStations.version = u"old"_s;
        ASSERT_TRUE(LocalLists::saveStations(code, savedStations));
        BusLineVerObj line;
        line.busName = u"7路"_s;
        LocalLists::Routes savedRoutes = LocalLists::routesFromLines({line}, code, u"杭州"_s);
        savedRoutes.version = u"old"_s;
        ASSERT_TRUE(LocalLists::saveRoutes(code, savedRoutes));
        OnlineStationObj stations;
        stations.stationVersion = u"new"_s;
        // Stop and line names are numbered so that none repeat.
        for (int i = 0; i < c.stops; ++i) stations.stations << u"站%1"_s.arg(i);
        RoutesVersionAndData routes;
        routes.routesVersion = u"new"_s;
        for (int i = 0; i < c.lines; ++i) {
            line.busName = u"%1路"_s.arg(i);
            routes.busLineQueryResultVer2.lines << line;
        }
        const BusServer::Reply stationReply{stations.serialize(), {}}, routeReply{routes.serialize(), {}};
        // Both checks now answer with the replies built above instead of the simulator's data.
        bus->setHandler(CommandType::kStationVersion, [&](const BusServer::Request&) { return stationReply; });
        bus->setHandler(CommandType::kRouteVersion, [&](const BusServer::Request&) { return routeReply; });
        logLines.clear();
        AppDelegate& a = makeApp();
        a.currentCity = demoCity(code);
        a.loadLocalData();
        // Building and reading replies this large takes time, so the wait limit is raised.
        ASSERT_TRUE(TestEnvironment::spinUntil([&] { return !a.isCheckingLocalData(); }, 120000));
        const QString expected = c.taken ? u"new"_s : u"old"_s;
        EXPECT_EQ(a.localStationVersion, expected);
        EXPECT_EQ(a.localRouteVersion, expected);
        EXPECT_EQ(a.localStations.size(), c.taken ? c.stops : 1);
        EXPECT_EQ(a.localRoutes.size(), c.taken ? c.lines : 1);
        EXPECT_EQ(LocalLists::loadStations(code).version, expected);
        EXPECT_EQ(LocalLists::loadRoutes(code, u"杭州"_s).version, expected);
        // A refusal logs 数据异常 once per list, two in all; an accepted reply logs none.
        EXPECT_EQ(logLines.filter(u"数据异常"_s).size(), c.taken ? 0 : 2);
        // Destroys the AppDelegate so the next round's makeApp builds a fresh one.
        app.reset();
    }
}

// List files longer than any city's (60,000 stop names, 15,000 line directions), kept by an
// earlier version, are set aside unread at the start, in either form; the version check then
// brings the server's lists.
TEST_F(LocalListsTest, ListFilesLongerThanACityHasAreSetAsideUnread) {
    // Files with 60,000 names and 15,000 routes exceed the limits, so loading sets both aside
    // without filling the lists; the simulator's reply then fills them.
    const QString code = u"0571"_s;
    QVariantList names, initials, routes;
    for (int i = 0; i < 60000; ++i) {
        names << u"站%1"_s.arg(i);
        initials << u"z%1"_s.arg(i);
    }
    for (int i = 0; i < 15000; ++i) routes << QVariantMap{{u"routenumber"_s, u"%1路"_s.arg(i)}, {u"routenumber_py"_s, u"%1l"_s.arg(i)}};
    const QVariantMap stationsFile{{u"version"_s, u"old"_s}, {u"stations"_s, names}, {u"initials"_s, initials}};
    const QVariantMap routesFile{{u"version"_s, u"old"_s}, {u"routes"_s, routes}};
    const QDir documents(env->documentsDirectory());
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "XML");
        // Removes every 0571 file, including the previous round's set-aside copies, so the count
        // of two below holds in both rounds.
        for (const QString& f : documents.entryList({u"0571-*"_s}, QDir::Files)) ASSERT_TRUE(QFile::remove(documents.filePath(f)));
        const auto bytes = [binary](const QVariantMap& v) { return binary ? PropertyList::toBinary(v) : PropertyList::toXml(v); };
        ASSERT_TRUE(DocumentStore::instance().writeFile(u"0571-stations"_s, bytes(stationsFile).value_or(QByteArray())));
        ASSERT_TRUE(DocumentStore::instance().writeFile(u"0571-routes"_s, bytes(routesFile).value_or(QByteArray())));
        AppDelegate& a = makeApp();
        a.currentCity = demoCity(code);
        a.loadLocalData();
        // Nothing from the oversized files is shown, even before a reply.
        EXPECT_TRUE(a.localStations.isEmpty());
        EXPECT_TRUE(a.localRoutes.isEmpty());
        EXPECT_EQ(documents.entryList({u"0571-stations.corrupt-*"_s, u"0571-routes.corrupt-*"_s}, QDir::Files).size(), 2);
        ASSERT_TRUE(waitForLists(a));
        EXPECT_EQ(a.localStations.size(), 20);   // the simulator's
        EXPECT_EQ(a.localRouteVersion, u"20261213"_s);
        app.reset();
    }
}

// Initials take the first letter of each Chinese syllable. Latin letters are lower-cased and
// digits kept, while spaces and brackets are dropped. The marked rows check characters whose
// reading in a place name differs from their usual one.
TEST(Pinyin, InitialsOfPlaceNames) {
    struct Case {
        const char* text;
        const char* py;
    } cases[] = {
        {"", ""},
        {"火车东站", "hcdz"},
        {"武林广场", "wlgc"},
        {"K1路", "k1l"},
        {"B1路(快)", "b1lk"},
        {"厦门火车站", "xmhcz"},   // 厦门 reads xia
        {"杭州大厦", "hzds"},      // 大厦 reads sha
        {"重庆路", "cql"},
        {"长沙路", "csl"},
        {"银行大楼", "yhdl"},
        {"东莞", "dg"},
        {"ABC 123", "abc123"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppDelegate::string2Pinyin(QString::fromUtf8(c.text)), QString::fromLatin1(c.py)) << c.text;
}
