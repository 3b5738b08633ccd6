/*
 * Runs one HTTP exchange as a chain of callbacks: start checks the address, may answer from the
 * cache, arms the deadline and calls connectTo, whose socket signals lead to sendRequest once
 * connected and to onReadable, onClosed or onSocketError as the reply arrives. Each of these feeds
 * HttpReplyParser and drains its events in parse, which passes headers to headersDone (a followed
 * redirect restarts connectTo) and body pieces to bodyBytes. Every outcome goes through end, which
 * sets m_done, stops both timers, drops the socket and emits finished; m_done makes every later
 * callback return at once.
 */
#include "platform/HttpExchange.h"

#include "platform/Timer.h"

#include <QAbstractNetworkCache>
#include <QCoreApplication>
#include <QNetworkCacheMetaData>
#include <QNetworkRequest>
#include <QSslSocket>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace {

bool isRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// False when no QCoreApplication exists, so scheduleOnce then falls back to a QTimer.
bool onMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Header values go out without control characters: nothing can be injected.
QByteArray clean(QByteArray value) {
    // Drops CR, LF and the other bytes below 0x20 plus DEL, so "a\r\nX: y" goes out as "aX: y" and
    // cannot end the line or start a header of its own.
    value.removeIf([](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
    return value;
}

// A single-shot timer owned by owner: a platform Timer on the main thread (tests move it with
// RunLoop::advance), a QTimer elsewhere.
QObject* scheduleOnce(QObject* owner, int ms, const std::function<void()>& due) {
    // Timer takes seconds: 15000 ms becomes 15.0, and false makes it fire once.
    if (onMainThread()) return Timer::scheduledTimer(owner, ms / 1000.0, false, due);
    auto* timer = new QTimer(owner);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, owner, due);
    timer->start(ms);
    return timer;
}

// Stops the timer before the deferred delete so its callback cannot run in between, and nulls the
// caller's pointer so a second cancel does nothing.
void cancel(QObject*& timer) {
    if (!timer) return;
    if (auto* t = qobject_cast<Timer*>(timer)) t->invalidate();
    else if (auto* q = qobject_cast<QTimer*>(timer)) q->stop();
    timer->deleteLater();
    timer = nullptr;
}

}  // namespace

// m_url is replaced on each followed redirect, while m_request.url keeps the address first asked
// for, which store uses as the cache key.
HttpExchange::HttpExchange(Request request, QObject* parent)
    : QObject(parent), m_request(std::move(request)), m_url(m_request.url) {}

HttpExchange::~HttpExchange() { dropSocket(); }

QString HttpExchange::redirectRefusal(const QUrl& from, const QUrl& to, int number, int maxRedirects) {
    const QString scheme = to.scheme();
    // The count is checked first: with maxRedirects 5, the sixth redirect is refused as too many
    // even when its target is also unusable.
    if (number > maxRedirects) return QStringLiteral("too many redirects");
    if (!to.isValid() || to.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QStringLiteral("redirect to an unusable address");
    if (from.scheme() == QLatin1String("https") && scheme == QLatin1String("http"))
        return QStringLiteral("redirect from https to http");
    return {};
}

void HttpExchange::start() {
    if (m_started) return;
    m_started = true;
    const QString scheme = m_url.scheme();
    // Queued through endLater so that finished is emitted after start has returned and the caller
    // has had a chance to connect to it.
    if (!m_url.isValid() || m_url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return endLater(Failure::BadAddress, QStringLiteral("no usable http address"));
    if (answerFromCache()) return;
    // Armed once for the whole exchange: connectTo does not re-arm it, so the time spent on
    // redirects counts against the same deadline.
    if (m_request.deadlineMs > 0) {
        m_deadline = scheduleOnce(this, m_request.deadlineMs, [this] {
            end(Failure::TimedOut, QStringLiteral("no complete reply within %1 s").arg(m_request.deadlineMs / 1000.0));
        });
    }
    connectTo(m_url);
}

void HttpExchange::abort() {
    // Sets m_done without emitting finished; failure() keeps its earlier value while errorText
    // becomes "aborted".
    if (m_done) return;
    m_done = true;
    m_errorText = QStringLiteral("aborted");
    cancel(m_deadline);
    cancel(m_idle);
    dropSocket();
}

void HttpExchange::connectTo(const QUrl& url) {
    dropSocket();
    // Every connection, including the one after a redirect, gets a fresh parser and empty reply
    // fields, so the redirect's headers never mix with the final reply; HEAD tells the parser to
    // expect no body.
    m_parser = HttpReplyParser(m_request.maxBodyBytes, m_request.method == "HEAD");
    m_status = 0;
    m_reason.clear();
    m_headers.clear();
    m_body.clear();
    const bool tls = url.scheme() == QLatin1String("https");
    // Queued because connectTo also runs from start, which must not emit finished.
    if (tls && !QSslSocket::supportsSsl()) return endLater(Failure::Connection, QStringLiteral("no TLS on this system"));
    m_socket = tls ? new QSslSocket(this) : new QTcpSocket(this);
    // What the socket holds unread is bounded: the server waits while the exchange is behind.
    m_socket->setReadBufferSize(kSocketBufferBytes);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpExchange::onReadable);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpExchange::onClosed);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &HttpExchange::onSocketError);
    touch();
    const QString host = url.host();
    if (tls) {
        auto* ssl = static_cast<QSslSocket*>(m_socket);
        // With TLS the request waits for the finished handshake, not just the TCP connection.
        connect(ssl, &QSslSocket::encrypted, this, &HttpExchange::sendRequest);
        ssl->connectToHostEncrypted(host, static_cast<quint16>(url.port(443)));
    } else {
        connect(m_socket, &QTcpSocket::connected, this, &HttpExchange::sendRequest);
        m_socket->connectToHost(host, static_cast<quint16>(url.port(80)));
    }
}

