#pragma once
// The simulated bus server: one HTTP listener on 127.0.0.1 that accepts POSTs to
// /<dir>/servlet/VexaServer.HttpPool.HttpHandlerServlet (any city directory, and the
// nationwide one), checks the envelope and the signature, dispatches by command type to the
// handler registered for it, and answers with an envelope, encrypted when asked. Checks, in
// this order, each answered with its status when it fails: size cap 413 (GuardedTcpServer),
// path 404, method 405, envelope 400, signature with a fresh time stamp and an unseen nonce
// 403, command 501, request record 400. Faults can be injected per command for tests.
// Main thread only.
#include <QHttpServer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>

#include "sim/lib/GuardedTcpServer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class BusServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString dir;  // the path's first segment: a city's serverdir, or "TrovuServer"
        int32_t cmdType = 0;
        QByteArray payload;
        QList<QPair<QByteArray, QByteArray>> headers;  // as received
        [[nodiscard]] QByteArray header(const QByteArray& name) const;  // case-insensitive; empty if absent
        [[nodiscard]] bool hasHeader(const QByteArray& name) const;
        [[nodiscard]] bool isNationwide() const;
    };
    struct Reply {
        QByteArray payload;
        std::optional<bool> encrypt;  // unset: the server's setting
    };
    // A handler may throw (e.g. DataStreamException on a short request record): answered with 400.
    using Handler = std::function<Reply(const Request&)>;

    struct Fault {
        int status = 0;             // answer with this HTTP status and an empty body
        bool noAnswer = false;      // keep the connection open and never answer
        int truncateBy = 0;         // cut this many bytes off the end of the reply body
        int32_t commandOffset = 0;  // echo the command type plus this
        bool corruptCipher = false; // encrypt, then cut the cipher text to a non-block length
        QString aversion;           // "aversion" header instead of "1.0"
        bool partialKeyHeaders = false;  // send "token" alone (no "sessionId", "signature")
    };

    explicit BusServer(const QString& signText, QObject* parent = nullptr);
    ~BusServer() override;

    // At most this many accepted requests are kept in requests(), the oldest dropped first.
    static constexpr int kRequestHistoryLimit = 1000;
    // Nonces remembered within the time-stamp window, at most this many: when more arrive,
    // the oldest are forgotten and time stamps up to theirs are refused from then on.
    static constexpr int kNonceMemoryLimit = 100000;

    // Before listen(): size cap and idle time of a connection (tests shorten them).
    void setLimits(const sim::ListenerLimits& limits) { limits_ = limits; }
    void setRequestHistoryLimit(int limit) { historyLimit_ = limit; }
    void setNonceMemoryLimit(int limit) { nonceLimit_ = limit; }

    // Listens on 127.0.0.1 (port 0: an ephemeral one). Returns the port, 0 on failure.
    quint16 listen(quint16 port = 0);
    [[nodiscard]] quint16 port() const { return port_; }
    [[nodiscard]] const sim::GuardedTcpServer* listener() const { return listener_; }

    void setHandler(int32_t cmdType, Handler handler);
    // On: replies to requests with "aversion: 1.0" are encrypted (docs/PROTOCOL.md, Reply).
    void setEncryptReplies(bool on) { encrypt_ = on; }
    [[nodiscard]] bool encryptReplies() const { return encrypt_; }
    void setFault(int32_t cmdType, const Fault& fault);
    void clearFaults();

    // Accepted requests (envelope, signature and request record valid), in arrival order.
    [[nodiscard]] const QList<Request>& requests() const { return requests_; }
    [[nodiscard]] int rejectedCount() const { return rejected_; }
    void clearRequests();

private:
    void serve(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    void reject(QHttpServerResponder&& responder, int status, const QString& why);
    // Empty when the time stamp is fresh and the nonce unseen (then remembered), else why not.
    QString admitStampAndNonce(const QString& timeStamp, const QString& nonce);

    QHttpServer server_;
    QString signText_;
    quint16 port_ = 0;
    bool encrypt_ = false;
    std::map<int32_t, Handler> handlers_;
    std::map<int32_t, Fault> faults_;
    QList<Request> requests_;
    int rejected_ = 0;
    sim::ListenerLimits limits_;
    QPointer<sim::GuardedTcpServer> listener_;
    int historyLimit_ = kRequestHistoryLimit;
    int nonceLimit_ = kNonceMemoryLimit;
    QSet<QString> nonces_;
    std::multimap<qint64, QString> noncesByStamp_;   // time stamp (seconds since the epoch) -> nonce
    qint64 nonceFloor_ = 0;                           // stamps up to this are refused
    std::vector<std::unique_ptr<QHttpServerResponder>> held_;  // unanswered on purpose
};
