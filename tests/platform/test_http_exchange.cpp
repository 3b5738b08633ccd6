// The HTTP exchange every client reads its replies with: framings, bounds and refusals, each
// against a server that writes the raw reply and closes.
#include "platform/HttpExchange.h"
#include "platform/RunLoop.h"

#include "support/TestEnvironment.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

// Answers each request with `reply` and closes; keeps the request it got.
class RawServer : public QObject {
public:
    // Written unchanged as the whole answer. It is read only once a request is complete, so a test
    // may change it between runs and the next connection gets the new reply.
    QByteArray reply;
    // The full bytes of the last answered request, head and body, so a test can check exactly what
    // the client sent.
    QByteArray lastRequest;

    RawServer() {
        // Port 0 lets the system choose a free loopback port; url() reads the chosen port back.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // Parenting the socket to the server ties its lifetime to the server's.
                socket->setParent(this);
                // Shared so the buffer outlives each readyRead call and collects the request
                // across several reads.
                auto request = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                    *request += socket->readAll();
                    const qsizetype end = request->indexOf("\r\n\r\n");
                    if (end < 0 || socket->property("answered").toBool()) return;
                    // Only the length 3 is recognised; any other head counts as bodiless. For a
                    // POST of "xyz", the request is complete once its size reaches the index of
                    // the blank line plus 4 plus 3.
                    const qsizetype length = request->left(end).toLower().contains("content-length: 3") ? 3 : 0;
                    if (request->size() < end + 4 + length) return;
                    // Marks the socket so that bytes arriving after the answer cannot make it
                    // write a second reply.
                    socket->setProperty("answered", true);
                    lastRequest = *request;
                    socket->write(reply);
                    // Closing after the write is what ends replies that are framed by the close.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    [[nodiscard]] QUrl url(const QString& path = QStringLiteral("/a?b=c")) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

private:
    QTcpServer m_server;
};

// A copy of the exchange's results, taken before the exchange is deleted.
struct Done {
    HttpExchange::Failure failure = HttpExchange::Failure::None;
    int status = 0;
    QByteArray body;
    QString error;
};

Done run(HttpExchange::Request request) {
    auto* exchange = new HttpExchange(std::move(request));
    bool over = false;
    Done done;
    QObject::connect(exchange, &HttpExchange::finished, exchange, [&] {
        over = true;
        // The values are read inside the handler because deleteLater removes the exchange once
        // control returns to the event loop.
        done = {exchange->failure(), exchange->status(), exchange->body(), exchange->errorText()};
        exchange->deleteLater();
    });
    exchange->start();
    EXPECT_FALSE(over);   // never inside start()
    EXPECT_TRUE(TestEnvironment::spinUntil([&] { return over; }, 10000));
    return done;
}

}  // namespace

TEST(HttpExchange, FramingsAndBounds) {
    TestEnvironment env;
    using F = HttpExchange::Failure;
    // One row per case: the raw reply, the body bound, the expected failure and a body that is
    // checked only when no failure is expected.
    const struct {
        const char* what;
        QByteArray reply;
        qint64 maxBody;
        F failure;
        QByteArray body;
    } cases[] = {
        {"a length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 100, F::None, "hello"},
        {"chunks and a trailer", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;x=y\r\nabc\r\n2\r\nde\r\n0\r\nT: 1\r\n\r\n", 100,
         F::None, "abcde"},
        {"until the server closes", "HTTP/1.0 200 OK\r\n\r\nthe rest", 100, F::None, "the rest"},
        {"an interim reply first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", 100, F::None,
         "ok"},
        {"no body for 204", "HTTP/1.1 204 No Content\r\nContent-Length: 9\r\n\r\n", 100, F::None, ""},
        {"a length above the bound", "HTTP/1.1 200 OK\r\nContent-Length: 101\r\n\r\n", 100, F::TooLarge, ""},
        {"chunks past the bound", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1000000000000000\r\n" + QByteArray(101, 'x'),
         100, F::TooLarge, ""},
        {"a body past the bound until close", "HTTP/1.1 200 OK\r\n\r\n" + QByteArray(101, 'x'), 100, F::TooLarge, ""},
        {"a chunk size that is no number", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n", 100,
         F::BadReply, ""},
        {"a chunk without its line end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcX\r\n0\r\n\r\n", 100,
         F::BadReply, ""},
        {"a chunk size line without end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + QByteArray(2000, '1'), 100,
         F::BadReply, ""},
        {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", 100, F::Closed, ""},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", 100, F::BadReply, ""},
        {"a header without a colon", "HTTP/1.1 200 OK\r\nNoColon\r\n\r\n", 100, F::BadReply, ""},
        {"headers past their bound", "HTTP/1.1 200 OK\r\nX: " + QByteArray(70 * 1024, 'y') + "\r\n\r\n", 100, F::TooLarge, ""},
        {"too many headers", "HTTP/1.1 200 OK\r\n" + QByteArray("X: y\r\n").repeated(200) + "\r\n", 100, F::TooLarge, ""},
    };
    // A single server serves every case; only its reply changes between runs.
    RawServer server;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.reply = c.reply;
        HttpExchange::Request request;
        request.url = server.url();
        request.maxBodyBytes = c.maxBody;
        const Done done = run(request);
        // On a mismatch, the exchange's error text is printed next to the expected failure.
        EXPECT_EQ(done.failure, c.failure) << done.error.toStdString();
        if (c.failure == F::None) {
            EXPECT_EQ(done.body, c.body);
        }
        // No error text may name the server's address.
        EXPECT_FALSE(done.error.contains(QStringLiteral("127.0.0.1")));
    }
}

