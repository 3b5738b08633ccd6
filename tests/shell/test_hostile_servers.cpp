// Every network client of the program against a server that never stops: an endless chunked
// body must be cut once the client holds about its bound (counted by what the server managed
// to send, not by time), and headers that never end must be given up at the client's deadline.
#include "platform/CardBraceletLink.h"
#include "platform/DocumentStore.h"
#include "platform/JsonHttpClient.h"
#include "platform/MapSearch.h"
#include "platform/OfflineMapStore.h"
#include "platform/RunLoop.h"
#include "platform/ui/MapTileLayer.h"
#include "platform/ui/RemoteImageLoader.h"
#include "protocol/CommandTypes.h"
#include "protocol/HttpProcessor.h"
#include "protocol/ProtocolSettings.h"
#include "protocol/RequestContext.h"
#include "shell/CityListRequest.h"
#include "sim/lib/HostileHttpServer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

using sim::HostileHttpServer;

constexpr qint64 kMiB = 1024 * 1024;
// What may sit between the server and the client besides the client's own bound: the
// kernel's socket buffers on loopback (up to 32 MiB received and 4 MiB sent here) and Qt's.
constexpr qint64 kInTransit = 48 * kMiB;

// How a client's exchange ended, filled on whatever thread the client reports on.
struct Ending {
    std::atomic<bool> over{false};
    QString text;   // the client's error, written before `over`
    void end(const QString& why) {
        text = why;
        over.store(true);
    }
};
using EndingPtr = std::shared_ptr<Ending>;

class BusContext : public RequestContext {
public:
    QVariantMap city;
    ProtocolSettings settings;
    QVariantMap currentCity() const override { return city; }
    QVariantMap user() const override { return {}; }
    double currentLatReal() const override { return 24.48; }
    double currentLngReal() const override { return 118.09; }
    QStringList encryptSupportVersions() const override { return {QStringLiteral("1.0")}; }
    const ProtocolSettings& protocolSettings() const override { return settings; }
    QString appStoreIdentifier() const override { return {}; }
    QString advertisingIdentifier() const override { return {}; }
};

class BusDelegate : public QObject, public HttpProcessorDelegate {
public:
    explicit BusDelegate(EndingPtr ending) : m_ending(std::move(ending)) {}
    void HttpRequestSucess(const HttpReply&, const QByteArray&, int32_t, HttpProcessor*) override { m_ending->end("success"); }
    void HttpRequestFaild(const HttpReply& reply, HttpProcessor*) override { m_ending->end(reply.errorText); }

private:
    EndingPtr m_ending;
};

class JsonDelegate : public QObject, public JsonHttpDelegate {
public:
    explicit JsonDelegate(EndingPtr ending) : m_ending(std::move(ending)) {}
    void requestFinished(JsonHttpClient*) override { m_ending->end("success"); }
    void requestFailed(JsonHttpClient* request) override { m_ending->end(QString::fromLatin1(toString(request->failure()))); }

private:
    EndingPtr m_ending;
};

class SearchDelegate : public QObject, public MapSearchDelegate {
public:
    explicit SearchDelegate(EndingPtr ending) : m_ending(std::move(ending)) {}
    void onPOISearchDone(const AMapPOISearchBaseRequest&, const AMapPOISearchResponse&) override { m_ending->end("success"); }
    void searchRequestDidFail(const QString& error) override { m_ending->end(error); }

private:
    EndingPtr m_ending;
};

constexpr auto kPackageCode = "330100";
constexpr qint64 kPackageBytes = 8 * kMiB;

