#pragma once
// The loopback listener under the bus server, the city-list host and the map search service
// (the other simulated services listen directly): it caps what a client may send for
// one request (the bytes received since the connection's last reply) and closes a connection
// on which nothing has moved for the idle time, so a half-open or endless request cannot hold
// the service. A request over the cap is answered 413 and the connection closed before the
// HTTP server sees the rest. Idle time follows Clock (virtual in tests), checked four times per
// idle period. Main thread only; the sockets belong to the HTTP server that takes them.
#include <QHostAddress>
#include <QTcpServer>

class QAbstractHttpServer;

namespace sim {

struct ListenerLimits {
    qint64 maxRequestBytes = 1024 * 1024;   // request line, headers and body together
    double idleSeconds = 60;
};

class GuardedTcpServer : public QTcpServer {
public:
    using Limits = ListenerLimits;

    explicit GuardedTcpServer(const Limits& limits, QObject* parent = nullptr);

    [[nodiscard]] const Limits& limits() const { return limits_; }
    [[nodiscard]] int refusedCount() const { return refused_; }      // answered 413
    [[nodiscard]] int idleClosedCount() const { return idleClosed_; }

    // Listens on 127.0.0.1 (port 0: an ephemeral one) and hands the connections to `server`,
    // which owns the listener. nullptr on failure.
    static GuardedTcpServer* listen(QAbstractHttpServer& server, quint16 port, const Limits& limits = {});
    // The same, returning the port (0 on failure).
    static quint16 listenPort(QAbstractHttpServer& server, quint16 port, const Limits& limits = {});

protected:
    void incomingConnection(qintptr handle) override;

private:
    friend class ConnectionGuard;
    Limits limits_;
    int refused_ = 0;
    int idleClosed_ = 0;
};

}  // namespace sim