// What goes out: the request line with the path and query, the host, the caller's headers
// without control characters, and the body with its length.
TEST(HttpExchange, TheRequestAsSent) {
    TestEnvironment env;
    RawServer server;
    server.reply = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
    HttpExchange::Request request;
    // The percent escapes must go out exactly as written, neither decoded nor encoded again.
    request.url = server.url(QStringLiteral("/p%20q?x=1&y=%E4%B8%AD"));
    request.method = "POST";
    // The CR and LF inside the value are dropped, so the injected text stays part of the one
    // X-Sign line.
    request.headers = {{"X-Sign", "abc\r\nInjected: 1"}};
    // Three bytes is the one length RawServer waits for, so it answers only after the body has
    // arrived.
    request.body = "xyz";
    EXPECT_EQ(run(request).failure, HttpExchange::Failure::None);
    EXPECT_TRUE(server.lastRequest.startsWith("POST /p%20q?x=1&y=%E4%B8%AD HTTP/1.1\r\n")) << server.lastRequest.toStdString();
    EXPECT_TRUE(server.lastRequest.contains("\r\nHost: 127.0.0.1:"));
    EXPECT_TRUE(server.lastRequest.contains("\r\nX-Sign: abcInjected: 1\r\n"));
    EXPECT_TRUE(server.lastRequest.contains("\r\nContent-Length: 3\r\n"));
    EXPECT_TRUE(server.lastRequest.endsWith("\r\n\r\nxyz"));
}

// Redirects: followed within the allowance, never to a weaker scheme; handed back otherwise.
TEST(HttpExchange, Redirects) {
    TestEnvironment env;
    RawServer target;
    target.reply = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nhere";
    RawServer server;
    // The Location header points at the second server's /t, which answers "here".
    server.reply = "HTTP/1.1 302 Found\r\nLocation: " + target.url(QStringLiteral("/t")).toEncoded() + "\r\nContent-Length: 0\r\n\r\n";
    HttpExchange::Request request;
    request.url = server.url();
    // One redirect is allowed, so the body comes from the target.
    request.maxRedirects = 1;
    Done done = run(request);
    EXPECT_EQ(done.failure, HttpExchange::Failure::None);
    EXPECT_EQ(done.body, "here");
    // With no redirects allowed, the 302 itself is handed back along with its status.
    request.maxRedirects = 0;
    done = run(request);
    EXPECT_EQ(done.status, 302);
    // An empty result means allowed. A count equal to the limit passes (5 of 5), one above it is
    // refused (6 of 5), and so are a change to a non-HTTP scheme and a downgrade from https.
    EXPECT_EQ(HttpExchange::redirectRefusal(QUrl("https://a.example/"), QUrl("http://a.example/"), 1, 5),
              QStringLiteral("redirect from https to http"));
    EXPECT_FALSE(HttpExchange::redirectRefusal(QUrl("http://a.example/"), QUrl("ftp://a.example/"), 1, 5).isEmpty());
    EXPECT_FALSE(HttpExchange::redirectRefusal(QUrl("http://a.example/"), QUrl("http://b.example/"), 6, 5).isEmpty());
    EXPECT_TRUE(HttpExchange::redirectRefusal(QUrl("http://a.example/"), QUrl("https://b.example/"), 5, 5).isEmpty());
}

// A server that accepts and says nothing: the deadline from the start on ends the exchange
// (virtual time on the main thread).
TEST(HttpExchange, TheDeadlineCoversTheWholeExchange) {
    TestEnvironment env;
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    HttpExchange::Request request;
    request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()));
    // The deadline is counted from start(), so a server that accepts but never answers still ends
    // the exchange.
    request.deadlineMs = 5000;
    HttpExchange exchange(request);
    bool over = false;
    QObject::connect(&exchange, &HttpExchange::finished, [&] { over = true; });
    exchange.start();
    // The connection is queued but never taken up, so no reply ever comes.
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return silent.hasPendingConnections(); }));
    // 4.9 s of virtual time is still inside the 5000 ms deadline; the further 0.2 s passes it.
    RunLoop::advance(4.9);
    EXPECT_FALSE(over);
    RunLoop::advance(0.2);
    EXPECT_TRUE(over);
    EXPECT_EQ(exchange.failure(), HttpExchange::Failure::TimedOut);
}
