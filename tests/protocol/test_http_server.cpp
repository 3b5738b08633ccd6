#include "test_http_support.h"

#include "protocol/Conventions.h"
#include "protocol/Crypto.h"
#include "protocol/HttpProcessorEnvelope.h"

#include "platform/Clock.h"
#include "platform/RunLoop.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>

#include <memory>

namespace {

// Raw POSTs (and GETs) to the simulated server, signed by hand.
class RawClient {
public:
    explicit RawClient(quint16 port) : base_(QStringLiteral("http://127.0.0.1:%1/").arg(port)) {}

    struct Request {
        QString path = QStringLiteral("xiamen/") + Conventions::kServletPath;
        QByteArray body{};
        QByteArray sign{};      // header left out when empty
        QByteArray timeStamp{}; // header left out when empty
        bool get = false;
    };

    int send(const Request& r) {
        QNetworkRequest request{QUrl(base_ + r.path)};
        if (!r.timeStamp.isEmpty()) request.setRawHeader("timeStamp", r.timeStamp);
        if (!r.sign.isEmpty()) request.setRawHeader("sign", r.sign);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
        std::unique_ptr<QNetworkReply> reply(r.get ? nam_.get(request) : nam_.post(request, r.body));
        EXPECT_TRUE(TestEnvironment::spinUntil([&] { return reply->isFinished(); }));
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

private:
    QString base_;
    QNetworkAccessManager nam_;
};

QByteArray stampAt(int offsetSeconds) {
    return Clock::currentDateTime().addSecs(offsetSeconds).toString(Conventions::kTimeStampFormat).toLatin1();
}

QByteArray signFor(const QByteArray& payload, const QByteArray& stamp, const QString& nonce) {
    return Crypto::requestSignature(payload, QString::fromLatin1(stamp), nonce, kTestSecret).toLatin1();
}

}  // namespace

// When several checks fail, the first in the server's order gives the status: path 404,
// method 405, envelope 400, signature (digest, time stamp, nonce) 403, command 501, record 400.
TEST_F(HttpFixture, ServerChecksInOrderAndRefusesStaleAndReplayedRequests) {
    const QByteArray record = QByteArray::fromHex("00000005");
    const QByteArray visit = HttpProcessorEnvelope::encode(CommandType::kVisit, record);
    const QByteArray unknown = HttpProcessorEnvelope::encode(999, record);
    const QByteArray shortRecord = HttpProcessorEnvelope::encode(CommandType::kVisit, QByteArray(2, 0));
    const QByteArray badEnvelope = visit.left(visit.size() - 1);
    const QByteArray now = stampAt(0);
    const QString servlet = QString::fromLatin1(Conventions::kServletPath);
    int nonce = 0;
    // A fresh nonce per case unless a case names one.
    const auto sign = [&](const QByteArray& payload, const QByteArray& stamp, const QString& fixedNonce = {}) {
        return signFor(payload, stamp, fixedNonce.isEmpty() ? QStringLiteral("%1").arg(++nonce, 16, 10, QChar(u'0')) : fixedNonce);
    };
    const QString replayNonce = QStringLiteral("0123456789abcdef");

    struct Case {
        const char* name;
        RawClient::Request request;
        int status;
    };
    const Case cases[] = {
        {"signed visit", {.body = visit, .sign = sign(record, now, replayNonce), .timeStamp = now}, 200},
        {"the same request again", {.body = visit, .sign = sign(record, now, replayNonce), .timeStamp = now}, 403},
        {"a new nonce with the same time stamp", {.body = visit, .sign = sign(record, now), .timeStamp = now}, 200},
        {"unknown path, GET, no envelope, no signature", {.path = "xiamen/servlet/Other", .get = true}, 404},
        {"nested directory", {.path = "a/b/" + servlet, .body = visit, .sign = sign(record, now), .timeStamp = now}, 404},
        {"directory ..", {.path = "../" + servlet, .body = visit, .sign = sign(record, now), .timeStamp = now}, 404},
        {"GET, no envelope, no signature", {.get = true}, 405},
        {"bad envelope, no signature", {.body = badEnvelope}, 400},
        {"bytes after the envelope, signed", {.body = visit + "x", .sign = sign(record, now), .timeStamp = now}, 400},
        {"unknown command, no signature", {.body = unknown}, 403},
        {"unknown command, wrong secret",
         {.body = unknown, .sign = Crypto::requestSignature(record, now, "00000000000000aa", "x").toLatin1(), .timeStamp = now},
         403},
        {"unknown command, signed", {.body = unknown, .sign = sign(record, now), .timeStamp = now}, 501},
        {"short record, signed", {.body = shortRecord, .sign = sign(QByteArray(2, 0), now), .timeStamp = now}, 400},
        {"stamp 301 s old", {.body = visit, .sign = sign(record, stampAt(-301)), .timeStamp = stampAt(-301)}, 403},
        {"stamp 301 s ahead", {.body = visit, .sign = sign(record, stampAt(301)), .timeStamp = stampAt(301)}, 403},
        {"stamp 300 s old", {.body = visit, .sign = sign(record, stampAt(-300)), .timeStamp = stampAt(-300)}, 200},
        {"stamp 300 s ahead", {.body = visit, .sign = sign(record, stampAt(300)), .timeStamp = stampAt(300)}, 200},
        {"signed over another stamp", {.body = visit, .sign = sign(record, stampAt(-1)), .timeStamp = now}, 403},
        {"unreadable stamp", {.body = visit, .sign = sign(record, "2026121308000"), .timeStamp = "2026121308000"}, 403},
        {"no time stamp", {.body = visit, .sign = sign(record, {})}, 403},
        {"a directory no city names", {.path = "nocity/" + servlet, .body = visit, .sign = sign(record, now), .timeStamp = now},
         200},
    };
    RawClient client(server.port());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(client.send(c.request), c.status);
    }
    EXPECT_EQ(server.requests().size(), 5);

