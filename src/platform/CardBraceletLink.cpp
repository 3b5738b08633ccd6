/*
 * Sends one blocking HTTP request to the bracelet service at the stored host:port and sorts the
 * reply into an Outcome. The address sits behind a mutex, so any thread may set or read it. Both
 * post and get go through run, which waits in a local event loop of the calling thread.
 * Thread-wide atomic counts track the requests sent and those still open.
 */
#include "platform/CardBraceletLink.h"

#include "platform/HttpExchange.h"

#include <QEventLoop>
#include <QMutex>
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
// A bracelet's answers are a few hexadecimal lines.
constexpr qint64 kMaxAnswerBytes = 64 * 1024;
std::atomic<int> sent{0};
std::atomic<int> inFlight{0};

Result run(bool isPost, const QString& path, const QString& uuid, const QByteArray& body, int timeoutMs) {
    const QString host = serviceAddress();
    // With no address set, the call returns Failed at once and nothing counts as sent.
    if (host.isEmpty()) return {Outcome::Failed, {}};
    QUrl url(QStringLiteral("http://%1%2").arg(host, path));
    if (!uuid.isEmpty()) url.setQuery(QUrlQuery{{QStringLiteral("device"), uuid}});
    HttpExchange::Request request;
    request.url = url;
    request.method = isPost ? "POST" : "GET";
    request.headers = {{"Content-Type", "text/plain"}};
    request.body = body;
    request.maxBodyBytes = kMaxAnswerBytes;
    request.deadlineMs = 0;   // the bound below
    ++sent;
    ++inFlight;
    HttpExchange reply(request);
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&reply, &HttpExchange::finished, &loop, &QEventLoop::quit);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(timeoutMs);
    reply.start();
    // Returns on the reply's finished signal or on the timer, whichever comes first; user input
    // events are held back meanwhile.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    Result result;
    // The timer won, so the request is aborted and reads as NoAnswer.
    if (!reply.isFinished()) {
        reply.abort();
        result.outcome = Outcome::NoAnswer;
    } else {
        const int status = reply.status();
        const HttpExchange::Failure failure = reply.failure();
        result.body = reply.body();
        // Only a clean 200 is Answered; 503 or a closed connection is Disconnected, 504 is
        // NoAnswer, and anything else is Failed. The body is kept in every finished case.
        if (failure == HttpExchange::Failure::None && status == 200) result.outcome = Outcome::Answered;
        else if (status == 503 || failure == HttpExchange::Failure::Closed) result.outcome = Outcome::Disconnected;
        else if (status == 504) result.outcome = Outcome::NoAnswer;
        else result.outcome = Outcome::Failed;
    }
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
