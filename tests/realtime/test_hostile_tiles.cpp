// Tiles made to cost more than they look: text and image data that inflate far beyond a
// tile, JPEGs of endless scans, tiles that trickle in, and decoding kept off the main thread.
#include "platform/ui/MKMapView.h"
#include "platform/ui/MapTileLayer.h"
#include "sim/lib/HostileTiles.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QImage>
#include <QImageWriter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct TileLayerReset {
    ~TileLayerReset() {
        MapTileLayer::shared().setUrlTemplate({});
        MapTileLayer::shared().reload();
    }
};

QByteArray encoded(const char* format, const std::function<void(QImageWriter&)>& setUp = {}) {
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (setUp) setUp(writer);
    writer.write(image);
    return bytes;
}

// Serves each tile's bytes by its column, on loopback.
struct TileServer {
    QHttpServer server;
    QHash<int, QByteArray> byColumn;
    quint16 port = 0;
    TileServer() {
        server.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            const int x = request.url().path().section(QLatin1Char('/'), 2, 2).toInt();
            if (byColumn.contains(x)) return responder.write(byColumn.value(x), "image/png");
            responder.write(QHttpServerResponder::StatusCode::NotFound);
        });
        port = server.listen(QHostAddress::LocalHost, 0);
    }
    [[nodiscard]] QString urlTemplate() const { return QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(port); }
};

// A package holding the same bytes for every tile.
class EveryTileStore : public MapTileStore {
public:
    explicit EveryTileStore(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    [[nodiscard]] Lookup tileData(const MapTileKey&, QByteArray* data) const override {
        *data = m_bytes;
        return Lookup::Tile;
    }

private:
    QByteArray m_bytes;
};

bool settled() { return MapTileLayer::shared().inFlight() == 0 && MapTileLayer::shared().queued() == 0; }

// 256 x 256 RGBA, 8 bits a channel, Adam7: the seven passes' rows (a filter byte and 4 bytes
// a pixel), by the Adam7 pass sizes (PNG, W3C): 32x32, 32x32, 64x32, 64x64, 128x64,
// 128x128, 256x128.
constexpr qint64 kInterlacedBytes = 32 * 129 + 32 * 129 + 32 * 257 + 64 * 257 + 64 * 513 + 128 * 513 + 128 * 1025;
constexpr qint64 kRowsBytes = 256 * (4 * 256 + 1);

}  // namespace

// A tile is its pixels: text and colour data ride along for free no longer, a file whose image
// data inflate beyond its header or that holds thousands of scans is refused, and what is
// kept counts what it holds.
TEST(HostileTiles, OnlyThePixelsOfATileAreKept) {
    TestEnvironment env;
    TileLayerReset reset;
    const struct {
        int x;
        QByteArray bytes;
        bool kept;
        const char* what;
    } cases[] = {
        {1, encoded("png"), true, "plain PNG"},
        {2, encoded("jpeg", [](QImageWriter& w) { w.setProgressiveScanWrite(true); }), true, "progressive JPEG"},
        {3, encoded("png", [](QImageWriter& w) { w.setText(QStringLiteral("Comment"), QString(60000, QLatin1Char('t'))); }),
         true, "PNG with a text chunk"},
        {4, sim::textChunkPng(8, 1 << 20), true, "PNG with 8 zTXt chunks of 1 MiB each"},
        {5, encoded("jpeg", [](QImageWriter& w) { w.setText(QStringLiteral("Description"), QString(60000, QLatin1Char('c'))); }),
         true, "JPEG with a comment"},
        {6, sim::pngOf(256, 256, kInterlacedBytes, true), true, "interlaced PNG"},
        {7, sim::pngOf(256, 256, kRowsBytes), true, "PNG of exactly its rows"},
        {8, sim::pngOf(256, 256, qint64(64) << 20), false, "PNG whose image data inflate to 64 MiB"},
        {9, sim::pngOf(256, 256, kRowsBytes + 1), false, "PNG with a byte of image data too many"},
        {10, sim::pngOf(256, 256, kRowsBytes - 1025), false, "PNG a row short"},
        {11, sim::manyScanJpeg(5000), false, "JPEG with 5000 empty scans"},
    };
    TileServer server;
    ASSERT_NE(server.port, 0);
    for (const auto& c : cases) server.byColumn.insert(c.x, c.bytes);
    MapTileLayer& layer = MapTileLayer::shared();
    ASSERT_TRUE(layer.setUrlTemplate(server.urlTemplate()));
    for (const auto& c : cases) (void)layer.tile({15, c.x, 1});
    ASSERT_TRUE(TestEnvironment::spinUntil(settled, 30000));
    int kept = 0;
    for (const auto& c : cases) {
        ASSERT_LE(c.bytes.size(), MapTileLayer::kMaxTileBytes) << c.what;
        const QImage tile = layer.cachedTile({15, c.x, 1});
        EXPECT_EQ(!tile.isNull(), c.kept) << c.what;
        if (tile.isNull()) continue;
        ++kept;
        EXPECT_EQ(tile.size(), QSize(256, 256)) << c.what;
        EXPECT_TRUE(tile.textKeys().isEmpty()) << c.what << ": " << tile.textKeys().join(QLatin1Char(',')).toStdString();
    }
    // Each tile kept is counted by its pixels, and holds nothing more.
    EXPECT_EQ(layer.memoryBytes(), qsizetype(kept) * 256 * 256 * 4);
}

