/*
 * Each accepted socket gets a ConnectionGuard child before it is queued for the HTTP server, so
 * the guard's slots run first on every chunk. The guard counts the bytes received since the last
 * write; over the cap it answers 413 and disconnects. A repeating timer at a quarter of the idle
 * time closes quiet connections and aborts them on a later check if they are still there. Counts
 * reach the listener through friendship, and a QPointer keeps the guard from touching a listener
 * already deleted.
 */
#include "sim/lib/GuardedTcpServer.h"

#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Timer.h"

#include <QAbstractHttpServer>
#include <QPointer>
#include <QTcpSocket>

namespace sim {

// Watches one socket; a child of it, so it goes with the socket. Its slots are connected
// before the HTTP server's, so it sees (and can swallow) each chunk first.
class ConnectionGuard : public QObject {
public:
    ConnectionGuard(QTcpSocket* socket, GuardedTcpServer* server)
        : QObject(socket), socket_(socket), server_(server), limits_(server->limits()),
          lastActivity_(Clock::monotonicMSecs()) {
        connect(socket, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this] {
            // Any write resets the count, including the 413 itself.
            received_ = 0;   // a reply went out: the next request starts
            lastActivity_ = Clock::monotonicMSecs();
        });
        Timer::scheduledTimer(this, limits_.idleSeconds / 4, true, [this] { checkIdle(); });
    }

private:
    void onReadyRead() {
        if (refused_) {
            // Once refused, the data is drained here, so the HTTP server's slot finds nothing to
            // read.
            socket_->readAll();
            return;
        }
        lastActivity_ = Clock::monotonicMSecs();
        received_ += socket_->bytesAvailable();
        // With the default cap a request of exactly 1048576 bytes passes, and one byte more is
        // refused.
        if (received_ <= limits_.maxRequestBytes) return;
        refused_ = true;
        socket_->readAll();
        if (server_) ++server_->refused_;
        Log::line(QStringLiteral("trovu-sim: request over %1 bytes refused (413)").arg(limits_.maxRequestBytes));
        socket_->write("HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket_->disconnectFromHost();
    }

    void checkIdle() {
        if (socket_->state() == QAbstractSocket::UnconnectedState) return;
        // With 60 idle seconds the limit is 60000 ms and the timer fires every 15 s, so a quiet
        // connection closes between 60 and 75 s after its last activity.
        const qint64 idleMSecs = static_cast<qint64>(limits_.idleSeconds * 1000);
        if (Clock::monotonicMSecs() - lastActivity_ < idleMSecs) return;
        if (!closing_) {
            closing_ = true;
            if (server_) ++server_->idleClosed_;
            socket_->disconnectFromHost();
        } else {
            // lastActivity_ is not moved by the disconnect, so the next check still finds the
            // connection idle.
            socket_->abort();   // still not gone a quarter period later
        }
    }

    QTcpSocket* socket_;
    QPointer<GuardedTcpServer> server_;   // counts only
    ListenerLimits limits_;
    qint64 lastActivity_;
    qint64 received_ = 0;
    bool refused_ = false;
    bool closing_ = false;
};

GuardedTcpServer::GuardedTcpServer(const Limits& limits, QObject* parent) : QTcpServer(parent), limits_(limits) {}

void GuardedTcpServer::incomingConnection(qintptr handle) {
    // The socket is parented to this listener; when its descriptor cannot be taken it is deleted
    // here.
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    // Created before the socket is handed on, so its connections come before the HTTP server's.
    new ConnectionGuard(socket, this);
    addPendingConnection(socket);
}

GuardedTcpServer* GuardedTcpServer::listen(QAbstractHttpServer& server, quint16 port, const Limits& limits) {
    // Parented to the HTTP server so it goes with it; a listener that fails to bind is deleted
    // here.
    auto* tcp = new GuardedTcpServer(limits, &server);
    if (!tcp->QTcpServer::listen(QHostAddress::LocalHost, port)) {
        delete tcp;
        return nullptr;
    }
    server.bind(tcp);
    return tcp;
}

quint16 GuardedTcpServer::listenPort(QAbstractHttpServer& server, quint16 port, const Limits& limits) {
    const GuardedTcpServer* tcp = listen(server, port, limits);
    return tcp ? tcp->serverPort() : 0;
}

}  // namespace sim
