// Raster tiles under the map: the simulator's drawing at known positions, the map view's
// fetching through the tile layer, and the layer's guards (address template, reply size,
// no refetch storm after a failure).
#include "platform/ui/MKMapView.h"
#include "platform/ui/MapTileLayer.h"
#include "shell/AppWiring.h"
#include "sim/lib/HostileMapFiles.h"
#include "sim/lib/TileService.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Tile and pixel of a position by the slippy-map formulas (the OpenStreetMap wiki's), worked
// out here apart from the code under test.
struct TilePixel {
    int x, y, px, py;
};
TilePixel slippy(double lat, double lng, int z) {
    const double n = std::exp2(z);
    const double fx = (lng + 180.0) / 360.0 * n;
    const double latRad = lat * M_PI / 180.0;
    const double fy = (1.0 - std::asinh(std::tan(latRad)) / M_PI) / 2.0 * n;
    return {int(fx), int(fy), int((fx - int(fx)) * 256), int((fy - int(fy)) * 256)};
}

bool isWater(QRgb c) { return qBlue(c) > qRed(c) + 40; }
bool isRoad(QRgb c) { return (qRed(c) >= 0xF8 && qGreen(c) >= 0xDC) && !isWater(c); }

struct TileLayerReset {
    ~TileLayerReset() {
        MapTileLayer::shared().setUrlTemplate({});
        MapTileLayer::shared().reload();
    }
};
}  // namespace

TEST(MapTiles, SimulatorDrawsWaterAndStreetsWhereTheyAre) {
    TileService service;
    sim::TileRenderer renderer(service.places());
    // West Lake's middle, and the crossing of two streets of Hangzhou's 0.003-degree grid.
    const struct {
        double lat, lng;
        int z;
        bool (*expect)(QRgb);
        const char* what;
    } cases[] = {
        {30.2460, 120.1445, 15, isWater, "lake"},
        {30.2730, 120.1650, 16, isRoad, "crossing"},
        {30.2730, 120.1680, 17, isRoad, "east-west street"},
    };
    for (const auto& c : cases) {
        const TilePixel t = slippy(c.lat, c.lng, c.z);
        const QImage tile = renderer.render(c.z, t.x, t.y);
        ASSERT_EQ(tile.size(), QSize(256, 256)) << c.what;
        EXPECT_TRUE(c.expect(tile.pixel(t.px, t.py))) << c.what << " " << std::hex << tile.pixel(t.px, t.py);
    }
    // A tile far from every city is plain.
    const TilePixel far = slippy(45.0, 90.0, 12);
    EXPECT_FALSE(renderer.touchesCity(12, far.x, far.y));
    EXPECT_TRUE(service.tilePng(2, 0, 0).isEmpty());            // below the zooms drawn
    EXPECT_TRUE(service.tilePng(12, 4096, 0).isEmpty());        // outside the world
}

TEST(MapTiles, MapViewFetchesAndDrawsTilesOnceEach) {
    TestEnvironment env;
    TileLayerReset reset;
    TileService service;
    ASSERT_NE(service.listen(0), 0);
    MapTileLayer& layer = MapTileLayer::shared();
    ASSERT_TRUE(layer.setUrlTemplate(service.urlTemplate()));

    MKMapView map(QRect(0, 0, 375, 600));
    map.setZoomLevel(16);
    map.setCenterCoordinate({30.2730, 120.1650});
    (void)map.grab();   // draws, asks for the tiles
    EXPECT_GT(layer.fetchesStarted(), 0);
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return layer.inFlight() == 0 && layer.queued() == 0; }));
    const int asked = layer.fetchesStarted();
    const QImage shot = map.takeSnapshot();
    EXPECT_GT(map.paintStats().tiles, 0);
    // The street crossing at the centre shows road colour, not the neutral background.
    EXPECT_TRUE(isRoad(shot.pixel(187, 300))) << std::hex << shot.pixel(187, 300);
    (void)map.grab();
    EXPECT_EQ(layer.fetchesStarted(), asked);   // from memory now
}

