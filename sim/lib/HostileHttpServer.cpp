/*
 * Runs a QTcpServer on a thread of its own. The constructor moves an anchor object to that thread,
 * creates and binds the server there, and waits on a semaphore until the port is known; the
 * destructor destroys the server on that thread before stopping it. For each connection, the read
 * handler gathers the request up to the blank line and then sends either the plain body or the
 * start of the hostile reply, and each bytesWritten tops the send queue up through more until the
 * cap. The counters are atomics because tests read them from another thread.
 */
#include "sim/lib/HostileHttpServer.h"

#include <QBuffer>
#include <QColor>
#include <QHostAddress>
#include <QImage>
#include <QMetaObject>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace sim {

QByteArray HostileHttpServer::plainTile(const QColor& colour) {
    // A 256 by 256 image filled with one colour, encoded as PNG into memory.
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

HostileHttpServer::HostileHttpServer(Reply reply, qint64 capBytes, QByteArray hostileMark, QByteArray okBody)
    : m_reply(reply), m_cap(capBytes), m_mark(std::move(hostileMark)), m_okBody(std::move(okBody)) {
    m_anchor.moveToThread(&m_thread);
    m_thread.start();
    QSemaphore listening;
    // Queued to the anchor's thread, so the server and its sockets live there; the stack semaphore
    // stays valid because the constructor waits on it.
    QMetaObject::invokeMethod(&m_anchor, [this, &listening] {
        m_server = std::make_unique<QTcpServer>();
        QObject::connect(m_server.get(), &QTcpServer::newConnection, m_server.get(), [this] { accept(); });
        // If listening fails, serverPort is 0 and port() reports 0.
        m_server->listen(QHostAddress::LocalHost, 0);
        m_port = m_server->serverPort();
        listening.release();
    });
    listening.acquire();
}

HostileHttpServer::~HostileHttpServer() {
    // Blocks until the server and its child sockets are destroyed on their own thread, and only
    // then stops the thread.
    QMetaObject::invokeMethod(&m_anchor, [this] { m_server.reset(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void HostileHttpServer::accept() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // Sockets are children of the server, so resetting it also destroys any still open.
        socket->setParent(m_server.get());
        // Per-connection state shared by the three handlers below.
        auto request = std::make_shared<QByteArray>();
        auto sent = std::make_shared<qint64>(0);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request, sent] {
            // After truncation the buffer ends with the blank line, so later client data is read
            // and thrown away.
            if (request->endsWith("\r\n\r\n")) return socket->readAll(), void();   // answering already
            *request += socket->readAll();
            if (!request->contains("\r\n\r\n")) return;
            // Any body bytes sent after the headers are dropped.
            request->truncate(request->indexOf("\r\n\r\n") + 4);
            // Only the request line (before the first CRLF) is searched for the mark; with an
            // empty mark every request gets the hostile reply.
            if (!m_mark.isEmpty() && !request->left(request->indexOf("\r\n")).contains(m_mark)) {
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                              QByteArray::number(m_okBody.size()) + "\r\n\r\n" + m_okBody);
                socket->disconnectFromHost();
                return;
            }
            m_requests.fetchAndAddRelease(1);
            // This property is what more and the disconnect handler test to tell hostile
            // connections from plain ones.
            socket->setProperty("hostile", true);
            if (m_reply == Reply::TricklingHeaders) {
                socket->write("HTTP/1.1 200 OK\r\n");
                auto* drip = new QTimer(socket);
                // A header line every 50 ms; the timer is a child of the socket and goes with it,
                // and the blank line never comes.
                QObject::connect(drip, &QTimer::timeout, socket, [socket] { socket->write("X-Drip: y\r\n"); });
                drip->start(50);
                return;
            }
            // EndlessChunk announces a chunk of 0x1000000000000000 bytes; EndlessHeaders sends
            // only the status line and one header, after which more adds filler headers.
            socket->write(m_reply == Reply::EndlessChunk
                              ? QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                           "Transfer-Encoding: chunked\r\n\r\n1000000000000000\r\n")
                              : QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"));
            more(socket, *sent);
        });
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket, sent](qint64 n) {
            // n is what the socket handed to the kernel; sent tracks it per connection for the
            // cap.
            m_written.fetchAndAddRelease(n);
            *sent += n;
            more(socket, *sent);
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            // Only hostile connections count as closed by the client; plain ones are just deleted.
            if (socket->property("hostile").isValid()) m_closed.fetchAndAddRelease(1);
            socket->deleteLater();
        });
    }
}

// Keeps a little queued while the connection is below the cap.
void HostileHttpServer::more(QTcpSocket* socket, qint64 sent) {
    // Trickling replies grow by their timer, and plain replies are already complete.
    if (m_reply == Reply::TricklingHeaders || !socket->property("hostile").isValid()) return;
    // Built once on first use and shared by every connection.
    static const QByteArray body(64 * 1024, 'x');
    static const QByteArray headers = [] {
        QByteArray lines;
        // Filler lines of about 215 bytes each are added until the block reaches 64 KiB.
        for (int i = 0; lines.size() < 64 * 1024; ++i)
            lines += "X-Filler-" + QByteArray::number(i) + ": " + QByteArray(200, 'y') + "\r\n";
        return lines;
    }();
    const QByteArray& block = m_reply == Reply::EndlessChunk ? body : headers;
    // Keeps under two blocks queued and stops once written plus queued reaches the cap; a
    // connection can end up to one block past the cap.
    while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 2 * block.size() &&
           sent + socket->bytesToWrite() < m_cap)
        socket->write(block);
}

}  // namespace sim
