#include "test_http_support.h"

#include "protocol/Conventions.h"
#include "protocol/Crypto.h"
#include "protocol/HttpProcessorEnvelope.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

struct Raw {
    int status = 0;
    QByteArray body;
};

}  // namespace

// The simulated server refuses what the application would never send, with an error status.
TEST_F(HttpFixture, ServerRefusesBadRequests) {
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(server.port());
    const QString servlet = base + "xiamen/" + Conventions::kServletPath;
    const QByteArray visit = HttpProcessorEnvelope::encode(CommandType::kVisit, QByteArray::fromHex("00000005"));
    const QString ts = "20261213080000";
    const QByteArray goodSign =
        Crypto::requestSignature(QByteArray::fromHex("00000005"), ts, "0123456789abcdef", kTestSecret).toLatin1();

    struct Case {
        const char* name;
        QString url;
        QByteArray body;
        QByteArray sign;
        bool get;
        int status;
    };
    const Case cases[] = {
        {"signed visit", servlet, visit, goodSign, false, 200},
        {"no signature", servlet, visit, {}, false, 403},
        {"signature by another secret",
         servlet, visit, Crypto::requestSignature(QByteArray::fromHex("00000005"), ts, "0123456789abcdef", "x").toLatin1(),
         false, 403},
        {"truncated envelope", servlet, visit.left(visit.size() - 1), goodSign, false, 400},
        {"bytes after the envelope", servlet, visit + "x", goodSign, false, 400},
        {"short request record", servlet, HttpProcessorEnvelope::encode(CommandType::kVisit, QByteArray(2, 0)),
         Crypto::requestSignature(QByteArray(2, 0), ts, "0123456789abcdef", kTestSecret).toLatin1(), false, 400},
        {"GET", servlet, {}, goodSign, true, 405},
        {"other path", base + "xiamen/servlet/Other", visit, goodSign, false, 404},
        {"nested directory", base + "a/b/" + Conventions::kServletPath, visit, goodSign, false, 404},
    };
    QNetworkAccessManager nam;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QNetworkRequest request{QUrl(c.url)};
        request.setRawHeader("timeStamp", ts.toLatin1());
        if (!c.sign.isEmpty()) request.setRawHeader("sign", c.sign);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
        QNetworkReply* reply = c.get ? nam.get(request) : nam.post(request, c.body);
        ASSERT_TRUE(TestEnvironment::spinUntil([&] { return reply->isFinished(); }));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), c.status);
        if (c.status == 200) {
            const auto env = HttpProcessorEnvelope::decode(reply->readAll());
            ASSERT_TRUE(env.has_value());
            EXPECT_EQ(env->cmdType, CommandType::kVisit);
            EXPECT_TRUE(env->payload.isEmpty());
        }
        delete reply;
    }
    EXPECT_EQ(server.requests().size(), 1);
}

// A server set to encrypt does so for a request that names the cipher version ("aversion: 1.0")
// and answers any other in the plain form.
TEST_F(HttpFixture, EncryptingServerAnswersPlainWithoutTheCipherVersion) {
    server.setEncryptReplies(true);
    const QString url = QStringLiteral("http://127.0.0.1:%1/xiamen/").arg(server.port()) + Conventions::kServletPath;
    const QByteArray payload = QByteArray::fromHex("00000005");
    const QString ts = "20261213080000";
    QNetworkAccessManager nam;
    for (const char* aversion : {"1.0", "", "2.0"}) {
        SCOPED_TRACE(aversion);
        QNetworkRequest request{QUrl(url)};
        request.setRawHeader("timeStamp", ts.toLatin1());
        request.setRawHeader("sign", Crypto::requestSignature(payload, ts, "0123456789abcdef", kTestSecret).toLatin1());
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
