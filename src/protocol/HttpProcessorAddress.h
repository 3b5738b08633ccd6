#pragma once
// Addresses of the bus servers, built only from checked values: a host name or IP address of
// safe characters, a port of 1-65535 given in digits, a directory that is one safe path segment.
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <optional>

struct ProtocolSettings;

namespace HttpProcessorAddress {

[[nodiscard]] bool isSafeHost(const QString& host);
// Digits only, 1..65535; empty optional otherwise.
[[nodiscard]] std::optional<quint16> parsePort(const QString& port);
[[nodiscard]] bool isSafePathSegment(const QString& segment);

// http://<trovuserverhostname>:<serverport>/<serverdir>/servlet/... of the city dictionary.
// Empty optional (with the reason in *error) for a missing or unsafe value.
[[nodiscard]] std::optional<QUrl> cityUrl(const QVariantMap& city, QString* error = nullptr);
// http://<nationwide host>:<nationwide port>/TrovuServer/servlet/...
[[nodiscard]] std::optional<QUrl> nationwideUrl(const ProtocolSettings& settings, QString* error = nullptr);

}  // namespace HttpProcessorAddress