// A saved package list naming one package of kPackageBytes, so that its download can start.
void saveOnePackageList(const QString& dir) {
    OfflineMapList list;
    list.version = QStringLiteral("1");
    OfflineItem item;
    item.name = QStringLiteral("杭州");
    item.adcode = QLatin1String(kPackageCode);
    item.size = kPackageBytes;
    item.sha256 = QString(64, QLatin1Char('0'));
    list.municipalities.append(item);
    QDir().mkpath(dir);
    QFile file(QDir(dir).filePath(QStringLiteral("list.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(list.toJson());
}

// The tile layer has no callback: its fetch is over when nothing is in flight or queued.
bool tilesSettled() { return MapTileLayer::shared().inFlight() == 0 && MapTileLayer::shared().queued() == 0; }

// One client of the program, started through its own entry point against `server`.
struct Client {
    const char* name;
    qint64 bound;            // the most of a body it may hold (its documented limit)
    double deadlineSeconds;  // the longest an exchange may take, from the request on
    bool virtualDeadline;    // its deadline follows RunLoop::advance (else real time)
    std::function<EndingPtr(QObject* owner, const HostileHttpServer& server)> start;
};

class HostileServers : public ::testing::Test {
protected:
    void SetUp() override {
        context.settings.signText = QStringLiteral("test-secret");
        RequestContext::setCurrent(&context);
    }
    void TearDown() override {
        RequestContext::setCurrent(nullptr);
        MapTileLayer::shared().setUrlTemplate({});
        MapTileLayer::shared().reload();
        OfflineMapStore::shared().resetForTest();
        OfflineMapStore::shared().setServiceAddress({});
        OfflineMapStore::shared().setDirectory({});
        CardBraceletLink::setServiceAddress({});
    }

    std::vector<Client> clients() {
        return {
            {"city list", 4 * kMiB, 15, true,
             [](QObject* owner, const HostileHttpServer& server) {
                 auto ending = std::make_shared<Ending>();
                 auto* request = new CityListRequest(
                     QUrl(server.base() + "/city/list"), owner, [ending](const QByteArray&) { ending->end("success"); },
                     [ending](const QString& message) { ending->end(message); });
                 request->start();
                 return ending;
             }},
            {"bus server", 16 * kMiB, 15, true,
             [this](QObject* owner, const HostileHttpServer& server) {
                 auto ending = std::make_shared<Ending>();
                 context.city = {{"citycode", "0592"},
                                 {"cityname", QStringLiteral("厦门")},
                                 {"trovuserverhostname", "127.0.0.1"},
                                 {"serverport", QString::number(server.port())},
                                 {"serverdir", "xiamen"}};
                 auto* delegate = new BusDelegate(ending);
                 delegate->setParent(owner);
                 (new HttpProcessor(QByteArray::fromHex("00000005"), CommandType::kVisit, delegate))->beginRequest();
                 return ending;
             }},
            {"JSON over HTTP (user centre, top-up, wallet)", 256 * 1024, 15, true,
             [](QObject* owner, const HostileHttpServer& server) {
                 auto ending = std::make_shared<Ending>();
                 auto* delegate = new JsonDelegate(ending);
                 delegate->setParent(owner);
                 auto* request = new JsonHttpClient(JsonHttpClient::address(QUrl(server.base()), "/user/login", {}));
                 request->setDelegate(delegate);
                 request->startAsynchronous();
                 return ending;
             }},
            {"map search", 256 * 1024, 10, true,
             [](QObject* owner, const HostileHttpServer& server) {
                 auto ending = std::make_shared<Ending>();
                 auto* delegate = new SearchDelegate(ending);
                 delegate->setParent(owner);
                 auto* search = new MapSearch(owner);
                 MapSearch::setServiceAddress(QUrl(server.base()));
                 search->setDelegate(delegate);
                 AMapPOIKeywordsSearchRequest request;
                 request.keywords = QStringLiteral("火车站");
                 request.city = QStringLiteral("厦门");
                 search->AMapPOIKeywordsSearch(request);
                 return ending;
             }},
            {"remote image", 2 * kMiB, 10, true,
             [](QObject* owner, const HostileHttpServer& server) {
                 auto ending = std::make_shared<Ending>();
                 RemoteImageLoader::load(QUrl(server.base() + "/banner.png"), owner, [ending](const QPixmap& pixmap) {
                     ending->end(pixmap.isNull() ? "no picture" : "success");
                 });
                 return ending;
             }},
            {"map tiles", 1 * kMiB, 15, true,
             [](QObject*, const HostileHttpServer& server) {
                 MapTileLayer& layer = MapTileLayer::shared();
                 EXPECT_TRUE(layer.setUrlTemplate(server.base() + "/tiles/{z}/{x}/{y}.png"));
                 (void)layer.tile({15, 26000, 13000});
                 EXPECT_FALSE(tilesSettled());
                 auto ending = std::make_shared<Ending>();
                 auto* watch = new QTimer(&layer);
                 QObject::connect(watch, &QTimer::timeout, watch, [ending, watch] {
                     if (!tilesSettled()) return;
                     ending->end(MapTileLayer::shared().cachedTile({15, 26000, 13000}).isNull() ? "no tile" : "success");
                     watch->deleteLater();
                 });
                 watch->start(5);
                 return ending;
             }},
            {"offline package list", 1 * kMiB, 30, false,
             [](QObject*, const HostileHttpServer& server) {
                 auto ending = std::make_shared<Ending>();
                 OfflineMapStore::shared().setServiceAddress(server.hostPort());
                 OfflineMapStore::shared().checkNewestVersion([ending](bool refresh) {
                     ending->end(refresh ? "success" : "no list");
                 });
                 return ending;
             }},
            {"offline package", kPackageBytes, 30, false,
             [](QObject*, const HostileHttpServer& server) {
                 auto ending = std::make_shared<Ending>();
                 OfflineMapStore& store = OfflineMapStore::shared();
                 const QString dir = DocumentStore::instance().documentsDirectory() + "/offline-maps";
                 saveOnePackageList(dir);
                 store.setDirectory(dir);
                 store.setServiceAddress(server.hostPort());
                 const auto item = store.item(QLatin1String(kPackageCode));
                 EXPECT_TRUE(item.has_value());
                 if (!item) return ending;
                 store.download(*item, false, [ending](const OfflineItem&, OfflineMapStage stage, qint64, qint64) {
                     if (stage == OfflineMapStage::Error) ending->end("error");
                     else if (stage == OfflineMapStage::Completed || stage == OfflineMapStage::Cancelled) ending->end("other end");
                 });
                 return ending;
             }},
            {"bracelet", 64 * 1024, 15, false,
             [](QObject*, const HostileHttpServer& server) {
                 auto ending = std::make_shared<Ending>();
                 CardBraceletLink::setServiceAddress(server.hostPort());
                 (void)QtConcurrent::run([ending] {
                     const CardBraceletLink::Result result = CardBraceletLink::get(QStringLiteral("/bracelet/scan"));
                     ending->end(result.outcome == CardBraceletLink::Outcome::Answered ? "success" : "no answer");
                 });
                 return ending;
             }},
        };
    }

    TestEnvironment env;
    BusContext context;
};

// An endless chunked body: each client stops taking it once it holds about its bound and ends
// the exchange with its error, whatever the chunk announced.
TEST_F(HostileServers, AnEndlessChunkIsCutAtEachClientsBound) {
    for (const Client& client : clients()) {
        SCOPED_TRACE(client.name);
        HostileHttpServer server(HostileHttpServer::Reply::EndlessChunk);
        QObject owner;
        const EndingPtr ending = client.start(&owner, server);
        ASSERT_TRUE(TestEnvironment::spinUntil([&] { return ending->over.load(); }, 60000));
        EXPECT_NE(ending->text, "success");
        EXPECT_EQ(server.requests(), 1);
        // What the server got out: the client's bound and what is in transit, not the server's cap.
        EXPECT_LT(server.written(), client.bound + kInTransit) << server.written() / kMiB << " MiB sent";
        EXPECT_LT(server.written(), HostileHttpServer::kDefaultCapBytes);
        // The connection goes with the exchange.
        EXPECT_TRUE(TestEnvironment::spinUntil([&] { return server.closedByClient() == 1; }));
    }
}

// Headers that never end, sent as fast as the client takes them or a byte at a time: the
// client gives up at the headers' bound or at its deadline from the request on, with its
// error, and closes the connection; nothing of it stays at work.
TEST_F(HostileServers, HeadersThatNeverEndAreGivenUp) {
    for (const Client& client : clients()) {
        SCOPED_TRACE(client.name);
        {
            HostileHttpServer server(HostileHttpServer::Reply::EndlessHeaders);
            QObject owner;
            const EndingPtr ending = client.start(&owner, server);
            ASSERT_TRUE(TestEnvironment::spinUntil([&] { return ending->over.load(); }, 60000));
            EXPECT_NE(ending->text, "success");
            EXPECT_LT(server.written(), kInTransit);
            EXPECT_TRUE(TestEnvironment::spinUntil([&] { return server.closedByClient() == 1; }));
        }
        if (!client.virtualDeadline) continue;   // real time: its deadline is too long for a test
        HostileHttpServer server(HostileHttpServer::Reply::TricklingHeaders);
        QObject owner;
        const EndingPtr ending = client.start(&owner, server);
        ASSERT_TRUE(TestEnvironment::spinUntil([&] { return server.requests() == 1; }));
        TestEnvironment::spinUntil([] { return false; }, 200);   // headers trickle meanwhile
        EXPECT_FALSE(ending->over.load());
        RunLoop::advance(client.deadlineSeconds + 1);
        ASSERT_TRUE(TestEnvironment::spinUntil([&] { return ending->over.load(); }));
        EXPECT_NE(ending->text, "success");
        EXPECT_TRUE(TestEnvironment::spinUntil([&] { return server.closedByClient() == 1; }));
    }
}

// One tile server answering one tile in several with headers that never end, as fast as they
// are taken: the other tiles still come, and the hostile fetch ends and closes its connection.
TEST_F(HostileServers, OneHostileTileLeavesTheOthersComing) {
    const QByteArray png = HostileHttpServer::plainTile(Qt::darkGreen);
    HostileHttpServer server(HostileHttpServer::Reply::EndlessHeaders, HostileHttpServer::kDefaultCapBytes,
                             QByteArrayLiteral("/15/0/"), png);
    MapTileLayer& layer = MapTileLayer::shared();
    ASSERT_TRUE(layer.setUrlTemplate(server.base() + "/{z}/{x}/{y}.png"));
    const int before = layer.fetchesStarted();
    (void)layer.tile({15, 0, 7});   // the hostile one, asked first
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return server.written() > 0; }));
    for (int x = 1; x <= 12; ++x) (void)layer.tile({15, x, 7});
    EXPECT_TRUE(TestEnvironment::spinUntil([&] {
        for (int x = 1; x <= 12; ++x)
            if (layer.cachedTile({15, x, 7}).isNull()) return false;
        return true;
    }, 20000));
    EXPECT_TRUE(TestEnvironment::spinUntil(tilesSettled));
    EXPECT_EQ(layer.fetchesStarted() - before, 13);
    EXPECT_TRUE(layer.cachedTile({15, 0, 7}).isNull());
    EXPECT_TRUE(TestEnvironment::spinUntil([&] { return server.closedByClient() == 1; }));
}

}  // namespace
