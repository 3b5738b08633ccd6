/*
 * Runs each bus request through the checks in serve(): path, method, envelope, signature, then
 * time stamp and nonce in admitStampAndNonce(), then the handler lookup. Each failure goes through
 * reject(), which counts it, logs why and answers a bare status. An accepted request is recorded
 * before its command's fault is applied, so faulted requests still appear in requests_. The nonce
 * set and the stamp-ordered multimap always hold the same entries, and nonceFloor_ only rises.
 */
#include "BusServer.h"

#include "protocol/Conventions.h"
#include "protocol/Crypto.h"
#include "protocol/HttpProcessorAddress.h"
#include "protocol/HttpProcessorEnvelope.h"

#include "platform/Clock.h"
#include "platform/Log.h"

#include "sim/lib/GuardedTcpServer.h"

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QRegularExpression>

#include <algorithm>

namespace H = Conventions::Header;

QByteArray BusServer::Request::header(const QByteArray& name) const {
    // Linear scan; with a repeated header the first one wins.
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

bool BusServer::Request::hasHeader(const QByteArray& name) const {
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool BusServer::Request::isNationwide() const { return dir == QLatin1String(Conventions::kNationwideDir); }

BusServer::BusServer(const QString& signText, QObject* parent) : QObject(parent), signText_(signText) {
    server_.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        serve(request, std::move(responder));
    });
}

BusServer::~BusServer() = default;

quint16 BusServer::listen(quint16 port) {
    listener_ = sim::GuardedTcpServer::listen(server_, port, limits_);
    // A null listener leaves port_ 0.
    port_ = listener_ ? listener_->serverPort() : 0;
    return port_;
}

// A later call for the same command replaces the handler.
void BusServer::setHandler(int32_t cmdType, Handler handler) { handlers_[cmdType] = std::move(handler); }

// Unlike the bracelet's faults, this one applies to every request of that command until
// clearFaults().
void BusServer::setFault(int32_t cmdType, const Fault& fault) { faults_[cmdType] = fault; }

void BusServer::clearFaults() { faults_.clear(); }

// The nonce memory is kept, so a replayed request stays refused after this.
void BusServer::clearRequests() {
    requests_.clear();
    rejected_ = 0;
}

void BusServer::reject(QHttpServerResponder&& responder, int status, const QString& why) {
    ++rejected_;
    Log::line(QStringLiteral("trovu-sim bus: %1 (%2)").arg(why).arg(status));
    responder.write(static_cast<QHttpServerResponder::StatusCode>(status));
}

QString BusServer::admitStampAndNonce(const QString& timeStamp, const QString& nonce) {
    // Only exactly fourteen digits are parsed; anything else is an unreadable stamp.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{14}$"));
    const QDateTime stamp = digits.match(timeStamp).hasMatch()
                                ? QDateTime::fromString(timeStamp, QLatin1String(Conventions::kTimeStampFormat))
                                : QDateTime();
    if (!stamp.isValid()) return QStringLiteral("unreadable time stamp");
    const qint64 stampSecs = stamp.toSecsSinceEpoch();
    const qint64 now = Clock::currentMSecsSinceEpoch() / 1000;
    const qint64 window = Conventions::kTimeStampWindowSeconds;
    // Both bounds are inclusive: with a window of 300 and now 1000, stamps 700 to 1300 pass.
    if (stampSecs < now - window || stampSecs > now + window) return QStringLiteral("time stamp outside the window");
    // Nonces stamped before the window can go, since such stamps already fail the check above.
    while (!noncesByStamp_.empty() && noncesByStamp_.begin()->first < now - window) {
        nonces_.remove(noncesByStamp_.begin()->second);
        noncesByStamp_.erase(noncesByStamp_.begin());
    }
    if (stampSecs <= nonceFloor_) return QStringLiteral("time stamp older than the nonces remembered");
    if (nonces_.contains(nonce)) return QStringLiteral("nonce seen before (replayed request)");
    nonces_.insert(nonce);
    noncesByStamp_.emplace(stampSecs, nonce);
    // Over the limit, the oldest stamps are forgotten and the floor rises to theirs. With a limit
    // of 2 and stamps 100, 101, 102, the third drops the nonce at 100 and sets the floor to 100,
    // so a later request stamped 100 is refused even with a new nonce, as it could be the one
    // forgotten.
    while (nonces_.size() > nonceLimit_) {
        nonceFloor_ = std::max(nonceFloor_, noncesByStamp_.begin()->first);
        nonces_.remove(noncesByStamp_.begin()->second);
        noncesByStamp_.erase(noncesByStamp_.begin());
    }
    return {};
}

