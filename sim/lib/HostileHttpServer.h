#pragma once
// A loopback HTTP server on a thread of its own that answers requests with a reply that never
// ends: a chunked body whose one chunk is announced as 0x1000000000000000 bytes, or headers
// that go on forever, both as fast as the client takes them, or headers a line at a time
// (never idle, never done). It counts the bytes the kernel took from it and stops writing a
// connection after `capBytes` (the connection stays open), so a test never waits on it
// forever and a client that holds everything it is sent shows as a count at the cap. With a
// `hostileMark`, only requests whose request line holds it get that reply; the others get
// `okBody` with status 200.
#include <QAtomicInteger>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>

#include <memory>

class QColor;
class QTcpServer;
class QTcpSocket;

namespace sim {

class HostileHttpServer {
public:
    enum class Reply { EndlessChunk, EndlessHeaders, TricklingHeaders };
    static constexpr qint64 kDefaultCapBytes = qint64(256) << 20;

    explicit HostileHttpServer(Reply reply, qint64 capBytes = kDefaultCapBytes, QByteArray hostileMark = {},
                               QByteArray okBody = {});
    ~HostileHttpServer();
    HostileHttpServer(const HostileHttpServer&) = delete;
    HostileHttpServer& operator=(const HostileHttpServer&) = delete;

    // An ordinary 256-pixel PNG tile of one colour, for the replies beside the hostile ones.
    [[nodiscard]] static QByteArray plainTile(const QColor& colour);

    [[nodiscard]] quint16 port() const { return m_port; }
    [[nodiscard]] QString hostPort() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    [[nodiscard]] QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    // Bytes the kernel took, all connections together.
    [[nodiscard]] qint64 written() const { return m_written.loadAcquire(); }
    // Hostile replies begun so far, and their connections the client closed.
    [[nodiscard]] int requests() const { return m_requests.loadAcquire(); }
    [[nodiscard]] int closedByClient() const { return m_closed.loadAcquire(); }

private:
    void accept();
    void more(QTcpSocket* socket, qint64 sent);

    Reply m_reply;
    qint64 m_cap;
    QByteArray m_mark;
    QByteArray m_okBody;
    QThread m_thread;
    QObject m_anchor;   // lives on m_thread
    std::unique_ptr<QTcpServer> m_server;
    quint16 m_port = 0;
    QAtomicInteger<qint64> m_written{0};
    QAtomicInteger<int> m_requests{0};
    QAtomicInteger<int> m_closed{0};
};

}  // namespace sim