    // Once the window has passed, the replayed time stamp is stale anyway.
    RunLoop::advance(Conventions::kTimeStampWindowSeconds + 1);
    EXPECT_EQ(client.send({.body = visit, .sign = sign(record, now, replayNonce), .timeStamp = now}), 403);
}

// Nonces are remembered within bounds: past the limit the oldest are forgotten, and time
// stamps up to theirs are refused from then on, so a forgotten nonce cannot be replayed.
TEST_F(HttpFixture, NonceMemoryIsBoundedAndStillRefusesReplays) {
    server.setNonceMemoryLimit(2);
    const QByteArray record = QByteArray::fromHex("00000005");
    const QByteArray visit = HttpProcessorEnvelope::encode(CommandType::kVisit, record);
    RawClient client(server.port());
    const auto send = [&](int stampOffset, const char* nonce) {
        const QByteArray stamp = stampAt(stampOffset);
        return client.send({.body = visit, .sign = signFor(record, stamp, QString::fromLatin1(nonce)), .timeStamp = stamp});
    };
    EXPECT_EQ(send(-3, "000000000000000a"), 200);
    EXPECT_EQ(send(-2, "000000000000000b"), 200);
    EXPECT_EQ(send(-1, "000000000000000c"), 200);   // "a" forgotten
    EXPECT_EQ(send(-3, "000000000000000a"), 403);   // its stamp is at the floor now
    EXPECT_EQ(send(-2, "000000000000000b"), 403);   // still remembered
    EXPECT_EQ(send(0, "000000000000000d"), 200);
}

// The history of accepted requests keeps the newest ones up to its limit.
TEST_F(HttpFixture, RequestHistoryIsBounded) {
    server.setRequestHistoryLimit(3);
    for (int i = 0; i < 5; ++i) {
        GeneralParam p;
        p.int1 = i;
        EXPECT_EQ(send(CommandType::kFeedbackPages, p.serialize()).successes, 1);
    }
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_EQ(GeneralParam::deserialize(server.requests().first().payload).int1, 2);
    EXPECT_EQ(GeneralParam::deserialize(server.requests().last().payload).int1, 4);
}

// A request over the size cap is answered 413 and its connection closed before the server
// reads it; the server goes on answering others.
TEST_F(HttpFixture, RequestOverTheSizeCapIsRefused) {
    BusServer small(kTestSecret);
    BusHandlers::registerBasicHandlers(small);
    small.setLimits({.maxRequestBytes = 4096, .idleSeconds = 60});
    ASSERT_NE(small.listen(), 0);

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, small.port());
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    const QByteArray body(8000, 'x');
    socket.write("POST /xiamen/" + QByteArray(Conventions::kServletPath) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                 "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray answer;
    ASSERT_TRUE(TestEnvironment::spinUntil([&] {
        answer += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    }));
    answer += socket.readAll();
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 413")) << answer.left(80).toStdString();
    EXPECT_EQ(small.listener()->refusedCount(), 1);
    EXPECT_TRUE(small.requests().isEmpty());

    // Within the cap: answered as usual.
    context.city["serverport"] = QString::number(small.port());
    EXPECT_EQ(send(CommandType::kVisit, QByteArray::fromHex("00000005")).successes, 1);
}

