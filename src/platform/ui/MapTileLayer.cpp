#include "platform/ui/MapTileLayer.h"

#include "platform/Clock.h"
#include "platform/ImageCache.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

MapTileLayer& MapTileLayer::shared() {
    static MapTileLayer* layer = new MapTileLayer();   // lives for the process
    return *layer;
}

bool MapTileLayer::isUsableTemplate(const QString& t) {
    if (t.isEmpty()) return true;
    if (!t.contains(QLatin1String("{z}")) || !t.contains(QLatin1String("{x}")) || !t.contains(QLatin1String("{y}")))
        return false;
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
    if (t == m_template) return true;
    m_template = t;
    reload();
    return true;
}

void MapTileLayer::addStore(MapTileStore* store) {
    if (store && !m_stores.contains(store)) m_stores.append(store);
    m_memory.clear();
}

void MapTileLayer::removeStore(MapTileStore* store) {
    m_stores.removeAll(store);
    m_memory.clear();
}

void MapTileLayer::reload() {
    m_memory.clear();
    m_failedAt.clear();
    m_queue.clear();
    for (const auto& reply : std::as_const(m_replies))
        if (reply) reply->abort();
    m_replies.clear();
}

QImage MapTileLayer::decodeTile(const QByteArray& data) {
    if (data.isEmpty() || data.size() > kMaxTileBytes) return {};
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg") return {};
    // The header's dimensions, before a pixel is decoded: a small file may unpack to gigabytes.
    if (reader.size() != QSize(kTileSize, kTileSize)) return {};
    QImage image = reader.read();
    if (image.size() != QSize(kTileSize, kTileSize)) return {};
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

void MapTileLayer::remember(const MapTileKey& key, const QImage& image) {
    m_memory.insert(key.packed(), new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
}

QImage MapTileLayer::fromStores(const MapTileKey& key) {
    for (MapTileStore* store : std::as_const(m_stores)) {
        const auto data = store->tileData(key);
        if (!data) continue;
        const QImage image = decodeTile(*data);
        if (!image.isNull()) {
            remember(key, image);
            return image;
        }
    }
    return {};
}

QImage MapTileLayer::cachedTile(const MapTileKey& key) {
    if (const QImage* image = m_memory.object(key.packed())) return *image;
    return fromStores(key);
}

QImage MapTileLayer::tile(const MapTileKey& key) {
    if (key.z < 0 || key.z > kMaxZoom) return {};
    const int n = 1 << key.z;
    if (key.x < 0 || key.x >= n || key.y < 0 || key.y >= n) return {};
    QImage image = cachedTile(key);
    if (!image.isNull() || m_template.isEmpty()) return image;
    const quint64 packed = key.packed();
    if (m_replies.contains(packed)) return {};
    if (auto failed = m_failedAt.constFind(packed); failed != m_failedAt.constEnd()) {
        if (Clock::currentMSecsSinceEpoch() - *failed < kRetryAfterMs) return {};
        m_failedAt.erase(failed);
    }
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
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        m_network->setCache(ImageCache::shared().makeNetworkCache(m_network));
    }
    while (m_replies.size() < kMaxInFlight && !m_queue.isEmpty()) {
        const MapTileKey key = m_queue.takeLast();
        QNetworkRequest request{QUrl(addressFor(key))};
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setTransferTimeout(kTimeoutMs);
        QNetworkReply* reply = m_network->get(request);
        reply->setReadBufferSize(kMaxTileBytes + 1);   // a longer reply stops there and is dropped
        ++m_fetchesStarted;
        m_replies.insert(key.packed(), reply);
        connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
            if (received > kMaxTileBytes) reply->abort();
        });
        connect(reply, &QNetworkReply::finished, this, [this, reply, key] { finished(reply, key); });
    }
}

void MapTileLayer::finished(QNetworkReply* reply, MapTileKey key) {
    reply->deleteLater();
    const auto current = m_replies.constFind(key.packed());
    if (current == m_replies.constEnd() || current->data() != reply) return;   // dropped by reload()
    m_replies.erase(current);
    QImage image;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300)
        image = decodeTile(reply->read(qMin(reply->bytesAvailable(), kMaxTileBytes + 1)));
    if (image.isNull()) {
        m_failedAt.insert(key.packed(), Clock::currentMSecsSinceEpoch());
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
    startNext();
}
