#pragma once
// Signed requests to the card top-up service (TopUpProtocol): builds the query with its values
// encoded one by one, a nonce and the time, signs it, sends it with JsonHttpClient and hands the
// reply object (or nullopt on any failure) to the completion, on a later turn. Requests are
// children of the client: once it is gone no completion runs. Main thread only.
#include "protocol/TopUpProtocol.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class TopUpClient : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(const std::optional<QJsonObject>&)>;

    struct Config {
        QString host;
        quint16 port = TopUpProtocol::kPort;
        QByteArray secret;
        QString pin;
    };
    // The card settings file, with the host and port replaced by CardSettings::topUpAddressOverride().
    [[nodiscard]] static std::optional<Config> defaultConfig();

    explicit TopUpClient(Config config, QObject* parent = nullptr);

    // The query's pairs after channel, platform and time; the nonce and signature are added.
    void send(const QString& servlet, const TopUpProtocol::Params& params, Completion done);
    // The unsigned address for these pairs, with channel, platform, time and nonce.
    [[nodiscard]] QString unsignedAddress(const QString& servlet, const TopUpProtocol::Params& params) const;
    // The signature text for the pairs of an unsigned address as AppDelegate::parseDictWithURL
    // gives them (values still encoded).
    [[nodiscard]] QString signParam(const QVariantMap& params) const;
    [[nodiscard]] const Config& config() const { return m_config; }
    [[nodiscard]] double timeoutSeconds() const { return m_timeout; }
    void setTimeoutSeconds(double seconds) { m_timeout = seconds; }

private:
    Config m_config;
    double m_timeout = 15.0;
};