void HttpExchange::sendRequest() {
    if (!m_socket) return;
    QByteArray target = m_url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty()) target = "/";
    if (m_url.hasQuery()) target += '?' + m_url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = m_url.host(QUrl::FullyEncoded).toLatin1();
    // An IPv6 literal gets brackets ("::1" → "[::1]"); a port appears only when it is not the
    // scheme's default, e.g. "Host: h:8080".
    if (host.contains(':')) host = '[' + host + ']';
    const int defaultPort = m_url.scheme() == QLatin1String("https") ? 443 : 80;
    if (m_url.port() != -1 && m_url.port() != defaultPort) host += ':' + QByteArray::number(m_url.port());
    QByteArray out = clean(m_request.method) + ' ' + clean(target) + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n";
    for (const auto& [name, value] : std::as_const(m_request.headers)) {
        const QByteArray n = clean(name);
        // Host, Connection and Content-Length are always written by this method, so the caller's
        // versions are dropped, as are names that clean leaves empty.
        if (n.isEmpty() || n.compare("host", Qt::CaseInsensitive) == 0 || n.compare("connection", Qt::CaseInsensitive) == 0 ||
            n.compare("content-length", Qt::CaseInsensitive) == 0)
            continue;
        out += n + ": " + clean(value) + "\r\n";
    }
    // A POST or PUT with an empty body still announces "Content-Length: 0".
    if (!m_request.body.isEmpty() || m_request.method == "POST" || m_request.method == "PUT")
        out += "Content-Length: " + QByteArray::number(m_request.body.size()) + "\r\n";
    out += "\r\n" + m_request.body;
    m_socket->write(out);
}

void HttpExchange::onReadable() {
    if (m_done || !m_socket) return;
    m_parser.feed(m_socket->readAll());
    // false means the exchange ended or moved on to a redirect, so the idle timer is not touched
    // for this connection.
    if (!parse()) return;
    // The headers have their time from the connection on; a body, from its last bytes.
    if (m_parser.inBody()) touch();
}

void HttpExchange::onClosed() {
    if (m_done || !m_socket) return;
    // Takes what the socket still holds and marks the end, so a body framed by the close completes
    // in parse and a cut reply fails there as Closed.
    m_parser.feed(m_socket->readAll());
    m_parser.closed();
    if (!parse()) return;
    end(Failure::Closed, QStringLiteral("the server closed the connection before the reply was complete"));
}

void HttpExchange::onSocketError() {
    if (m_done || !m_socket) return;
    // A remote close reported as an error takes the close path, so a reply that ends with the
    // connection is still kept.
    if (m_socket->error() == QAbstractSocket::RemoteHostClosedError) return onClosed();
    // Qt's texts may name the address: the kind only.
    end(Failure::Connection, QStringLiteral("network error %1").arg(static_cast<int>(m_socket->error())));
}

bool HttpExchange::parse() {
    for (;;) {
        QByteArray bytes;
        const HttpReplyParser::Event event = m_parser.next(&bytes);
        // Status, reason and headers are copied on every non-body event, so they are current when
        // Headers or Failed is handled.
        if (event != HttpReplyParser::Event::Body) {
            m_status = m_parser.status();
            m_reason = m_parser.reasonPhrase();
            m_headers = m_parser.headers();
        }
        switch (event) {
        case HttpReplyParser::Event::NeedMore: return true;
        case HttpReplyParser::Event::Headers:
            // false here means a redirect was followed or refused; the loop stops because the
            // parser it reads from was replaced or the exchange ended.
            if (!headersDone()) return false;
            continue;
        case HttpReplyParser::Event::Body:
            if (!bodyBytes(bytes)) return false;
            continue;
        case HttpReplyParser::Event::Done:
            // The cache entry is written before finished is emitted.
            store();
            end(Failure::None);
            return false;
        case HttpReplyParser::Event::Failed: {
            using P = HttpReplyParser::Failure;
            const P failure = m_parser.failure();
            // Parser failures other than Closed and TooLarge all become BadReply.
            end(failure == P::Closed ? Failure::Closed : failure == P::TooLarge ? Failure::TooLarge : Failure::BadReply,
                m_parser.errorText());
            return false;
        }
        }
    }
}

