/*
 * Builds, signs and sends top-up requests. unsignedAddress makes the query with fixed fields, the
 * caller's pairs and a nonce. signParam signs the decoded, name-sorted pairs, and send appends
 * that signature and starts a JsonHttpClient. Each request gets a Call object, a child of the
 * client, that passes the reply or nullopt to the completion and then deletes itself.
 */
#include "services/card/TopUpClient.h"

#include "platform/Clock.h"
#include "platform/JsonHttpClient.h"
#include "protocol/CardSettings.h"
#include "protocol/Crypto.h"
#include "shell/AppDelegate.h"

#include <QUrl>

namespace {
// One request's receiver: calls the completion once and goes.
class Call : public QObject, public JsonHttpDelegate {
public:
    Call(TopUpClient::Completion done, QObject* parent) : QObject(parent), m_done(std::move(done)) {}
    void requestFinished(JsonHttpClient* request) override { end(request->responseObject()); }
    void requestFailed(JsonHttpClient*) override { end(std::nullopt); }

private:
    void end(const std::optional<QJsonObject>& reply) {
        // m_done is moved out first, so the completion runs at most once even if both finished and
        // failed are reported.
        auto done = std::move(m_done);
        // Deletion waits for the event loop, so the object stays valid while the completion runs
        // below.
        deleteLater();
        if (done) done(reply);
    }
    TopUpClient::Completion m_done;
};
}  // namespace

std::optional<TopUpClient::Config> TopUpClient::defaultConfig() {
    const auto settings = CardSettings::loadDefault();
    if (!settings) return std::nullopt;
    Config c{settings->topUpHost, static_cast<quint16>(settings->topUpPort), settings->topUpSecret, settings->cardPin};
    const QString over = CardSettings::topUpAddressOverride();
    // The split is at the last colon, and colon > 0 requires a non-empty host. For example,
    // "cards:8080" gives host "cards" and port 8080. An override with no colon or a leading colon
    // keeps the settings' host and port.
    if (const qsizetype colon = over.lastIndexOf(QLatin1Char(':')); colon > 0) {
        c.host = over.left(colon);
        c.port = static_cast<quint16>(over.mid(colon + 1).toUInt());
    }
    return c;
}

TopUpClient::TopUpClient(Config config, QObject* parent) : QObject(parent), m_config(std::move(config)) {}

QString TopUpClient::unsignedAddress(const QString& servlet, const TopUpProtocol::Params& params) const {
    // The pairs go in order: channel, platform, time, then the caller's pairs, then the nonce
    // last.
    TopUpProtocol::Params all{{QStringLiteral("channel"), QLatin1String(TopUpProtocol::kChannel)},
                              {QStringLiteral("platform"), QLatin1String(TopUpProtocol::kPlatform)},
                              {QStringLiteral("time"), Clock::currentDateTime().toString(QLatin1String(TopUpProtocol::kTimeFormat))}};
    all += params;
    // A fresh random nonce per address makes two otherwise identical requests differ.
    all.append({QStringLiteral("nonce"), Crypto::randomHex(8)});
    return TopUpProtocol::unsignedAddress(TopUpProtocol::baseAddress(m_config.host, m_config.port, servlet), all);
}

QString TopUpClient::signParam(const QVariantMap& params) const {
    // The pairs as the address carries them, sorted by name and decoded, are what is signed.
    TopUpProtocol::Params sorted;
    // Sorting by name makes the signature independent of the order the pairs were added.
    for (const auto& [name, value] : AppDelegate::sortMutableDictionary(params))
        sorted.append({name, QUrl::fromPercentEncoding(value.toString().toLatin1())});
    return TopUpProtocol::signature(sorted, m_config.secret);
}

void TopUpClient::send(const QString& servlet, const TopUpProtocol::Params& params, Completion done) {
    const QString address = unsignedAddress(servlet, params);
    // The address is parsed back into pairs, so the signature covers exactly what the address
    // carries, encoded values included, which signParam decodes.
    const QString signature = signParam(AppDelegate::parseDictWithURL(address));
    // The signature text is appended as-is, and the URL is parsed in strict mode.
    auto* request = new JsonHttpClient(QUrl(address + signature, QUrl::StrictMode));
    request->setTimeoutSeconds(m_timeout);
    // The Call is parented to the client, so if the client is destroyed first the Call goes with
    // it and the completion never runs.
    request->setDelegate(new Call(std::move(done), this));
    request->startAsynchronous();
}
