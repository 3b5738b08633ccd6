#include "platform/ui/RemoteImageLoader.h"

#include "platform/ImageCache.h"
#include "platform/RunLoop.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPointer>

namespace {
QNetworkAccessManager* manager() {
    static QPointer<QNetworkAccessManager> m;
    if (!m) {
        m = new QNetworkAccessManager(QCoreApplication::instance());
        m->setCache(ImageCache::shared().makeNetworkCache(m));
    }
    return m;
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
        RunLoop::post(context, [guard, done] {
            if (guard) done(QPixmap());
        });
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply* reply = manager()->get(request);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kMaxBytes || total > kMaxBytes) reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, context ? context : reply, [reply, guard, done] {
        reply->deleteLater();
        if (!guard) return;
        QPixmap pixmap;
        if (reply->error() == QNetworkReply::NoError) pixmap.loadFromData(reply->read(qMin(reply->bytesAvailable(), kMaxBytes)));
        done(pixmap);
    });
    // The abort ends the reply at once: what it tells the dying context is cut off first.
    if (context) QObject::connect(context, &QObject::destroyed, reply, [reply, context] {
        QObject::disconnect(reply, nullptr, context, nullptr);
        reply->abort();
        reply->deleteLater();
    });
}

}  // namespace RemoteImageLoader
