/*
 * Builds server URLs only from values that pass anchored pattern checks. cityUrl reads the host,
 * port and directory from the city dictionary, checks them in that order and reports the first
 * failure through the optional error pointer. nationwideUrl checks the host and port from the
 * settings and uses a fixed directory. Both end in build, which joins the parts under the fixed
 * scheme and servlet path and rejects an invalid result.
 */
#include "protocol/HttpProcessorAddress.h"
#include "protocol/Conventions.h"
#include "protocol/ProtocolSettings.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace HttpProcessorAddress {

namespace {

std::optional<QUrl> build(const QString& host, quint16 port, const QString& dir) {
    QUrl url;
    url.setScheme(QLatin1String(Conventions::kScheme));
    url.setHost(host);
    url.setPort(port);
    // For example, dir "bus" gives the path "/bus/" followed by Conventions::kServletPath.
    url.setPath(QLatin1Char('/') + dir + QLatin1Char('/') + QLatin1String(Conventions::kServletPath));
    if (!url.isValid()) return std::nullopt;
    return url;
}

void setError(QString* error, const QString& text) {
    // The error pointer may be null, and callers then get only the empty optional.
    if (error) *error = text;
}

}  // namespace

bool isSafeHost(const QString& host) {
    // Host names: letters, digits, '-' and '.', labels of 1-63 characters not starting or ending with '-'.
    static const QRegularExpression name(
        QStringLiteral("^(?=.{1,253}$)([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    if (name.match(host).hasMatch()) return true;
    // Bracket-free IPv6 literals.
    static const QRegularExpression v6(QStringLiteral("^[0-9A-Fa-f:.]{2,45}$"));
    QHostAddress addr;
    // The character filter runs before QHostAddress parses the text, which must be IPv6; for
    // example "::1" passes, while "::g" is stopped by the filter.
    return v6.match(host).hasMatch() && addr.setAddress(host) && addr.protocol() == QAbstractSocket::IPv6Protocol;
}

std::optional<quint16> parsePort(const QString& port) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    // At most five digits, so toInt cannot overflow. "0" and "70000" fail the range check, and
    // "080" is accepted as 80.
    if (!digits.match(port).hasMatch()) return std::nullopt;
    const int value = port.toInt();
    if (value < 1 || value > 65535) return std::nullopt;
    return static_cast<quint16>(value);
}

bool isSafePathSegment(const QString& segment) {
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9._~-]{1,64}$"));
    // "." and ".." match the pattern, so they are excluded here; no slash can get through, so the
    // directory stays one segment.
    return safe.match(segment).hasMatch() && segment != QLatin1String(".") && segment != QLatin1String("..");
}

std::optional<QUrl> cityUrl(const QVariantMap& city, QString* error) {
    if (city.isEmpty()) {
        setError(error, QStringLiteral("no current city"));
        return std::nullopt;
    }
    const QString host = city.value(QStringLiteral("trovuserverhostname")).toString();
    // toString also turns an integer in the dictionary into digits; a missing key gives an empty
    // string, which fails the check.
    const QString portText = city.value(QStringLiteral("serverport")).toString();
    const QString dir = city.value(QStringLiteral("serverdir")).toString();
    if (!isSafeHost(host)) {
        setError(error, QStringLiteral("unsafe server host in the city dictionary"));
        return std::nullopt;
    }
    const auto port = parsePort(portText);
    if (!port) {
        setError(error, QStringLiteral("unsafe server port in the city dictionary"));
        return std::nullopt;
    }
    if (!isSafePathSegment(dir)) {
        setError(error, QStringLiteral("unsafe server directory in the city dictionary"));
        return std::nullopt;
    }
    auto url = build(host, *port, dir);
    if (!url) setError(error, QStringLiteral("invalid city server address"));
    return url;
}

std::optional<QUrl> nationwideUrl(const ProtocolSettings& settings, QString* error) {
    // The port is range-checked before the cast, so the narrowing to quint16 cannot wrap.
    if (!isSafeHost(settings.nationwideHost) || settings.nationwidePort < 1 || settings.nationwidePort > 65535) {
        setError(error, QStringLiteral("unsafe nationwide server address in the settings"));
        return std::nullopt;
    }
    auto url = build(settings.nationwideHost, static_cast<quint16>(settings.nationwidePort),
                     QLatin1String(Conventions::kNationwideDir));
    if (!url) setError(error, QStringLiteral("invalid nationwide server address"));
    return url;
}

}  // namespace HttpProcessorAddress