// A connection that stops in the middle of a request is closed after the idle time; one that
// keeps moving is not. The idle time is time that passed, whichever way the time of day steps
// meanwhile (a clock set, a suspend).
TEST_F(HttpFixture, HalfOpenConnectionIsClosedWhenIdle) {
    BusServer quick(kTestSecret);
    quick.setLimits({.maxRequestBytes = 4096, .idleSeconds = 8});
    ASSERT_NE(quick.listen(), 0);
    const struct {
        const char* jump;
        double seconds;
    } cases[] = {{"none", 0}, {"-10 min", -600}, {"+5 min", 300}, {"+11 min", 660}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jump);
        const int closed = quick.listener()->idleClosedCount();
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quick.port());
        // A complete request first (answered 405), so the server has taken the connection.
        socket.write("GET /xiamen/" + QByteArray(Conventions::kServletPath) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QByteArray answer;
        ASSERT_TRUE(TestEnvironment::spinUntil([&] {
            answer += socket.readAll();
            return answer.contains("\r\n\r\n");
        }));
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 405"));
        socket.write("POST /xiamen/x HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc");   // and then nothing
        ASSERT_TRUE(TestEnvironment::spinUntil([&] { return socket.bytesToWrite() == 0; }));
        RunLoop::shiftWallClock(c.seconds);
        RunLoop::advance(5);
        EXPECT_EQ(quick.listener()->idleClosedCount(), closed);
        RunLoop::advance(5);
        EXPECT_EQ(quick.listener()->idleClosedCount(), closed + 1);
        EXPECT_TRUE(TestEnvironment::spinUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
    }
}

// A server set to encrypt does so for a request that names the cipher version ("aversion: 1.0")
// and answers any other in the plain form.
TEST_F(HttpFixture, EncryptingServerAnswersPlainWithoutTheCipherVersion) {
    server.setEncryptReplies(true);
    const QString url = QStringLiteral("http://127.0.0.1:%1/xiamen/").arg(server.port()) + Conventions::kServletPath;
    const QByteArray payload = QByteArray::fromHex("00000005");
    const QString ts = "20261213080000";
    QNetworkAccessManager nam;
    int round = 0;
    for (const char* aversion : {"1.0", "", "2.0"}) {
        SCOPED_TRACE(aversion);
        QNetworkRequest request{QUrl(url)};
        request.setRawHeader("timeStamp", ts.toLatin1());
        // A fresh nonce each time: the server refuses one it has seen.
        const QString nonce = QStringLiteral("0123456789abcde%1").arg(round++);
        request.setRawHeader("sign", Crypto::requestSignature(payload, ts, nonce, kTestSecret).toLatin1());
        if (*aversion) request.setRawHeader("aversion", aversion);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
        QNetworkReply* reply = nam.post(request, HttpProcessorEnvelope::encode(CommandType::kVisit, payload));
        ASSERT_TRUE(TestEnvironment::spinUntil([&] { return reply->isFinished(); }));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        const auto env = HttpProcessorEnvelope::decode(reply->readAll());
        ASSERT_TRUE(env.has_value());
        const bool encrypted = QByteArray(aversion) == "1.0";
        EXPECT_EQ(reply->hasRawHeader("token"), encrypted);
        EXPECT_EQ(reply->hasRawHeader("sessionId"), encrypted);
        EXPECT_EQ(reply->hasRawHeader("signature"), encrypted);
        if (encrypted) {
            const QString signature = QString::fromLatin1(reply->rawHeader("signature"));
            const QString key = Crypto::replyKey(QString::fromLatin1(reply->rawHeader("token")),
                                                 QString::fromLatin1(reply->rawHeader("sessionId")), signature);
            EXPECT_EQ(env->payload.size(), 16);   // one cipher block of padding
            EXPECT_EQ(Crypto::aes128_decrypt(env->payload, key, signature), QByteArray());
        } else {
            EXPECT_TRUE(env->payload.isEmpty());
        }
        delete reply;
    }
}

// A byte example of the envelope, as the protocol document gives it.
TEST(HttpEnvelope, ByteExample) {
    EXPECT_EQ(HttpProcessorEnvelope::encode(32, QByteArray::fromHex("00000005")).toHex(' '), "00 00 00 20 00 00 00 04 00 00 00 05");
    EXPECT_EQ(HttpProcessorEnvelope::encode(32, {}).toHex(' '), "00 00 00 20 00 00 00 00");
    EXPECT_FALSE(HttpProcessorEnvelope::decode(QByteArray::fromHex("0000002000000004000000")).has_value());
    EXPECT_FALSE(HttpProcessorEnvelope::decode(QByteArray::fromHex("00000020ffffffff")).has_value());
}
