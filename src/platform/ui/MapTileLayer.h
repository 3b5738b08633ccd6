#pragma once
// Raster tiles beneath the map: 256-pixel Web Mercator tiles addressed by zoom, column and row
// (XYZ), looked up in a memory cache, then in the installed offline packages (MapTileStore),
// then fetched from the address template (a setting) through the disk cache.
//
// Main thread only, except decoding: a tile's bytes are decoded (MapTileDecoder) on the
// layer's own threads, each job holding its bytes by value, and the picture comes back by
// value on a later turn of the main loop; a picture of an earlier generation (before a
// reload or a change of packages) is dropped. A lookup never waits: it returns what is in
// memory and starts a fetch or a decode; `tileArrived` tells the map views to draw again.
// A fetch (HttpExchange) has a deadline for the whole exchange from the request on, and its
// body is cut at kMaxTileBytes as it arrives. Owned by the process (shared()).
#include "platform/ui/MapTileDecoder.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>

class HttpExchange;
class QNetworkDiskCache;
class QThreadPool;

struct MapTileKey {
    int z = 0;
    int x = 0;
    int y = 0;
    [[nodiscard]] quint64 packed() const {
        return (quint64(quint32(z)) << 58) | (quint64(quint32(x)) << 29) | quint64(quint32(y));
    }
    friend bool operator==(const MapTileKey&, const MapTileKey&) = default;
};

// A source of tiles at hand (an installed offline package). Called on the main thread.
class MapTileStore {
public:
    // The store has the tile, has none, or cannot tell yet (asked again on a later turn).
    enum class Lookup { Tile, None, Later };
    virtual ~MapTileStore() = default;
    // Tile: its encoded picture (PNG or JPEG) is in *data.
    [[nodiscard]] virtual Lookup tileData(const MapTileKey& key, QByteArray* data) const = 0;
};

class MapTileLayer : public QObject {
    Q_OBJECT
public:
    static constexpr int kTileSize = 256;
    static constexpr int kMaxZoom = 19;
    static constexpr qint64 kMaxTileBytes = MapTileDecoder::kMaxBytes;
    // The decoded tiles kept in memory, counted in bytes (160 tiles of 256 by 256 ARGB32).
    static constexpr qsizetype kMemoryBytes = qsizetype(160) * kTileSize * kTileSize * 4;
    static constexpr int kMaxInFlight = 6;
    static constexpr int kMaxQueued = 96;
    static constexpr int kMaxDecoding = 24;   // fetching pauses while this many wait to be decoded
    static constexpr int kDecodeThreads = 2;
    static constexpr int kTimeoutMs = 15000;   // a fetch's whole exchange from the request on, headers included
    static constexpr qint64 kRetryAfterMs = 30000;

    static MapTileLayer& shared();

    // The address template with {z}, {x} and {y} (http or https only); empty: no network tiles.
    // A template of another scheme or without the three fields is refused (false).
    bool setUrlTemplate(const QString& urlTemplate);
    [[nodiscard]] QString urlTemplate() const { return m_template; }
    [[nodiscard]] static bool isUsableTemplate(const QString& urlTemplate);
    // Whether any tile can be had (a template or a store).
    [[nodiscard]] bool isActive() const { return !m_template.isEmpty() || !m_stores.isEmpty(); }

    // Stores are asked in the order they were added; the caller keeps ownership and removes
    // a store before it goes.
    void addStore(MapTileStore* store);
    void removeStore(MapTileStore* store);

    // The tile when in memory; otherwise a store's tile is decoded or, without one, a fetch is
    // started (once each), and the picture is null. A store's lookup put off to a later turn
    // fetches nothing meanwhile.
    [[nodiscard]] QImage tile(const MapTileKey& key);
    // The tile when in memory; otherwise only a store's tile is decoded, nothing is fetched.
    [[nodiscard]] QImage cachedTile(const MapTileKey& key);

    // Forgets the tiles in memory and the failures (after packages change).
    void reload();
    // Fetches and decodes under way.
    [[nodiscard]] int inFlight() const { return static_cast<int>(m_replies.size() + m_decoding.size()); }
    [[nodiscard]] int queued() const { return static_cast<int>(m_queue.size()); }
    [[nodiscard]] int fetchesStarted() const { return m_fetchesStarted; }
    [[nodiscard]] qsizetype memoryBytes() const { return m_memory.totalCost(); }

Q_SIGNALS:
    void tileArrived();

private:
    enum class Source { Network, Store };
    MapTileLayer() = default;
    void startNext();
    void finished(HttpExchange* reply, MapTileKey key);
    [[nodiscard]] QString addressFor(const MapTileKey& key) const;
    // Whether a store has the tile (its bytes are being decoded) or will tell on a later turn.
    bool fromStores(const MapTileKey& key);
    void decodeLater(const MapTileKey& key, QByteArray bytes, Source source);
    void decoded(const MapTileKey& key, const QImage& image, Source source, quint64 generation);
    void forgetDecoding();
    void remember(const MapTileKey& key, const QImage& image);

    QString m_template;
    QList<MapTileStore*> m_stores;
    QCache<quint64, QImage> m_memory{kMemoryBytes};   // tiles, each counted by its bytes
    QList<MapTileKey> m_queue;                 // newest last
    QHash<quint64, QPointer<HttpExchange>> m_replies;
    QHash<quint64, qint64> m_failedAt;         // Clock::monotonicMSecs() of the last failure
    QSet<quint64> m_decoding;
    QSet<quint64> m_storeRefused;   // tiles whose store bytes did not decode: fetched instead
    quint64 m_generation = 0;
    QThreadPool* m_decoders = nullptr;
    QNetworkDiskCache* m_cache = nullptr;
    int m_fetchesStarted = 0;
    bool m_signalPending = false;
};
