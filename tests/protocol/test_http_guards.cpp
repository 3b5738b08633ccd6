// Guards of the request pipeline, each with a case that fails when the guard is gone: a
// missing signature secret, redirects (method, limit, https to http), control characters in
// header values, the reply size cap, and request records that do not encode.
#include "test_http_support.h"

#include "protocol/BusSearchParamObj.h"
#include "protocol/Conventions.h"
#include "protocol/HttpProcessorEnvelope.h"

#include "platform/Log.h"
#include "platform/RunLoop.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>

namespace {

// Answers every path but "/next" with `status` and a Location of "/next" (or of the same path
// when `loop` is set); "/next" answers an empty visit reply. Records what reached it.
class Redirector {
public:
    struct Hit {
        QByteArray path;
        QHttpServerRequest::Method method;
        QByteArray body;
        QByteArray sign;
    };
    int status = 307;
    bool loop = false;
    QList<Hit> hits;

    Redirector() {
        server_.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            const QByteArray path = request.url().path().toUtf8();
            QByteArray sign;
            for (const auto& [name, value] : request.headers())
                if (name.compare("sign", Qt::CaseInsensitive) == 0) sign = value;
            hits.append({path, request.method(), request.body(), sign});
            if (path == "/next") {
                responder.write(HttpProcessorEnvelope::encode(CommandType::kVisit, {}), "application/octet-stream");
                return;
            }
            responder.write({{"Location", loop ? path : QByteArray("/next")}},
                            static_cast<QHttpServerResponder::StatusCode>(status));
        });
        port_ = server_.listen(QHostAddress::LocalHost, 0);
    }
    [[nodiscard]] quint16 port() const { return port_; }

private:
    QHttpServer server_;
    quint16 port_ = 0;
};

const QByteArray kVisitRecord = QByteArray::fromHex("00000005");

}  // namespace

// Without a signature secret the request still goes out, unsigned, and ends in one failure
// (the server refuses it); nothing is thrown out of beginRequest.
TEST_F(HttpFixture, MissingSecretSendsUnsignedAndFailsOnce) {
    context.settings.signText.clear();
    QStringList lines;
    Log::setCaptureHook([&](const QString& line) { lines << line; });
    Outcome out;
    EXPECT_NO_THROW(out = send(CommandType::kVisit, kVisitRecord));
    Log::setCaptureHook({});
    EXPECT_EQ(out.failures, 1);
    EXPECT_EQ(out.reply.failure, HttpFailure::BadStatus);
    EXPECT_EQ(out.reply.statusCode, 403);
    EXPECT_EQ(server.rejectedCount(), 1);
    EXPECT_TRUE(lines.filter("no signature").size() == 1);
}

