#pragma once
// The simulated bus server: one HTTP listener on 127.0.0.1 that accepts POSTs to
// /<dir>/servlet/VexaServer.HttpPool.HttpHandlerServlet (any city directory, and the
// nationwide one), checks the envelope and the signature, dispatches by command type to the
// handler registered for it, and answers with an envelope, encrypted when asked.
// Faults can be injected per command for tests. Main thread only.
#include <QHttpServer>
#include <QList>
#include <QObject>
#include <QPair>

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

    // Listens on 127.0.0.1 (port 0: an ephemeral one). Returns the port, 0 on failure.
    quint16 listen(quint16 port = 0);
    [[nodiscard]] quint16 port() const { return port_; }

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

    QHttpServer server_;
    QString signText_;
    quint16 port_ = 0;
    bool encrypt_ = false;
    std::map<int32_t, Handler> handlers_;
    std::map<int32_t, Fault> faults_;
    QList<Request> requests_;
    int rejected_ = 0;
    std::vector<std::unique_ptr<QHttpServerResponder>> held_;  // unanswered on purpose
};