void BusServer::serve(const QHttpServerRequest& http, QHttpServerResponder&& responder) {
    const QStringList parts = http.url().path().split(QLatin1Char('/'));
    // "", dir, "servlet", "VexaServer.HttpPool.HttpHandlerServlet"
    if (parts.size() != 4 || !parts[0].isEmpty() || !HttpProcessorAddress::isSafePathSegment(parts[1]) ||
        parts[2] + QLatin1Char('/') + parts[3] != QLatin1String(Conventions::kServletPath))
        return reject(std::move(responder), Conventions::kStatusNotFound, QStringLiteral("unknown path"));
    // Checked after the path, so a GET to an unknown path gets 404.
    if (http.method() != QHttpServerRequest::Method::Post)
        return reject(std::move(responder), Conventions::kStatusBadMethod, QStringLiteral("not a POST"));

    QString error;
    const auto envelope = HttpProcessorEnvelope::decode(http.body(), &error);
    if (!envelope) return reject(std::move(responder), Conventions::kStatusBadEnvelope, error);

    Request request;
    request.dir = parts[1];
    request.cmdType = envelope->cmdType;
    request.payload = envelope->payload;
    request.headers = http.headers();

    // The signature is checked first, so a request failing it never takes a nonce slot.
    if (!Crypto::verifyRequestSignature(QString::fromLatin1(request.header(H::kSign)), request.payload,
                                        QString::fromLatin1(request.header(H::kTimeStamp)), signText_))
        return reject(std::move(responder), Conventions::kStatusBadSignature, QStringLiteral("bad signature"));
    // The nonce is the sign header's first kNonceLength characters.
    const QString stale = admitStampAndNonce(QString::fromLatin1(request.header(H::kTimeStamp)),
                                             QString::fromLatin1(request.header(H::kSign).left(Conventions::kNonceLength)));
    if (!stale.isEmpty()) return reject(std::move(responder), Conventions::kStatusBadSignature, stale);

    const auto handler = handlers_.find(request.cmdType);
    // By now the nonce is remembered, so resending a request for an unknown command is refused as
    // replayed.
    if (handler == handlers_.end())
        return reject(std::move(responder), Conventions::kStatusUnknownCommand,
                      QStringLiteral("no handler for command %1").arg(request.cmdType));

    Reply reply;
    // A throwing handler's request is not recorded.
    try {
        reply = handler->second(request);
    } catch (const std::exception& e) {
        return reject(std::move(responder), Conventions::kStatusBadEnvelope,
                      QStringLiteral("command %1: %2").arg(request.cmdType).arg(QString::fromStdString(e.what())));
    }
    requests_.append(request);
    while (requests_.size() > historyLimit_) requests_.removeFirst();

    const auto faultIt = faults_.find(request.cmdType);
    const Fault fault = faultIt == faults_.end() ? Fault{} : faultIt->second;
    // The responder is kept in held_ and never written, so the connection stays open.
    if (fault.noAnswer) {
        held_.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
        return;
    }
    // The handler has already run; only its answer is replaced.
    if (fault.status != 0) {
        responder.write(static_cast<QHttpServerResponder::StatusCode>(fault.status));
        return;
    }

    QByteArray payload = reply.payload;
    // Encrypted when the server is set to encrypt and the request names the cipher version it
    // encrypts with ("aversion: 1.0"); any other request gets the plain payload.
    const bool clientDecrypts = request.header(H::kAversion) == Conventions::kAversion;
    // The handler's choice overrides the server's setting, and corruptCipher forces encryption.
    // With encryption on, a request lacking "aversion: 1.0" gets plain text unless the handler
    // asks otherwise.
    const bool encrypt = reply.encrypt.value_or(encrypt_ && clientDecrypts) || fault.corruptCipher;
    QList<QPair<QByteArray, QByteArray>> headers;
    // The aversion header is sent on every answer, encrypted or not.
    headers.append({H::kAversion, fault.aversion.isEmpty() ? QByteArray(Conventions::kAversion) : fault.aversion.toUtf8()});
    if (encrypt) {
        // Each of the three headers is random hex of kReplyHeaderHexDigits digits; the reply key
        // is made from all three.
        const int bytes = Conventions::kReplyHeaderHexDigits / 2;
        const QString token = Crypto::randomHex(bytes);
        const QString sessionId = Crypto::randomHex(bytes);
        const QString signature = Crypto::randomHex(bytes);
        // A failed encryption leaves an empty payload.
        payload = Crypto::aes128_encrypt(payload, Crypto::replyKey(token, sessionId, signature), signature).value_or(QByteArray());
        if (fault.corruptCipher) payload.chop(1);
        headers.append({H::kToken, token.toLatin1()});
        headers.append({H::kSessionId, sessionId.toLatin1()});
        headers.append({H::kSignature, signature.toLatin1()});
    } else if (fault.partialKeyHeaders) {
        headers.append({H::kToken, Crypto::randomHex(16).toLatin1()});
    }

    QByteArray body = HttpProcessorEnvelope::encode(request.cmdType + fault.commandOffset, payload);
    // Cut after encoding, so the envelope itself arrives short.
    if (fault.truncateBy > 0) body.chop(fault.truncateBy);

    QHttpServerResponse response(QByteArray(Conventions::kContentType), body);
    for (const auto& [name, value] : headers) response.addHeader(name, value);
    response.write(std::move(responder));
}
