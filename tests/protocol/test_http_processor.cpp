/*
 * Drives HttpProcessor end to end against the fixture's simulated server, then checks what reached
 * the server and what the delegate got. Each test sets context (user, city, advertising
 * identifier, versions) and sends one command, either through send() or through a processor built
 * by hand. It spins the run loop until that processor deletes itself, which a QPointer shows by
 * going null, and then reads the server's recorded requests and the Outcome counters. The tests
 * cover the header set and signature, plain and encrypted replies, typed reply decoding, delegate
 * lifetime and cancellation, the virtual-clock timeout, the version alert and a followed redirect.
 */
#include "test_http_support.h"

#include "protocol/Conventions.h"
#include "protocol/Crypto.h"
#include "protocol/FeedbackReplyVector.h"
#include "protocol/HttpProcessorEnvelope.h"

#include "platform/BundleInfo.h"
#include "platform/DeviceInfo.h"

#include <QHttpServer>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Lower-cases every header name in arrival order, so the order check ignores case and keeps any
// duplicates.
QList<QByteArray> names(const BusServer::Request& r) {
    QList<QByteArray> out;
    for (const auto& h : r.headers) out.append(h.first.toLower());
    return out;
}

}  // namespace

// The twelve headers, their order and values, for the cases that change them.
TEST_F(HttpFixture, HeaderTable) {
    // One row for each condition that changes a header. signedIn picks where the phone id comes
    // from, hasAdId decides whether attachs is sent, quanGuo picks the nationwide directory, and
    // noCity empties the city map.
    struct Case {
        const char* name;
        bool signedIn;
        bool hasAdId;
        bool quanGuo;
        bool noCity;
        QString cityCode;
        QString cityName;
    };
    const Case cases[] = {
        {"signed out", false, true, false, false, "0592", QStringLiteral("厦门")},
        {"signed in", true, true, false, false, "0592", QStringLiteral("厦门")},
        {"no advertising identifier", false, false, false, false, "0592", QStringLiteral("厦门")},
        {"nationwide without a city", false, true, true, true, "", ""},
        {"city code with underscores", false, true, false, false, "0_59_2", QStringLiteral("厦门")},
        {"city name that needs escaping", false, true, false, false, "0592", QStringLiteral("A\"B\\C\n")},
    };
    // Both handset-type and handset-os must carry this same text: the device model, a fixed suffix
    // and the system version.
    const QString handset = DeviceInfo::currentDevice().model() + "_iOS" + DeviceInfo::currentDevice().systemVersion();
    // Saved once so that a case without an identifier can blank it and the following case can take
    // it back from here.
    const QString adId = context.adId;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        context.userDict = c.signedIn ? QVariantMap{{"mobile", "13800000000"}, {"cnname", "Li"}} : QVariantMap{};
        context.adId = c.hasAdId ? adId : QString();
        // The city map is copied before the case edits it and restored right after the send, so
        // one case's city code or empty map does not carry into the next case.
        QVariantMap city = context.city;
        if (c.noCity) context.city.clear();
        else {
            context.city["citycode"] = c.cityCode;
            context.city["cityname"] = c.cityName;
        }

        // The case's city code goes into the payload as well, so that the attachs citycode can be
        // compared against it.
        const QByteArray payload = generalParam("13800000000", c.cityCode);
        const Outcome out = send(CommandType::kDataflowOrders, payload, [&](HttpProcessor* p) { p->setIsQuanGuo(c.quanGuo); });
        context.city = city;
        ASSERT_EQ(out.successes, 1) << out.reply.errorText.toStdString();
        ASSERT_EQ(server.requests().size(), 1);
        const BusServer::Request& r = server.requests().first();

        // Order: ours in sequence (the HTTP client adds its own around them).
        QList<QByteArray> expected{"version", "content-type", "visittype", "handset-type", "handset-os",
                                   "version-name", "version-code", "aversion", "trovu-phoneid", "sign", "timestamp"};
        if (c.hasAdId) expected.append("attachs");
        // Filtering the received names by the expected list keeps their relative order while
        // dropping names outside it.
        QList<QByteArray> ours;
        for (const QByteArray& n : names(r))
            if (expected.contains(n)) ours.append(n);
        EXPECT_EQ(ours, expected);
        EXPECT_EQ(r.hasHeader("attachs"), c.hasAdId);

        EXPECT_EQ(r.header("version"), "22-Jun-2001/11:30:00-CST");
        EXPECT_EQ(r.header("Content-Type"), "application/octet-stream");
        EXPECT_EQ(r.header("visittype"), "5");
        EXPECT_EQ(r.header("handset-type"), handset.toUtf8());
        EXPECT_EQ(r.header("handset-os"), handset.toUtf8());
        EXPECT_EQ(r.header("version-name"), BundleInfo::mainBundle().shortVersion.toUtf8());
        EXPECT_EQ(r.header("version-code"), BundleInfo::mainBundle().buildVersion.toUtf8());
        EXPECT_EQ(r.header("aversion"), "1.0");
        EXPECT_EQ(r.header("trovu-phoneid"), c.signedIn ? QByteArray("13800000000") : context.adId.toUtf8());
        EXPECT_EQ(r.header("timeStamp"), "20261213080000");  // virtual clock, Asia/Shanghai
        // Signed over the payload alone: the server checked it with the same recipe.
        EXPECT_TRUE(Crypto::verifyRequestSignature(QString::fromLatin1(r.header("sign")), payload, "20261213080000", kTestSecret));
        // The recorded payload must equal the exact bytes the signature was computed over.
        EXPECT_EQ(r.payload, payload);
        // A nationwide request goes to the fixed nationwide directory; any other request goes to
        // the city's directory.
        EXPECT_EQ(r.dir, c.quanGuo ? QString("TrovuServer") : QString("xiamen"));

        if (c.hasAdId) {
            // attachs is Base64 of a JSON text. The contains check pins the exact spacing before
            // visittype as it is sent, which parsing the JSON would hide.
            const QByteArray text = QByteArray::fromBase64(r.header("attachs"));
            EXPECT_TRUE(text.contains("\"imei\":\"" + adId.toUtf8() + "\" ,\"visittype\":\"5\"")) << text.toStdString();
            const QJsonObject o = QJsonDocument::fromJson(text).object();
            // Exactly six keys are expected. citycode loses its underscores, so "0_59_2" becomes
            // "0592", while cityname comes back with its quote, backslash and newline intact once
            // the JSON is parsed.
            EXPECT_EQ(o.keys().size(), 6);
            EXPECT_EQ(o["lng"].toString(), "118.089425");
            EXPECT_EQ(o["lat"].toString(), "24.479834");
            EXPECT_EQ(o["imei"].toString(), adId);
            EXPECT_EQ(o["visittype"].toString(), "5");
            EXPECT_EQ(o["citycode"].toString(), QString(c.cityCode).remove('_'));
            EXPECT_EQ(o["cityname"].toString(), c.cityName);
        }
    }
}

