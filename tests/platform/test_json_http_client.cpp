/*
 * Tests JsonHttpClient against a loopback server that answers each connection once with a
 * configured status and body, or stays silent. Each request is created on the heap, started
 * asynchronously and reports to a Receiver, which copies the tag, reply object, failure kind and
 * error text into a shared Seen record. The tests wait on that record with spinUntil or move the
 * virtual clock, and check several things: the delegate is never called inside the starting call,
 * the request object goes away after it reports, and the password value never appears in error
 * text or captured log lines.
 */
#include "platform/JsonHttpClient.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <memory>

namespace {

// A one-answer-per-connection HTTP server on an ephemeral loopback port. It records each
// request line and answers with the configured status and body (or stays silent).
class TinyHttpServer : public QObject {
public:
    // The status code written into each reply's status line.
    int status = 200;
    // The default body is the smallest JSON object the client accepts as a success.
    QByteArray body = R"({"returnCode":"000000"})";
    // When set, the request line is still recorded but no answer is sent, so only the client's
    // timeout can end the request.
    bool silent = false;
    // The first line of each request, such as "GET /path?query HTTP/1.1", in order of arrival.
    QList<QByteArray> requestLines;

    TinyHttpServer() {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRead(socket); });
            }
        });
    }
    [[nodiscard]] QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }

private:
    // Bytes are buffered per socket until the blank line that ends the head; any request body is
    // ignored.
    void onRead(QTcpSocket* socket) {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n")) return;
        requestLines.append(buffer.left(buffer.indexOf("\r\n")));
        if (silent) return;
        // Content-Length is taken from the body's size, and Connection: close matches the
        // disconnect that follows.
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\n" +
                      "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

// Counts both delegate calls, so a test can wait for either outcome and then check that exactly
// one came.
struct Seen {
    int finished = 0;
    int failed = 0;
    // Stays -1 until a delegate call stores the request's tag.
    int tag = -1;
    JsonHttpFailure failure = JsonHttpFailure::None;
    QString errorText;
    QJsonObject object;
    [[nodiscard]] int calls() const { return finished + failed; }
};

// Writes into a Seen it does not own; the fixture keeps that Seen alive longer than the Receiver.
class Receiver : public QObject, public JsonHttpDelegate {
public:
    explicit Receiver(Seen* seen) : m_seen(seen) {}
    void requestFinished(JsonHttpClient* request) override {
        ++m_seen->finished;
        m_seen->tag = request->tag();
        m_seen->object = request->responseObject();
    }
    void requestFailed(JsonHttpClient* request) override {
        ++m_seen->failed;
        m_seen->tag = request->tag();
        m_seen->failure = request->failure();
        m_seen->errorText = request->errorText();
    }

private:
    Seen* m_seen;
};

// Members are built in declaration order and destroyed in reverse, so the receiver goes first.
// Holding it in a unique_ptr lets a test destroy it while a request is still in flight.
class JsonHttpClientTest : public ::testing::Test {
protected:
    TestEnvironment env;
    TinyHttpServer server;
    Seen seen;
    std::unique_ptr<Receiver> receiver = std::make_unique<Receiver>(&seen);

    // The QPointer keeps no ownership; it turns null once the request deletes itself.
    QPointer<JsonHttpClient> start(const QUrl& url, int tag = 7) {
        auto* request = new JsonHttpClient(url, tag);
        request->setDelegate(receiver.get());
        request->startAsynchronous();
        return request;
    }
    // The password value given here is the one every test searches for in error text and logs.
    QUrl login() const {
        return JsonHttpClient::address(server.base(), "/user/login",
                                       {{"mobile", "13800000000"}, {"password", "0123456789abcdef"}});
    }
};

TEST_F(JsonHttpClientTest, JsonObjectReplyArrivesOnALaterTurnWithItsTagAndTheRequestGoesAway) {
    server.body = R"({"returnCode":"000000","returnMsg":"登录成功"})";
    QPointer<JsonHttpClient> request = start(login(), 3);
    EXPECT_EQ(seen.calls(), 0);   // never inside the starting call
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return seen.calls() > 0; }));
    EXPECT_EQ(seen.finished, 1);
    EXPECT_EQ(seen.tag, 3);
    EXPECT_EQ(seen.object.value("returnMsg").toString(), QStringLiteral("登录成功"));
    // After it reports, the request deletes itself.
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return request.isNull(); }));
    ASSERT_EQ(server.requestLines.size(), 1);
    // The query items go out in the order they were given.
    EXPECT_TRUE(server.requestLines[0].startsWith("GET /user/login?mobile=13800000000&password=0123456789abcdef "));
}

