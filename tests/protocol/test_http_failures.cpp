/*
 * Drives requests against the local bus server with one fault at a time and checks that each fault
 * is reported as the expected failure kind. It also checks the address helpers that vet hosts,
 * ports and path segments. Each table case first restores the city, the nationwide host, the
 * current request context and the server faults, then applies its own change. That way a case
 * never depends on the one before it.
 */
#include "test_http_support.h"

#include "protocol/HttpProcessorAddress.h"

#include <QTcpServer>

// Every failure ends in exactly one HttpRequestFaild, on a later turn, with its kind.
TEST_F(HttpFixture, FailureTable) {
    // The probe listens on a free port and closes when the block ends, so the port is very likely
    // to be left with nothing listening on it.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    struct Case {
        const char* name;
        std::function<void()> setUp;
        int32_t cmd;
        HttpFailure expected;
        // An optional hook that adjusts the processor before sending, for example to install a
        // validator or an expected reply type.
        std::function<void(HttpProcessor*)> configure = {};
    };
    const QVariantMap city = context.city;
    auto setCity = [this](const char* key, const QString& value) {
        return [this, key, value] { context.city[key] = value; };
    };
    auto fault = [this](std::function<void(BusServer::Fault&)> set) {
        // A fault is set only on the visit command, so the other commands stay unaffected.
        return [this, set] { server.setFault(CommandType::kVisit, makeFault(set)); };
    };
    const Case cases[] = {
        {"closed port", setCity("serverport", QString::number(closedPort)), CommandType::kVisit, HttpFailure::Transport},
        {"status 500", fault([](auto& f) { f.status = 500; }), CommandType::kVisit, HttpFailure::BadStatus},
        {"status 204, no body", fault([](auto& f) { f.status = 204; }), CommandType::kVisit, HttpFailure::BadEnvelope},
        {"unknown command (501)", [] {}, 999, HttpFailure::BadStatus},
        {"truncated envelope", fault([](auto& f) { f.truncateBy = 1; }), CommandType::kVisit, HttpFailure::BadEnvelope},
        {"command mismatch", fault([](auto& f) { f.commandOffset = 1; }), CommandType::kVisit, HttpFailure::CommandMismatch},
        {"cipher text damaged", fault([](auto& f) { f.corruptCipher = true; }), CommandType::kVisit, HttpFailure::Decryption},
        {"key headers incomplete", fault([](auto& f) { f.partialKeyHeaders = true; }), CommandType::kVisit,
         HttpFailure::Decryption},
        {"unsupported aversion", fault([](auto& f) { f.aversion = "9.9"; }), CommandType::kVisit,
         HttpFailure::UnsupportedVersion},
        {"validator refuses", [] {}, CommandType::kVisit, HttpFailure::Decode,
         [](HttpProcessor* p) { p->setValidator([](const QByteArray& b) { return !b.isEmpty(); }); }},
        {"validator throws", [] {}, CommandType::kVisit, HttpFailure::Decode,
         [](HttpProcessor* p) { p->setValidator([](const QByteArray&) -> bool { throw std::runtime_error("boom"); }); }},
        {"record does not decode", [] {}, CommandType::kVisit, HttpFailure::Decode,
         [](HttpProcessor* p) { p->expectReply<GeneralParam>(); }},  // empty payload: end of data
        {"no city", [this] { context.city.clear(); }, CommandType::kVisit, HttpFailure::BadAddress},
        {"unsafe host", setCity("trovuserverhostname", "evil.example/x?"), CommandType::kVisit, HttpFailure::BadAddress},
        {"port 0", setCity("serverport", "0"), CommandType::kVisit, HttpFailure::BadAddress},
        {"port 65536", setCity("serverport", "65536"), CommandType::kVisit, HttpFailure::BadAddress},
        {"dir with a slash", setCity("serverdir", "a/../b"), CommandType::kVisit, HttpFailure::BadAddress},
        {"unsafe nationwide host", [this] { context.settings.nationwideHost = "a b"; }, CommandType::kVisit,
         HttpFailure::BadAddress, [](HttpProcessor* p) { p->setIsQuanGuo(true); }},
        {"no context", [] { RequestContext::setCurrent(nullptr); }, CommandType::kVisit, HttpFailure::NoContext},
    };
    // SCOPED_TRACE tags every failed expectation with the case name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context.city = city;
        context.settings.nationwideHost = "127.0.0.1";
        // The context is set again on each pass because the "no context" case clears it.
        RequestContext::setCurrent(&context);
        server.clearFaults();
        c.setUp();
        const Outcome out = send(c.cmd, QByteArray::fromHex("00000005"), c.configure);
        // There must be exactly one failure report, carrying the kind from the table and the
        // command that was sent.
        EXPECT_EQ(out.failures, 1);
        EXPECT_EQ(out.reply.failure, c.expected) << toString(out.reply.failure) << ": " << out.reply.errorText.toStdString();
        EXPECT_EQ(out.commandType, c.cmd);
    }
}

TEST(HttpAddress, ChecksEveryPart) {
    // Plain names, IPv4 and IPv6 literals, and localhost are accepted as they stand.
    for (const char* host : {"bus.example.com", "127.0.0.1", "a-b.c", "::1", "localhost"})
        EXPECT_TRUE(HttpProcessorAddress::isSafeHost(host)) << host;
    // Anything that could change the URL's meaning is refused: spaces, slashes, user info, ports,
    // brackets, line breaks, percent escapes, leading hyphens and empty labels.
    for (const char* host : {"", "a b", "a/b", "a@b", "-a.com", "a..b", "a:80", "[::1]", "a\r\nX: y", "a%2f"})
        EXPECT_FALSE(HttpProcessorAddress::isSafeHost(host)) << host;
    EXPECT_EQ(HttpProcessorAddress::parsePort("1"), std::optional<quint16>(1));
    EXPECT_EQ(HttpProcessorAddress::parsePort("65535"), std::optional<quint16>(65535));
    // Only plain digits in the range 1 to 65535 are accepted: no sign, no surrounding spaces and
    // no letters. Leading zeros that push the value above 65535 are refused too.
    for (const char* port : {"", "0", "65536", "+80", "80 ", "8O", "-1", "000080000"})
        EXPECT_FALSE(HttpProcessorAddress::parsePort(port)) << port;
    for (const char* dir : {"xiamen", "Trovu_Server", "a.b-c~"}) EXPECT_TRUE(HttpProcessorAddress::isSafePathSegment(dir));
    // Empty, dot and dot-dot segments, and any character that would split or escape the path, are
    // refused.
    for (const char* dir : {"", ".", "..", "a/b", "a?b", "a#b", "a%2e", "a b"})
        EXPECT_FALSE(HttpProcessorAddress::isSafePathSegment(dir)) << dir;
}