// Sends the same request once plain and once with the server encrypting. The decoded reply must be
// the same both times, and the reply must report which form arrived.
TEST_F(HttpFixture, EncryptedAndPlainReplies) {
    for (const bool encrypt : {false, true}) {
        SCOPED_TRACE(encrypt ? "encrypted" : "plain");
        server.setEncryptReplies(encrypt);
        const Outcome out = send(CommandType::kDataflowOrders, generalParam("13800000000", "0592"),
                                 [](HttpProcessor* p) { p->expectReply<GeneralParam>(); });
        ASSERT_EQ(out.successes, 1) << out.reply.errorText.toStdString();
        EXPECT_EQ(out.reply.encrypted, encrypt);
        EXPECT_EQ(out.reply.statusCode, 200);
        EXPECT_EQ(out.commandType, CommandType::kDataflowOrders);
        // The assertions expect the server to echo str1 and str2, so the decoded fields equal the
        // ones that were sent.
        const GeneralParam reply = GeneralParam::deserialize(out.payload);
        EXPECT_EQ(reply.str1, "13800000000");
        EXPECT_EQ(reply.str2, "0592");
    }
}

TEST_F(HttpFixture, DecodedReplyIsHandedOver) {
    Outcome out;
    // Reads the typed reply inside the success callback, because the processor deletes itself once
    // the exchange ends, and this callback is the only place the typed reply can still be reached.
    struct Reader : RecordingDelegate {
        using RecordingDelegate::RecordingDelegate;
        QString str2;
        // Starts at -1 so that a total_count of 0 can be told apart from a callback that never saw
        // a FeedbackReplyVector.
        int pages = -1;
        void HttpRequestSucess(const HttpReply& r, const QByteArray& b, int32_t c, HttpProcessor* p) override {
            RecordingDelegate::HttpRequestSucess(r, b, c, p);
            // Each branch runs only when reply<T>() gives a non-null pointer.
            if (const auto* g = p->reply<GeneralParam>()) str2 = g->str2;
            if (const auto* f = p->reply<FeedbackReplyVector>()) pages = f->total_count;
        }
    } delegate(&out);
    // The QPointer follows the processor's self-deletion, and spinUntil returns true once it is
    // null.
    QPointer<HttpProcessor> p = new HttpProcessor(generalParam("a", "0592"), CommandType::kDataflowOrders, &delegate);
    p->expectReply<GeneralParam>();
    p->beginRequest();
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return p.isNull(); }));
    EXPECT_EQ(out.successes, 1);
    EXPECT_EQ(delegate.str2, "0592");

    // Feedback pages go to the nationwide server and come back as an empty page.
    GeneralParam page;
    page.int2 = 10;
    // The same delegate and Outcome are reused, so the success count moves from 1 to 2.
    p = new HttpProcessor(page.serialize(), CommandType::kFeedbackPages, &delegate);
    p->setIsQuanGuo(true);
    p->expectReply<FeedbackReplyVector>();
    p->beginRequest();
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return p.isNull(); }));
    EXPECT_EQ(out.successes, 2);
    EXPECT_EQ(delegate.pages, 0);
    EXPECT_TRUE(server.requests().last().isNationwide());
}