// A failed tile is asked again after 30 s (docs/PROTOCOL.md), not at every frame before, and
// a step of the time of day (a clock set, a suspend) neither shortens nor lengthens the wait.
TEST(MapTiles, AFailedTileWaitsItsTimeWhicheverWayTheClockJumps) {
    TestEnvironment env;
    TileLayerReset reset;
    QHttpServer server;
    QHash<QString, int> hits;
    server.setMissingHandler([&](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        ++hits[request.url().path()];
        responder.write(QHttpServerResponder::StatusCode::InternalServerError);
    });
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(port, 0);
    MapTileLayer& layer = MapTileLayer::shared();
    ASSERT_TRUE(layer.setUrlTemplate(QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(port)));
    const auto settled = [&] { return TestEnvironment::spinUntil([&] { return layer.inFlight() == 0; }); };
    const struct {
        const char* jump;
        double seconds;
    } cases[] = {{"none", 0}, {"-10 min", -600}, {"+5 min", 300}, {"+11 min", 660}};
    int x = 27320;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jump);
        const MapTileKey key{15, ++x, 13490};
        const QString path = QStringLiteral("/15/%1/13490.png").arg(x);
        EXPECT_TRUE(layer.tile(key).isNull());
        ASSERT_TRUE(settled());
        EXPECT_EQ(hits.value(path), 1);
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(layer.tile(key).isNull());
        RunLoop::shiftWallClock(c.seconds);
        EXPECT_TRUE(layer.tile(key).isNull());
        TestEnvironment::spinUntil([&] { return layer.inFlight() == 0; }, 200);
        EXPECT_EQ(hits.value(path), 1) << "asked again at once";
        RunLoop::advance(29);
        EXPECT_TRUE(layer.tile(key).isNull());
        TestEnvironment::spinUntil([&] { return layer.inFlight() == 0; }, 200);
        EXPECT_EQ(hits.value(path), 1) << "asked again before its wait";
        RunLoop::advance(2);
        EXPECT_TRUE(layer.tile(key).isNull());
        ASSERT_TRUE(settled());
        EXPECT_EQ(hits.value(path), 2) << "not asked again after its wait";
    }
}

TEST(MapTiles, OversizedTileIsRefused) {
    TestEnvironment env;
    TileLayerReset reset;
    QImage small(256, 256, QImage::Format_RGB32);
    small.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    QHttpServer server;
    server.setMissingHandler([&](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        // A readable picture either way; the big one trails a megabyte and more of padding.
        const bool big = request.url().path().startsWith(QLatin1String("/15/"));
        responder.write(big ? png + QByteArray(MapTileLayer::kMaxTileBytes + 1, '\0') : png, "image/png");
    });
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(port, 0);
    MapTileLayer& layer = MapTileLayer::shared();
    ASSERT_TRUE(layer.setUrlTemplate(QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(port)));
    (void)layer.tile({14, 1, 1});
    (void)layer.tile({15, 1, 1});
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return layer.inFlight() == 0 && layer.queued() == 0; }));
    EXPECT_FALSE(layer.cachedTile({14, 1, 1}).isNull());
    EXPECT_TRUE(layer.cachedTile({15, 1, 1}).isNull());
}

