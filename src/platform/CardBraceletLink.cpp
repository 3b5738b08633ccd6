#include "platform/CardBraceletLink.h"

#include <QEventLoop>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <atomic>

namespace CardBraceletLink {

namespace {
QMutex& lock() {
    static QMutex m;
    return m;
}
QString& address() {
    static QString a;
    return a;
}
std::atomic<int> sent{0};
std::atomic<int> inFlight{0};

Result run(bool isPost, const QString& path, const QString& uuid, const QByteArray& body, int timeoutMs) {
    const QString host = serviceAddress();
    if (host.isEmpty()) return {Outcome::Failed, {}};
    QUrl url(QStringLiteral("http://%1%2").arg(host, path));
    if (!uuid.isEmpty()) url.setQuery(QUrlQuery{{QStringLiteral("device"), uuid}});
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain"));
    ++sent;
    ++inFlight;
    QNetworkReply* reply = isPost ? manager.post(request, body) : manager.get(request);
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(timeoutMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    Result result;
    if (!reply->isFinished()) {
        reply->abort();
        result.outcome = Outcome::NoAnswer;
    } else {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        if (status == 200) result.outcome = Outcome::Answered;
        else if (status == 503 || reply->error() == QNetworkReply::RemoteHostClosedError) result.outcome = Outcome::Disconnected;
        else if (status == 504) result.outcome = Outcome::NoAnswer;
        else result.outcome = Outcome::Failed;
    }
    delete reply;
    --inFlight;
    return result;
}
}  // namespace

void setServiceAddress(const QString& hostPort) {
    QMutexLocker l(&lock());
    address() = hostPort;
}

QString serviceAddress() {
    QMutexLocker l(&lock());
    return address();
}

Result post(const QString& path, const QString& deviceUuid, const QByteArray& body, int timeoutMs) {
    return run(true, path, deviceUuid, body, timeoutMs);
}

Result get(const QString& path, int timeoutMs) { return run(false, path, {}, {}, timeoutMs); }

int sentCount() { return sent; }
int inFlightCount() { return inFlight; }

}  // namespace CardBraceletLink