TEST_F(HttpFixture, VisitReportGetsAnEmptyReply) {
    const Outcome out = send(CommandType::kVisit, QByteArray::fromHex("00000005"));
    EXPECT_EQ(out.successes, 1);
    EXPECT_TRUE(out.payload.isEmpty());
}

// Covers three ways the delegate must stay silent: the delegate is deleted mid-exchange, the
// processor is cancelled after it began, or it is cancelled before it began. In each case the
// processor still deletes itself.
TEST_F(HttpFixture, GoneDelegateIsNeverCalled) {
    Outcome out;
    auto* delegate = new RecordingDelegate(&out);
    QPointer<HttpProcessor> p = new HttpProcessor(QByteArray::fromHex("00000005"), CommandType::kVisit, delegate);
    p->beginRequest();
    // The delegate is deleted before the loop spins, so the reply reaches a processor whose
    // delegate is already gone.
    delete delegate;
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return p.isNull(); }));
    EXPECT_EQ(server.requests().size(), 1);  // the exchange still ran
    EXPECT_EQ(out.calls(), 0);

    // Cancelled: no call either, and the processor goes.
    RecordingDelegate kept(&out);
    p = new HttpProcessor(QByteArray::fromHex("00000005"), CommandType::kVisit, &kept);
    p->beginRequest();
    p->cancel();
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return p.isNull(); }));
    EXPECT_EQ(out.calls(), 0);

    // Cancelled before it started: nothing is sent.
    const auto sent = server.requests().size();
    p = new HttpProcessor(QByteArray::fromHex("00000005"), CommandType::kVisit, &kept);
    p->cancel();
    p->beginRequest();
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return p.isNull(); }));
    EXPECT_EQ(out.calls(), 0);
    EXPECT_EQ(server.requests().size(), sent);
}

// Even without a delegate the processor must finish and delete itself; a false result from
// spinUntil would mean it never went away.
TEST_F(HttpFixture, NoDelegateCompletesSilently) {
    QPointer<HttpProcessor> p = new HttpProcessor(generalParam("", ""), CommandType::kDataflowOrders);
    p->beginRequest();
    EXPECT_TRUE(TestEnvironment::spinUntil([&] { return p.isNull(); }));
}

