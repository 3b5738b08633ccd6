/*
 * Fetches images over HTTP(S) through HttpExchange, with limits on body size, time and redirects,
 * and through a shared disk cache. The body is decoded into a pixmap and handed to done. A URL
 * that cannot be fetched, a failed exchange or a non-2xx status gives a null pixmap. When the
 * context is destroyed, the exchange is aborted.
 */
#include "platform/ui/RemoteImageLoader.h"

#include "platform/HttpExchange.h"
#include "platform/ImageCache.h"
#include "platform/RunLoop.h"

#include <QCoreApplication>
#include <QNetworkDiskCache>
#include <QPointer>

namespace {
QNetworkDiskCache* cache() {
    // The cache is parented to the application and made again if it has been deleted.
    static QPointer<QNetworkDiskCache> c;
    if (!c) c = ImageCache::shared().makeNetworkCache(QCoreApplication::instance());
    return c;
}
}  // namespace

namespace RemoteImageLoader {

bool isFetchable(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void load(const QUrl& url, QObject* context, std::function<void(const QPixmap&)> done) {
    QPointer<QObject> guard(context);
    if (!isFetchable(url)) {
        // A URL that cannot be fetched is answered later from the run loop, not inside load(), and
        // only if the context still exists.
        RunLoop::post(context, [guard, done] {
            if (guard) done(QPixmap());
        });
        return;
    }
    HttpExchange::Request request;
    request.url = url;
    request.maxBodyBytes = kMaxBytes;
    request.deadlineMs = kTimeoutMs;
    request.maxRedirects = HttpExchange::kMaxRedirects;
    request.cache = cache();
    auto* reply = new HttpExchange(request, QCoreApplication::instance());
    // The context is the receiver, so the handler is disconnected when the context goes. Without a
    // context, the reply itself is the receiver.
    QObject::connect(reply, &HttpExchange::finished, context ? context : reply, [reply, guard, done] {
        reply->deleteLater();
        if (!guard) return;
        QPixmap pixmap;
        if (reply->failure() == HttpExchange::Failure::None && reply->status() >= 200 && reply->status() < 300)
            pixmap.loadFromData(reply->body());
        done(pixmap);
    });
    // The asker gone, the exchange ends with it (an abort tells no one).
    if (context) QObject::connect(context, &QObject::destroyed, reply, [reply] {
        reply->abort();
        reply->deleteLater();
    });
    reply->start();
}

}  // namespace RemoteImageLoader