// The final reply's headers: a redirect to follow, or on to its body.
bool HttpExchange::headersDone() {
    // With maxRedirects 0 a redirect is not followed: it goes on as an ordinary reply with its own
    // body.
    if (m_request.maxRedirects > 0 && isRedirect(m_status)) {
        const QUrl target = m_url.resolved(QUrl(QString::fromUtf8(header("location"))));
        const QString refused = redirectRefusal(m_url, target, ++m_redirects, m_request.maxRedirects);
        if (!refused.isEmpty()) {
            end(Failure::Redirect, refused);
            return false;
        }
        // 303 always becomes a GET without body; 301 and 302 do so only for a POST; 307 and 308
        // keep method and body.
        if (m_status == 303 || ((m_status == 301 || m_status == 302) && m_request.method == "POST")) {
            m_request.method = "GET";
            m_request.body.clear();
        }
        m_url = target;
        connectTo(target);
        return false;
    }
    return true;
}

bool HttpExchange::bodyBytes(const QByteArray& bytes) {
    if (!m_sink) {
        m_body += bytes;
        return true;
    }
    // The sink may delete the exchange or end it, so both are checked before any member is used
    // again.
    QPointer<HttpExchange> self(this);
    const bool taken = m_sink(bytes);
    if (!self || m_done) return false;
    if (!taken) {
        end(Failure::Refused, QStringLiteral("reply body refused"));
        return false;
    }
    return true;
}

bool HttpExchange::answerFromCache() {
    QAbstractNetworkCache* cache = m_request.cache;
    if (!cache || m_request.method != "GET") return false;
    const QNetworkCacheMetaData meta = cache->metaData(m_url);
    if (!meta.isValid()) return false;
    QIODevice* data = cache->data(m_url);
    if (!data) return false;
    // An entry larger than maxBodyBytes is removed from the cache and the exchange falls through
    // to the network.
    const bool fits = data->size() <= m_request.maxBodyBytes;
    if (fits) m_body = data->read(data->size());
    delete data;
    if (!fits) {
        cache->remove(m_url);
        return false;
    }
    // The stored status attribute, or 200 when the entry has none.
    m_status = meta.attributes().value(QNetworkRequest::HttpStatusCodeAttribute, 200).toInt();
    m_headers = meta.rawHeaders();
    endLater(Failure::None, {});
    return true;
}

void HttpExchange::store() {
    QAbstractNetworkCache* cache = m_request.cache;
    // Only a buffered GET 200 is stored: with a sink the body was never kept, so there is nothing
    // to write.
    if (!cache || m_request.method != "GET" || m_status != 200 || m_sink ||
        header("cache-control").toLower().contains("no-store"))
        return;
    QNetworkCacheMetaData meta;
    meta.setUrl(m_request.url);
    meta.setRawHeaders(m_headers);
    meta.setSaveToDisk(true);
    meta.setAttributes({{QNetworkRequest::HttpStatusCodeAttribute, m_status},
                        {QNetworkRequest::HttpReasonPhraseAttribute, QString::fromLatin1(m_reason)}});
    // When prepare gives no device, nothing is stored and the exchange still succeeds.
    if (QIODevice* out = cache->prepare(meta)) {
        out->write(m_body);
        cache->insert(out);
    }
}

void HttpExchange::touch() {
    if (m_request.idleMs <= 0 || m_done) return;
    // Each call restarts the full idleMs: with 30000, the exchange ends 30 s after the last call,
    // with "nothing received for 30 s".
    cancel(m_idle);
    m_idle = scheduleOnce(this, m_request.idleMs, [this] {
        end(Failure::TimedOut, QStringLiteral("nothing received for %1 s").arg(m_request.idleMs / 1000.0));
    });
}

void HttpExchange::end(Failure failure, const QString& text) {
    if (m_done) return;
    // m_done is set first so that calls re-entering from the socket or timers while cleanup runs
    // return at once.
    m_done = true;
    m_failure = failure;
    m_errorText = text;
    cancel(m_deadline);
    cancel(m_idle);
    dropSocket();
    Q_EMIT finished();
}

void HttpExchange::endLater(Failure failure, const QString& text) {
    // If abort or another end runs before the queued call, end finds m_done set and does nothing.
    QMetaObject::invokeMethod(this, [this, failure, text] { end(failure, text); }, Qt::QueuedConnection);
}

void HttpExchange::dropSocket() {
    if (!m_socket) return;
    // m_socket is cleared first so that handlers see no socket; disconnecting from this keeps
    // abort from calling onClosed or onSocketError, and the delete is deferred because this may
    // run inside one of the socket's own signals.
    QTcpSocket* socket = std::exchange(m_socket, nullptr);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}