// 301, 302, 307 and 308 repeat the POST with its body and headers; 303 fetches with GET.
TEST_F(HttpFixture, RedirectsKeepOrDropThePostByStatus) {
    const struct {
        int status;
        bool post;
    } cases[] = {{301, true}, {302, true}, {303, false}, {307, true}, {308, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        Redirector redirector;
        redirector.status = c.status;
        ASSERT_NE(redirector.port(), 0);
        context.city["serverport"] = QString::number(redirector.port());
        const Outcome out = send(CommandType::kVisit, kVisitRecord);
        EXPECT_EQ(out.successes, 1) << out.reply.errorText.toStdString();
        ASSERT_EQ(redirector.hits.size(), 2);
        const Redirector::Hit& next = redirector.hits[1];
        EXPECT_EQ(next.path, "/next");
        if (c.post) {
            EXPECT_EQ(next.method, QHttpServerRequest::Method::Post);
            EXPECT_EQ(next.body, HttpProcessorEnvelope::encode(CommandType::kVisit, kVisitRecord));
            EXPECT_EQ(next.sign, redirector.hits[0].sign);
            EXPECT_FALSE(next.sign.isEmpty());
        } else {
            EXPECT_EQ(next.method, QHttpServerRequest::Method::Get);
            EXPECT_TRUE(next.body.isEmpty());
        }
    }
}

// A redirect loop stops after five redirects (six requests) with a failure.
TEST_F(HttpFixture, RedirectLoopStopsAtTheLimit) {
    Redirector redirector;
    redirector.status = 302;
    redirector.loop = true;
    ASSERT_NE(redirector.port(), 0);
    context.city["serverport"] = QString::number(redirector.port());
    const Outcome out = send(CommandType::kVisit, kVisitRecord);
    EXPECT_EQ(out.failures, 1);
    EXPECT_EQ(out.reply.failure, HttpFailure::BadStatus);
    EXPECT_EQ(redirector.hits.size(), 6);
}

// Which redirects are followed: the limit, the schemes, and never from https down to http.
TEST(HttpRedirects, RefusalTable) {
    const QUrl http("http://a.example/x");
    const QUrl https("https://a.example/x");
    const struct {
        const char* name;
        QUrl from;
        QUrl to;
        int number;
        bool followed;
    } cases[] = {
        {"http to http", http, QUrl("http://b.example/y"), 1, true},
        {"http to https", http, QUrl("https://b.example/y"), 1, true},
        {"https to https", https, QUrl("https://b.example/y"), 1, true},
        {"https to http", https, QUrl("http://b.example/y"), 1, false},
        {"fifth redirect", http, QUrl("http://b.example/y"), 5, true},
        {"sixth redirect", http, QUrl("http://b.example/y"), 6, false},
        {"to a file", http, QUrl("file:///etc/passwd"), 1, false},
        {"to ftp", http, QUrl("ftp://b.example/y"), 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HttpProcessor::redirectRefusal(c.from, c.to, c.number).isEmpty(), c.followed);
    }
}

// Control characters in header values are dropped, so no value can start a header of its own.
TEST_F(HttpFixture, HeaderValuesLoseControlCharacters) {
    context.userDict = {{"mobile", QStringLiteral("138\r\nX-Injected: 1\t0\x7f")}};
    EXPECT_EQ(send(CommandType::kVisit, kVisitRecord).successes, 1);
    ASSERT_EQ(server.requests().size(), 1);
    const BusServer::Request& r = server.requests().first();
    EXPECT_EQ(r.header("trovu-phoneid"), "138X-Injected: 10");
    EXPECT_FALSE(r.hasHeader("X-Injected"));
}

// A reply body of up to 16 MiB is read; one byte more fails the exchange.
TEST_F(HttpFixture, ReplyOverSixteenMebibytesFails) {
    constexpr qsizetype mebibytes16 = 16 * 1024 * 1024;
    constexpr qsizetype envelopeBytes = 8;
    for (const qsizetype payload : {mebibytes16 - envelopeBytes, mebibytes16 - envelopeBytes + 1}) {
        SCOPED_TRACE(payload);
        server.setHandler(CommandType::kVisit, [payload](const BusServer::Request&) {
            return BusServer::Reply{QByteArray(payload, 'x'), false};
        });
        const Outcome out = send(CommandType::kVisit, kVisitRecord);
        if (payload + envelopeBytes <= mebibytes16) {
            EXPECT_EQ(out.successes, 1) << out.reply.errorText.toStdString();
            EXPECT_EQ(out.payload.size(), payload);
        } else {
            EXPECT_EQ(out.failures, 1);
            EXPECT_EQ(out.reply.failure, HttpFailure::Transport);
        }
    }
}

// A record with a text over 65,535 UTF-8 bytes is not sent: one BadRequest failure, no throw.
TEST_F(HttpFixture, RecordThatDoesNotEncodeFailsTheRequest) {
    BusSearchParamObj param;
    param.busNumber = QString(65536, u'x');
    Outcome out;
    RecordingDelegate delegate(&out);
    auto* p = new HttpProcessor(param, CommandType::kBusNumber, &delegate);
    EXPECT_NO_THROW(p->beginRequest());
    EXPECT_EQ(out.calls(), 0);
    RunLoop::processEvents();
    EXPECT_EQ(out.failures, 1);
    EXPECT_EQ(out.reply.failure, HttpFailure::BadRequest);
    EXPECT_TRUE(server.requests().isEmpty());

    param.busNumber = QString(65535, u'x');   // the largest text that fits
    Outcome fits;
    RecordingDelegate fitsDelegate(&fits);
    auto* q = new HttpProcessor(param, CommandType::kBusNumber, &fitsDelegate);
    EXPECT_EQ(q->data().size(), BusSearchParamObj(param).serialize().size());
    q->cancel();
    delete q;
}
