// The program's wiring: the command line, and the bus-server address it can impose.
#include "support/LaunchFixture.h"
#include "shell/web/WebHostPolicy.h"

#include "shell/web/WebHostPolicy.h"

#include <algorithm>

namespace {

TEST(AppWiringOptions, TheCommandLineIsReadOrRefusedWithAReason) {
    const struct {
        QStringList args;
        bool ok;
        const char* why;   // part of the error text when refused
    } cases[] = {
        {{}, true, ""},
        {{"--documents", "/tmp/d", "--edition", "福建Trovu", "--city-list", "127.0.0.1:18091", "--bus-server",
          "localhost:8081", "--map-search", "127.0.0.1:1", "--position", "30.27,120.15", "--no-launch-wait"},
         true, ""},
        {{"--tour", "out"}, true, ""},
        {{"--self-test"}, true, ""},
        {{"--city-list", "127.0.0.1"}, false, "--city-list"},
        {{"--bus-server", "127.0.0.1:0"}, false, "--bus-server"},
        {{"--bus-server", "127.0.0.1:70000"}, false, "--bus-server"},
        {{"--map-search", "a b:80"}, false, "--map-search"},
        {{"--city-list", "http://x:80"}, false, "--city-list"},
        {{"--position", "91,120"}, false, "--position"},
        {{"--position", "30.2"}, false, "--position"},
        {{"--documents", ""}, false, "--documents"},
        {{"--edition", " "}, false, "--edition"},
        {{"--self-test", "--tour", "x"}, false, "exclude"},
        {{"stray"}, false, "stray"},
        {{"--bogus"}, false, "bogus"},
    };
    for (const auto& c : cases) {
        QString error;
        const auto options = AppWiring::parse(c.args, &error);
        EXPECT_EQ(options.has_value(), c.ok) << c.args.join(' ').toStdString() << ": " << error.toStdString();
        if (!c.ok) {
            EXPECT_TRUE(error.contains(QLatin1String(c.why))) << error.toStdString();
        }
    }
    const auto all = AppWiring::parse({"--bus-server", "localhost:8081", "--position", "30.27,120.15"}, nullptr);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->busServer, "localhost:8081");
    EXPECT_EQ(all->mapSearch, AppOptions::kDefaultMapSearch);
    EXPECT_FALSE(all->selfTest);
}

class AppWiringTest : public LaunchFixture {};

TEST_F(AppWiringTest, TheShippedSettingsTrustNoLoopbackHostAndTheWebHostOptionAddsOne) {
    start();
    EXPECT_TRUE(WebHostPolicy::isTrusted(QUrl("https://m.trovu.cn/news")));   // the shipped file was read
    EXPECT_FALSE(WebHostPolicy::isTrusted(QUrl("http://127.0.0.1:18093/pages/bridge.html")));
    stop();
    // o is a local value, so setting webHost changes only this second start and not the fixture's
    // own options.
    AppOptions o = options();
    o.webHost = QStringLiteral("127.0.0.1:18093");
    start(o);
    EXPECT_TRUE(WebHostPolicy::isTrusted(QUrl("http://127.0.0.1:18093/pages/bridge.html")));
    stop();
    WebHostPolicy::setOperatorOrigins({});
}

// Two instances on the same documents must exclude each other. The second start returns false,
// creates no app and logs "already running". Once the first instance stops, its lock is free and a
// third instance starts.
TEST_F(AppWiringTest, ASecondStartOnTheSameDocumentsStopsBeforeWritingAndAFreedLockIsTakenAgain) {
    start();
    AppWiring second(options());
    // The log is emptied just before the second start, so the "already running" line can only come
    // from that attempt.
    logLines.clear();
    EXPECT_FALSE(second.start());
    EXPECT_EQ(second.app(), nullptr);
    EXPECT_TRUE(std::any_of(logLines.cbegin(), logLines.cend(),
                            [](const QString& l) { return l.contains("already running"); }));
    stop();
    AppWiring third(options());
    EXPECT_TRUE(third.start());
}

// Every city in the list names port 1, where nothing listens. The busServer option sends the city
// requests to the fixture's bus service instead. The city record keeps its own "serverport" of
// "1", and the request still carries the city's "serverdir", so only the address is replaced.
TEST_F(AppWiringTest, BusServerSendsEveryCityRequestToOneAddress) {
    // A city list whose cities name a bus server that is not there.
    CityListService deadEnds(QStringLiteral("127.0.0.1"), 1);
    ASSERT_NE(deadEnds.listen(0), 0);
    AppOptions o = options();
    o.cityListHost = QStringLiteral("127.0.0.1:%1").arg(deadEnds.port());
    o.busServer = QStringLiteral("127.0.0.1:%1").arg(bus->port());
    start(o);
    ASSERT_TRUE(waitForCityChoice());
    ASSERT_TRUE(chooseCity("厦门"));
    EXPECT_EQ(app().currentCity.value("serverport").toString(), "1");   // the list itself is kept
    ASSERT_TRUE(waitFor([&] { return !visitTypes().isEmpty(); }));
    EXPECT_EQ(bus->requests().first().dir, app().currentCity.value("serverdir").toString());
    stop();
    // After stop, no request context is left current.
    EXPECT_EQ(RequestContext::current(), nullptr);
}

// A running process has some resident memory, so anything over 1000 KB shows the status file was
// found and its value read.
TEST_F(AppWiringTest, ResidentMemoryIsReadFromTheProcessStatus) { EXPECT_GT(AppWiring::residentMemoryKb(), 1000); }

}  // namespace

namespace {

// Setting webHost rewrites each shipped page setting onto that host and port and keeps the path
// and query. loadDefaultSettings at the end puts the shipped values back for later tests.
TEST_F(AppWiringTest, TheShippedPagesFollowTheSimulatorsWebHost) {
    AppOptions o = options();
    o.webHost = QStringLiteral("127.0.0.1:39087");
    start(o);
    EXPECT_EQ(WebHostPolicy::setting("microblogPage"), "http://127.0.0.1:39087/pages/weibo.html");
    EXPECT_EQ(WebHostPolicy::setting("intranetTestPage"), "http://127.0.0.1:39087/dorvekClient/client/index?net=intranet");
    EXPECT_EQ(WebHostPolicy::setting("metroNetworkPage"), "http://127.0.0.1:39087/pages/metro.html");
    stop();
    WebHostPolicy::loadDefaultSettings();
}

}  // namespace