TEST_F(JsonHttpClientTest, FailureKindsAndTheAddressStaysOutOfErrorTextAndLog) {
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        qint64 cap;
        JsonHttpFailure expected;
    };
    const Case cases[] = {
        {"not found", 404, R"({"returnCode":"000000"})", JsonHttpClient::kDefaultMaxReplyBytes, JsonHttpFailure::BadStatus},
        {"server error", 500, "oops", JsonHttpClient::kDefaultMaxReplyBytes, JsonHttpFailure::BadStatus},
        {"html body", 200, "<html>hi</html>", JsonHttpClient::kDefaultMaxReplyBytes, JsonHttpFailure::NotJson},
        {"array body", 200, "[1,2]", JsonHttpClient::kDefaultMaxReplyBytes, JsonHttpFailure::NotJson},
        {"empty body", 200, "", JsonHttpClient::kDefaultMaxReplyBytes, JsonHttpFailure::NotJson},
        {"above the cap", 200, R"({"a":")" + QByteArray(200, 'x') + R"("})", 100, JsonHttpFailure::TooLarge},
    };
    QStringList logged;
    // Collects every log line written while the cases run.
    Log::setCaptureHook([&](const QString& line) { logged << line; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset before each case so that each case's counts stand alone.
        seen = {};
        server.status = c.status;
        server.body = c.body;
        auto* request = new JsonHttpClient(login(), 1);
        // A cap of 100 bytes is below the body of 200-plus bytes, so that case must end in
        // TooLarge.
        request->setMaxReplyBytes(c.cap);
        request->setDelegate(receiver.get());
        request->startAsynchronous();
        ASSERT_TRUE(TestEnvironment::spinUntil([&] { return seen.calls() > 0; }));
        EXPECT_EQ(seen.failed, 1);
        EXPECT_EQ(seen.failure, c.expected);
        EXPECT_FALSE(seen.errorText.contains("password")) << seen.errorText.toStdString();
        EXPECT_FALSE(seen.errorText.contains("0123456789abcdef"));
    }
    // Capture stops here, before the collected lines are checked.
    Log::setCaptureHook({});
    for (const QString& line : logged) EXPECT_FALSE(line.contains("0123456789abcdef")) << line.toStdString();
}

TEST_F(JsonHttpClientTest, RefusedConnectionIsATransportFailureWithoutTheAddress) {
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    start(JsonHttpClient::address(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort)), "/user/login",
                                  {{"password", "0123456789abcdef"}}));
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return seen.calls() > 0; }));
    EXPECT_EQ(seen.failure, JsonHttpFailure::Transport);
    EXPECT_FALSE(seen.errorText.contains("0123456789abcdef"));
    EXPECT_FALSE(seen.errorText.contains("127.0.0.1"));
}

TEST_F(JsonHttpClientTest, SilentServerTimesOutOnTheVirtualClock) {
    server.silent = true;
    QPointer<JsonHttpClient> request = start(login());
    // The client's clock is not moved until the request has reached the server.
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return server.requestLines.size() == 1; }));
    // One second short of the default timeout, no call has come; the next 1.5 s passes it by half
    // a second.
    RunLoop::advance(JsonHttpClient::kDefaultTimeoutSeconds - 1);
    EXPECT_EQ(seen.calls(), 0);
    RunLoop::advance(1.5);
    EXPECT_EQ(seen.failed, 1);
    EXPECT_EQ(seen.failure, JsonHttpFailure::TimedOut);
}

TEST_F(JsonHttpClientTest, BadAddressFailsOnALaterTurn) {
    // A non-HTTP scheme, an address without a host and an empty address.
    for (const QString& address : {QStringLiteral("ftp://127.0.0.1/x"), QStringLiteral("http:///x"), QString()}) {
        seen = {};
        start(QUrl(address));
        EXPECT_EQ(seen.calls(), 0);
        // A single pass of the event loop is enough to deliver the failure.
        RunLoop::processEvents();
        EXPECT_EQ(seen.failed, 1) << address.toStdString();
        EXPECT_EQ(seen.failure, JsonHttpFailure::BadAddress);
    }
}

TEST_F(JsonHttpClientTest, NoCallAfterCancelOrOnceTheDelegateIsGone) {
    QPointer<JsonHttpClient> cancelled = start(login());
    // The first request is cancelled; the second loses its delegate when the receiver is destroyed
    // just below.
    cancelled->cancel();
    start(login());
    receiver.reset();
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return server.requestLines.size() >= 1; }));
    // Twenty virtual seconds, one at a time, so that any timer that could still report gets to
    // fire.
    for (int i = 0; i < 20; ++i) RunLoop::advance(1);
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return cancelled.isNull(); }));
    EXPECT_EQ(seen.calls(), 0);
}

TEST(JsonHttpClientAddress, EveryValueIsEncodedOnItsOwn) {
    const QUrl url = JsonHttpClient::address(QUrl("http://127.0.0.1:8099"), "/user/modifyInfo",
                                             {{"mobile", "13800000000"},
                                              {"cnname", "a&sex=2"},
                                              {"password", "p#1+ 2%"},
                                              {"nick", QStringLiteral("小明")}});
    // Every value is percent-encoded on its own, including &, =, #, +, space and %.
    EXPECT_EQ(url.toString(QUrl::FullyEncoded),
              "http://127.0.0.1:8099/user/modifyInfo?mobile=13800000000&cnname=a%26sex%3D2&password=p%231%2B%202%25"
              "&nick=%E5%B0%8F%E6%98%8E");
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue("cnname", QUrl::FullyDecoded), "a&sex=2");
    EXPECT_EQ(query.queryItemValue("password", QUrl::FullyDecoded), "p#1+ 2%");
    // The "sex=2" inside cnname must not become an item of its own.
    EXPECT_FALSE(query.hasQueryItem("sex"));
}

}  // namespace
