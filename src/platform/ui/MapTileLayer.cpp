/*
 * Serves map tiles from memory, offline stores or the network without blocking. tile() tries the
 * memory cache, then fromStores (whose bytes go to decodeLater), then queues a fetch that
 * startNext sends; finished hands fetched bytes to decodeLater too. Decodes run on a small pool
 * and come back through decoded(), which drops results from an earlier m_generation, caches
 * pictures and coalesces tileArrived. reload, addStore and removeStore clear state and bump the
 * generation.
 */
#include "platform/ui/MapTileLayer.h"

#include "platform/Clock.h"
#include "platform/HttpExchange.h"
#include "platform/ImageCache.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"

#include <QCoreApplication>
#include <QNetworkDiskCache>
#include <QThreadPool>
#include <QUrl>

#include <utility>

MapTileLayer& MapTileLayer::shared() {
    // Never deleted, so the pointers its jobs and callbacks hold stay usable.
    static MapTileLayer* layer = new MapTileLayer();   // lives for the process
    return *layer;
}

bool MapTileLayer::isUsableTemplate(const QString& t) {
    if (t.isEmpty()) return true;
    if (!t.contains(QLatin1String("{z}")) || !t.contains(QLatin1String("{x}")) || !t.contains(QLatin1String("{y}")))
        return false;
    // Filling the fields with 1 lets the strict URL parser judge the rest of the template.
    QString probe = t;
    probe.replace(QLatin1String("{z}"), QLatin1String("1"))
        .replace(QLatin1String("{x}"), QLatin1String("1"))
        .replace(QLatin1String("{y}"), QLatin1String("1"));
    const QUrl url(probe, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool MapTileLayer::setUrlTemplate(const QString& t) {
    if (!isUsableTemplate(t)) {
        Log::line(QStringLiteral("map tiles: unusable address template, network tiles off"));
        return false;
    }
    // The same template keeps its tiles and fetches; only a change reloads.
    if (t == m_template) return true;
    m_template = t;
    reload();
    return true;
}

void MapTileLayer::addStore(MapTileStore* store) {
    if (store && !m_stores.contains(store)) m_stores.append(store);
    // A new or removed store can change which source a tile comes from, so cached pictures,
    // pending decodes and refusals are all forgotten.
    m_memory.clear();
    forgetDecoding();
}

void MapTileLayer::removeStore(MapTileStore* store) {
    m_stores.removeAll(store);
    m_memory.clear();
    forgetDecoding();
}

void MapTileLayer::reload() {
    m_memory.clear();
    m_failedAt.clear();
    m_queue.clear();
    forgetDecoding();
    // The map is emptied before aborting, so a reply that reports finished later finds no entry in
    // finished() and is only deleted.
    const auto replies = std::exchange(m_replies, {});
    for (const auto& reply : replies)
        if (reply) {
            reply->abort();
            reply->deleteLater();
        }
}

void MapTileLayer::forgetDecoding() {
    // decodeLater captures this counter, so decoded() can tell results started before now.
    ++m_generation;   // pictures still being decoded are dropped when they come back
    m_decoding.clear();
    m_storeRefused.clear();
}

void MapTileLayer::remember(const MapTileKey& key, const QImage& image) {
    // The cache owns the copy and weighs it by its bytes, at least 1 so even an empty picture has
    // a cost.
    m_memory.insert(key.packed(), new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
}

bool MapTileLayer::fromStores(const MapTileKey& key) {
    const quint64 packed = key.packed();
    // A tile already being decoded counts as found, so it is neither decoded twice nor fetched.
    if (m_decoding.contains(packed)) return true;
    if (m_storeRefused.contains(packed)) return false;
    bool later = false;
    // The first store with the tile wins; a Later from any earlier store still holds off the
    // fetch.
    for (MapTileStore* store : std::as_const(m_stores)) {
        QByteArray data;
        const MapTileStore::Lookup found = store->tileData(key, &data);
        if (found == MapTileStore::Lookup::Tile) {
            decodeLater(key, std::move(data), Source::Store);
            return true;
        }
        later = later || found == MapTileStore::Lookup::Later;
    }
    return later;   // not fetched while a store may still have it
}

void MapTileLayer::decodeLater(const MapTileKey& key, QByteArray bytes, Source source) {
    // The pool is made on the first decode, and a post routine waits for its jobs before the
    // application object goes.
    if (!m_decoders) {
        m_decoders = new QThreadPool(this);
        m_decoders->setMaxThreadCount(kDecodeThreads);
        // The layer outlives the application object: its decoders finish before that goes.
        qAddPostRoutine([] {
            if (QThreadPool* pool = shared().m_decoders) {
                pool->clear();
                pool->waitForDone();
            }
        });
    }
    m_decoding.insert(key.packed());
    const quint64 generation = m_generation;
    // The job holds its bytes; it only posts its picture to the layer, which never goes.
    m_decoders->start([this, key, bytes = std::move(bytes), source, generation] {
        const QImage image = MapTileDecoder::decode(bytes);
        QMetaObject::invokeMethod(
            this, [this, key, image, source, generation] { decoded(key, image, source, generation); },
            Qt::QueuedConnection);
    });
}

void MapTileLayer::decoded(const MapTileKey& key, const QImage& image, Source source, quint64 generation) {
    // A mismatch means state was cleared since the job started, so m_decoding no longer holds this
    // key and nothing is updated.
    if (generation != m_generation) return;   // from before a reload or a change of packages
    m_decoding.remove(key.packed());
    if (image.isNull()) {
        // A refused store tile is skipped by fromStores from then on, so tile() fetches it; a
        // refused network tile waits kRetryAfterMs.
        if (source == Source::Store) m_storeRefused.insert(key.packed());
        else m_failedAt.insert(key.packed(), Clock::monotonicMSecs());
    } else {
        remember(key, image);
        // One repaint for a burst of tiles.
        if (!m_signalPending) {
            m_signalPending = true;
            RunLoop::post(this, [this] {
                m_signalPending = false;
                Q_EMIT tileArrived();
            });
        }
    }
    // startNext stops while kMaxDecoding wait, so each finished decode may let fetching resume.
    if (!m_queue.isEmpty()) startNext();   // fetching may have paused for decoding
}

QImage MapTileLayer::cachedTile(const MapTileKey& key) {
    if (const QImage* image = m_memory.object(key.packed())) return *image;
    (void)fromStores(key);
    return {};
}

QImage MapTileLayer::tile(const MapTileKey& key) {
    // Keys outside the zoom's grid get nothing: at zoom 3 the grid is 8 by 8, so x and y run from
    // 0 to 7.
    if (key.z < 0 || key.z > kMaxZoom) return {};
    const int n = 1 << key.z;
    if (key.x < 0 || key.x >= n || key.y < 0 || key.y >= n) return {};
    if (const QImage* image = m_memory.object(key.packed())) return *image;
    // A store tile being decoded or a store still to answer holds off the fetch.
    if (fromStores(key) || m_template.isEmpty()) return {};
    const quint64 packed = key.packed();
    if (m_replies.contains(packed)) return {};
    // A failure younger than kRetryAfterMs is not fetched again; an older one is cleared and
    // fetched.
    if (auto failed = m_failedAt.constFind(packed); failed != m_failedAt.constEnd()) {
        if (Clock::monotonicMSecs() - *failed < kRetryAfterMs) return {};
        m_failedAt.erase(failed);
    }
    // Asking again moves the key to the end; past kMaxQueued the oldest asks are dropped.
    m_queue.removeAll(key);
    m_queue.append(key);   // the newest asked is fetched first
    while (m_queue.size() > kMaxQueued) m_queue.removeFirst();
    startNext();
    return {};
}

QString MapTileLayer::addressFor(const MapTileKey& key) const {
    QString address = m_template;
    address.replace(QLatin1String("{z}"), QString::number(key.z))
        .replace(QLatin1String("{x}"), QString::number(key.x))
        .replace(QLatin1String("{y}"), QString::number(key.y));
    return address;
}

void MapTileLayer::startNext() {
    if (!m_cache) m_cache = ImageCache::shared().makeNetworkCache(this);
    // Fetching stops at kMaxInFlight replies, at kMaxDecoding pending decodes or when the queue is
    // empty.
    while (m_replies.size() < kMaxInFlight && m_decoding.size() < kMaxDecoding && !m_queue.isEmpty()) {
        const MapTileKey key = m_queue.takeLast();
        HttpExchange::Request request;
        request.url = QUrl(addressFor(key));
        request.maxBodyBytes = kMaxTileBytes;   // a longer reply is cut there and dropped
        request.deadlineMs = kTimeoutMs;        // the whole exchange, however it trickles
        request.maxRedirects = HttpExchange::kMaxRedirects;
        request.cache = m_cache;
        auto* reply = new HttpExchange(request, this);
        ++m_fetchesStarted;
        m_replies.insert(key.packed(), reply);
        connect(reply, &HttpExchange::finished, this, [this, reply, key] { finished(reply, key); });
        reply->start();
    }
}

void MapTileLayer::finished(HttpExchange* reply, MapTileKey key) {
    reply->deleteLater();
    const auto current = m_replies.constFind(key.packed());
    // After a reload a newer reply may hold the same key, so only the reply in the map is handled.
    if (current == m_replies.constEnd() || current->data() != reply) return;   // not one of ours
    m_replies.erase(current);
    const int status = reply->status();
    QByteArray bytes;
    // A failure, a non-2xx status or an empty body all record a failure time and are retried after
    // kRetryAfterMs.
    if (reply->failure() == HttpExchange::Failure::None && status >= 200 && status < 300) bytes = reply->body();
    if (bytes.isEmpty()) m_failedAt.insert(key.packed(), Clock::monotonicMSecs());
    else decodeLater(key, std::move(bytes), Source::Network);
    startNext();
}
