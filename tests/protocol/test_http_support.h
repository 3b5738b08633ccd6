/*
 * Supplies the pieces that pipeline tests combine: a request context whose answers are plain
 * public fields, an Outcome that counts callbacks, a delegate writing into it, and a fixture
 * around the bus server. SetUp registers the basic handlers, starts listening, points both the
 * city entry and the nationwide settings at that one loopback port, and installs the context as
 * current. send builds an HttpProcessor, lets the caller configure it, begins the request and
 * spins until the processor is destroyed, expecting exactly one callback after beginRequest has
 * returned. TearDown clears the current context, the update-alert hook and the last alert, so no
 * test leaks them into the next.
 */
#pragma once
// Shared fixture of the request-pipeline tests: virtual time, an in-process bus server on an
// ephemeral loopback port, a request context pointing at it, and a delegate that records.
#include "protocol/CommandTypes.h"
#include "protocol/GeneralParam.h"
#include "protocol/HttpProcessor.h"
#include "protocol/RequestContext.h"
#include "sim/lib/BusHandlers.h"
#include "sim/lib/BusServer.h"
#include "support/TestEnvironment.h"

#include <QObject>
#include <QPointer>
#include <gtest/gtest.h>

inline const QString kTestSecret = QStringLiteral("test-secret");

// Starts from a default Fault and lets the lambda set only the members a test needs, so a fault
// can be built in one expression.
inline BusServer::Fault makeFault(const std::function<void(BusServer::Fault&)>& set) {
    BusServer::Fault f;
    set(f);
    return f;
}

// Every override returns its public field unchanged, so a test changes what the processor sees by
// assigning the field before send.
class TestRequestContext : public RequestContext {
public:
    QVariantMap city;
    QVariantMap userDict;
    double lat = 24.479834;
    double lng = 118.089425;
    QStringList versions{QStringLiteral("1.0")};
    ProtocolSettings settings;
    QString adId = QStringLiteral("6D9E1F2A-3B4C-4D5E-8F90-A1B2C3D4E5F6");
    QString appId = QStringLiteral("123456789");

    QVariantMap currentCity() const override { return city; }
    QVariantMap user() const override { return userDict; }
    double currentLatReal() const override { return lat; }
    double currentLngReal() const override { return lng; }
    QStringList encryptSupportVersions() const override { return versions; }
    const ProtocolSettings& protocolSettings() const override { return settings; }
    QString appStoreIdentifier() const override { return appId; }
    QString advertisingIdentifier() const override { return adId; }
};

// payload is written only by the success callback, so after a failure it stays empty while reply
// and commandType are still filled.
struct Outcome {
    int successes = 0;
    int failures = 0;
    HttpReply reply;
    QByteArray payload;
    int32_t commandType = 0;
    [[nodiscard]] int calls() const { return successes + failures; }
};

// Records into an Outcome that outlives it.
class RecordingDelegate : public QObject, public HttpProcessorDelegate {
public:
    explicit RecordingDelegate(Outcome* out) : out_(out) {}
    void HttpRequestSucess(const HttpReply& reply, const QByteArray& sourceBin, int32_t commandType,
                           HttpProcessor*) override {
        ++out_->successes;
        out_->reply = reply;
        out_->payload = sourceBin;
        out_->commandType = commandType;
    }
    // The failure callback carries no command argument, so the command type is read back from the
    // processor.
    void HttpRequestFaild(const HttpReply& reply, HttpProcessor* processor) override {
        ++out_->failures;
        out_->reply = reply;
        out_->commandType = processor->cmdType();
    }

private:
    Outcome* out_;
};

class HttpFixture : public ::testing::Test {
protected:
    void SetUp() override {
        BusHandlers::registerBasicHandlers(server);
        // A zero result is treated as failure, and ASSERT ends SetUp so the test body does not run
        // against a server that is not listening.
        ASSERT_NE(server.listen(), 0);
        context.city = {{"citycode", "0592"},
                        {"cityname", QStringLiteral("厦门")},
                        {"trovuserverhostname", "127.0.0.1"},
                        {"serverport", QString::number(server.port())},
                        {"serverdir", "xiamen"}};
        // The same text the server is constructed with, so request and server share one secret.
        context.settings.signText = kTestSecret;
        context.settings.nationwideHost = QStringLiteral("127.0.0.1");
        context.settings.nationwidePort = server.port();
        context.settings.storeAddress = QStringLiteral("https://apps.trovu.example/app/id{APP_ID}");
        RequestContext::setCurrent(&context);
    }
    void TearDown() override {
        RequestContext::setCurrent(nullptr);
        HttpProcessor::setUpdateAlertHook({});
        HttpProcessor::clearLastUpdateAlert();
    }

    static QByteArray generalParam(const QString& s1, const QString& s2) {
        GeneralParam p;
        p.str1 = s1;
        p.str2 = s2;
        return p.serialize();
    }

    // Starts a request and waits (real sockets, bounded) until its processor has gone.
    // `configure` runs before beginRequest.
    Outcome send(int32_t cmd, const QByteArray& payload, const std::function<void(HttpProcessor*)>& configure = {}) {
        Outcome out;
        RecordingDelegate delegate(&out);
        // The QPointer turns null once the processor is deleted, and that deletion is the
        // completion signal spinUntil waits for; send never deletes it itself.
        QPointer<HttpProcessor> p = new HttpProcessor(payload, cmd, &delegate);
        if (configure) configure(p);
        p->beginRequest();
        EXPECT_EQ(out.calls(), 0) << "completion delivered inside beginRequest";
        // spinUntil is bounded, so a request that never completes fails this expectation instead
        // of hanging the test.
        EXPECT_TRUE(TestEnvironment::spinUntil([&] { return p.isNull(); }));
        EXPECT_EQ(out.calls(), 1);
        return out;
    }

    // Members are built in order env, server, context and destroyed in reverse, so the server
    // outlives the context that points at it.
    TestEnvironment env;
    BusServer server{kTestSecret};
    TestRequestContext context;
};