// No reply within 15 virtual seconds: failure, and no real waiting.
TEST_F(HttpFixture, TimeOut) {
    // With noAnswer the server holds the request without replying, so only the timer can end the
    // exchange.
    server.setFault(CommandType::kVisit, makeFault([](auto& f) { f.noAnswer = true; }));
    Outcome out;
    RecordingDelegate delegate(&out);
    QPointer<HttpProcessor> p = new HttpProcessor(QByteArray::fromHex("00000005"), CommandType::kVisit, &delegate);
    p->beginRequest();
    // Waiting for the request to arrive first means the virtual advances below happen after it has
    // been sent.
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return server.requests().size() == 1; }));
    // 14.9 s is still under the 15 s limit; the extra 0.2 s brings the total to 15.1 s, past it.
    RunLoop::advance(14.9);
    EXPECT_EQ(out.calls(), 0);
    RunLoop::advance(0.2);
    EXPECT_EQ(out.failures, 1);
    EXPECT_EQ(out.reply.failure, HttpFailure::TimedOut);
    EXPECT_TRUE(TestEnvironment::spinUntil([&] { return p.isNull(); }));
    // The count stays at 1: the timeout is reported once, and nothing else reaches the delegate
    // before the processor goes.
    EXPECT_EQ(out.calls(), 1);
}

// The server answers with aversion "2.0", which the application does not list, so the request
// fails as UnsupportedVersion and the hook receives the alert texts, the store address and that
// version.
TEST_F(HttpFixture, UnsupportedVersionRaisesTheUpdateAlert) {
    std::optional<HttpProcessor::UpdateAlert> shown;
    HttpProcessor::setUpdateAlertHook([&](const HttpProcessor::UpdateAlert& a) { shown = a; });
    server.setFault(CommandType::kVisit, makeFault([](auto& f) { f.aversion = "2.0"; }));
    const Outcome out = send(CommandType::kVisit, QByteArray::fromHex("00000005"));
    EXPECT_EQ(out.reply.failure, HttpFailure::UnsupportedVersion);
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return shown.has_value(); }));
    EXPECT_EQ(shown->message, QStringLiteral("此版本不受支持，是否更新至最新版本？"));
    EXPECT_EQ(shown->cancelTitle, QStringLiteral("否"));
    EXPECT_EQ(shown->confirmTitle, QStringLiteral("是"));
    EXPECT_EQ(shown->storeAddress, "https://apps.trovu.example/app/id123456789");
    EXPECT_EQ(shown->aversion, "2.0");
    // The last alert can still be read after the hook has run.
    ASSERT_TRUE(HttpProcessor::lastUpdateAlert().has_value());

    // A version the application supports passes.
    context.versions = {"1.0", "2.0"};
    // Once "2.0" is in context.versions, the next visit succeeds.
    EXPECT_EQ(send(CommandType::kVisit, QByteArray::fromHex("00000005")).successes, 1);
}

// Redirects are followed; 307 repeats the POST with its body and headers.
TEST_F(HttpFixture, FollowsRedirect) {
    // A second server answers every path with a 307 whose Location is the servlet URL on the
    // fixture server.
    QHttpServer redirector;
    const QByteArray target = QStringLiteral("http://127.0.0.1:%1/xiamen/%2")
                                  .arg(server.port())
                                  .arg(Conventions::kServletPath)
                                  .toUtf8();
    redirector.setMissingHandler([&](const QHttpServerRequest&, QHttpServerResponder&& responder) {
        responder.write({{"Location", target}}, QHttpServerResponder::StatusCode::TemporaryRedirect);
    });
    const quint16 port = redirector.listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(port, 0);
    // Pointing the city's port at the redirector sends the processor's first request there.
    context.city["serverport"] = QString::number(port);
    const Outcome out = send(CommandType::kVisit, QByteArray::fromHex("00000005"));
    EXPECT_EQ(out.successes, 1) << out.reply.errorText.toStdString();
    // The redirector records nothing, so this single request is the repeated POST. It could only
    // be recorded after passing the server's checks with the headers it carried over.
    EXPECT_EQ(server.requests().size(), 1);
}