// The picture of a package's tile is decoded on another thread and arrives later: the
// lookup itself decodes nothing; a picture that comes back after its package went is dropped.
TEST(HostileTiles, StoreTilesAreDecodedOffTheMainThread) {
    TestEnvironment env;
    TileLayerReset reset;
    MapTileLayer& layer = MapTileLayer::shared();
    EveryTileStore store(encoded("png"));
    layer.addStore(&store);
    auto map = std::make_unique<MKMapView>(QRect(0, 0, 375, 600));
    map->setZoomLevel(16);
    map->setCenterCoordinate({30.2730, 120.1650});
    bool arrived = false;
    QObject::connect(&layer, &MapTileLayer::tileArrived, map.get(), [&] { arrived = true; });
    EXPECT_TRUE(layer.cachedTile({16, 3, 3}).isNull());   // asked: being decoded
    (void)map->grab();
    EXPECT_EQ(map->paintStats().tiles, 0);
    EXPECT_GT(layer.inFlight(), 0);
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return arrived && settled(); }, 30000));
    EXPECT_FALSE(layer.cachedTile({16, 3, 3}).isNull());
    (void)map->grab();
    EXPECT_GT(map->paintStats().tiles, 0);

    // Removed while its tiles are being decoded: none of them is kept.
    EveryTileStore other(encoded("jpeg"));
    layer.removeStore(&store);
    layer.addStore(&other);
    EXPECT_TRUE(layer.cachedTile({17, 5, 5}).isNull());
    layer.removeStore(&other);
    TestEnvironment::spinUntil([] { return false; }, 300);
    EXPECT_TRUE(layer.cachedTile({17, 5, 5}).isNull());
    EXPECT_EQ(layer.memoryBytes(), 0);

    // The map view going while tiles are decoded for it costs nothing.
    layer.addStore(&store);
    (void)map->grab();
    map.reset();
    EXPECT_TRUE(TestEnvironment::spinUntil(settled, 30000));
    layer.removeStore(&store);
}

// A tile that trickles in a byte at a time is given up at its deadline for the whole
// transfer, and its fetch slot goes to the next tile.
TEST(HostileTiles, TricklingTilesGiveUpTheirSlotsAtTheDeadline) {
    TestEnvironment env;
    TileLayerReset reset;
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    int connections = 0;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            ++connections;
            socket->setParent(&server);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                if (!socket->readAll().contains("\r\n\r\n") || socket->property("answered").toBool()) return;
                socket->setProperty("answered", true);
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 100000\r\n\r\n");
                auto* drip = new QTimer(socket);   // a byte every 50 ms: never idle, never done
                QObject::connect(drip, &QTimer::timeout, socket, [socket] { socket->write("x"); });
                drip->start(50);
            });
        }
    });
    MapTileLayer& layer = MapTileLayer::shared();
    ASSERT_TRUE(layer.setUrlTemplate(QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(server.serverPort())));
    const int asked = MapTileLayer::kMaxInFlight + 2;
    const int before = layer.fetchesStarted();
    for (int x = 0; x < asked; ++x) (void)layer.tile({15, x, 7});
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return connections == MapTileLayer::kMaxInFlight; }));
    TestEnvironment::spinUntil([] { return false; }, 300);   // bytes trickle meanwhile
    EXPECT_EQ(layer.fetchesStarted() - before, MapTileLayer::kMaxInFlight);
    EXPECT_EQ(layer.queued(), 2);

    RunLoop::advance(MapTileLayer::kTimeoutMs / 1000.0 + 1);
    // The six gave up and freed their slots: the two waiting are fetched now.
    EXPECT_EQ(layer.fetchesStarted() - before, asked);
    EXPECT_EQ(layer.inFlight(), 2);
    EXPECT_EQ(layer.queued(), 0);
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return connections == asked; }));
    RunLoop::advance(MapTileLayer::kTimeoutMs / 1000.0 + 1);
    EXPECT_EQ(layer.inFlight(), 0);
    for (int x = 0; x < asked; ++x) EXPECT_TRUE(layer.cachedTile({15, x, 7}).isNull());
}