namespace {
QByteArray encoded(const QSize& size, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A package that holds the same bytes for every tile of one zoom level.
class OneZoomStore : public MapTileStore {
public:
    OneZoomStore(int z, QByteArray bytes) : m_z(z), m_bytes(std::move(bytes)) {}
    [[nodiscard]] Lookup tileData(const MapTileKey& key, QByteArray* data) const override {
        if (key.z != m_z) return Lookup::None;
        *data = m_bytes;
        return Lookup::Tile;
    }

private:
    int m_z;
    QByteArray m_bytes;
};
}  // namespace

TEST(MapTiles, OnlyTilesOfATilesSizeAreDecoded) {
    TestEnvironment env;
    TileLayerReset reset;
    // A bomb: some kilobytes on the wire, 4096 x 4096 x 4 bytes = 64 MiB once decoded.
    const QByteArray bomb = sim::bombPng(4096, 4096);
    ASSERT_LT(bomb.size(), 200 * 1024);
    const struct {
        int x;
        QByteArray bytes;
        bool kept;
        const char* what;
    } cases[] = {
        {1, encoded({256, 256}, "PNG"), true, "PNG tile"},
        {2, encoded({256, 256}, "JPEG"), true, "JPEG tile"},
        {3, bomb, false, "decompression bomb"},
        {4, encoded({300, 300}, "PNG"), false, "PNG of another size"},
        {5, encoded({256, 128}, "PNG"), false, "half a tile"},
        {6, encoded({256, 256}, "BMP"), false, "BMP"},
    };
    QHttpServer server;
    server.setMissingHandler([&](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        const int x = request.url().path().section(QLatin1Char('/'), 2, 2).toInt();
        for (const auto& c : cases)
            if (c.x == x) return responder.write(c.bytes, "image/png");
        responder.write(QHttpServerResponder::StatusCode::NotFound);
    });
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(port, 0);
    MapTileLayer& layer = MapTileLayer::shared();
    ASSERT_TRUE(layer.setUrlTemplate(QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(port)));
    for (const auto& c : cases) (void)layer.tile({15, c.x, 1});
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return layer.inFlight() == 0 && layer.queued() == 0; }));
    for (const auto& c : cases) {
        const QImage tile = layer.cachedTile({15, c.x, 1});
        EXPECT_EQ(!tile.isNull(), c.kept) << c.what;
        if (c.kept) {
            EXPECT_EQ(tile.size(), QSize(256, 256)) << c.what;
        }
    }
    // The memory counts the two tiles kept by their pixels, 4 bytes each.
    EXPECT_EQ(layer.memoryBytes(), 2 * 256 * 256 * 4);
    // The same bomb from an installed package is refused as well.
    OneZoomStore bombs(14, bomb);
    layer.addStore(&bombs);
    (void)layer.cachedTile({14, 3, 3});
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return layer.inFlight() == 0; }, 30000));
    EXPECT_TRUE(layer.cachedTile({14, 3, 3}).isNull());
    layer.removeStore(&bombs);
    // Tiles from memory stay within 160 tiles' worth of bytes however many are asked.
    OneZoomStore tiles(16, encoded({256, 256}, "PNG"));
    layer.addStore(&tiles);
    int arrived = 0;
    QObject context;
    QObject::connect(&layer, &MapTileLayer::tileArrived, &context, [&] { ++arrived; });
    for (int x = 0; x < 200; ++x) (void)layer.cachedTile({16, x, 5});
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return layer.inFlight() == 0; }, 60000));
    EXPECT_GT(arrived, 0);
    EXPECT_LE(layer.memoryBytes(), 160 * 256 * 256 * 4);
    EXPECT_GE(layer.memoryBytes(), 150 * 256 * 256 * 4);
    layer.removeStore(&tiles);
}

TEST(MapTiles, AddressTemplateMustBeWebAndComplete) {
    const struct {
        const char* text;
        bool usable;
    } cases[] = {
        {"", true},
        {"http://127.0.0.1:18095/tiles/{z}/{x}/{y}.png", true},
        {"https://tiles.example.net/{z}/{x}/{y}", true},
        {"file:///etc/{z}/{x}/{y}", false},
        {"ftp://example.net/{z}/{x}/{y}", false},
        {"http://example.net/{z}/{x}.png", false},
        {"http:///{z}/{x}/{y}", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapTileLayer::isUsableTemplate(QString::fromUtf8(c.text)), c.usable) << c.text;
    QString error;
    EXPECT_FALSE(AppWiring::parse({QStringLiteral("--map-tiles"), QStringLiteral("file:///{z}/{x}/{y}")}, &error));
    EXPECT_TRUE(error.contains(QLatin1String("--map-tiles"))) << qPrintable(error);
    const auto none = AppWiring::parse({QStringLiteral("--map-tiles"), QStringLiteral("none")}, &error);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->mapTiles.isEmpty());
}
