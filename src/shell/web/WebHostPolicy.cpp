/*
 * Keeps the operator origins and the loaded web settings as function-local statics and parses
 * origin texts into scheme, host and port. It answers per URL whether the URL may load and whether
 * it gets the bridge's data. loadDefaultSettings reads the first file that opens, drops local
 * hosts, and hands the rest to setOperatorOrigins, which parses each again through
 * addOperatorOrigin. Origins added later with addOperatorOrigin last until the next
 * setOperatorOrigins clears the list.
 */
#include "shell/web/WebHostPolicy.h"

#include "platform/Resources.h"

#include "platform/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
struct Origin {
    QString scheme;
    QString host;      // lower case; "*.x" matches x and its sub-domains
    int port = -1;     // -1: the scheme's default
};

QJsonObject& settings() {
    static QJsonObject object;
    return object;
}

QList<Origin>& origins() {
    static QList<Origin> list;
    return list;
}

int effectivePort(const QString& scheme, int port) {
    if (port >= 0) return port;
    return scheme == QLatin1String("https") ? 443 : 80;
}

bool isLoopback(const QString& host) {
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

// A host that reaches this machine however it is written: "localhost" and its sub-domains, a
// loopback address, the unspecified address (0.0.0.0, ::), each also with trailing dots.
bool isLocalHost(QString host) {
    while (host.endsWith(QLatin1Char('.'))) host.chop(1);
    // The wildcard prefix comes off so that "*.localhost" is caught like "localhost".
    if (host.startsWith(QLatin1String("*."))) host = host.mid(2);
    host = host.toLower();
    if (host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost"))) return true;
    QHostAddress address;
    if (!address.setAddress(host)) return false;
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return address.isLoopback() || address == QHostAddress(QHostAddress::AnyIPv6) || (isV4 && v4 == 0);
}

std::optional<Origin> parseOrigin(const QString& text) {
    const QString trimmed = text.trimmed();
    // A leading "*." is not a valid host for QUrl: take it off first.
    const qsizetype schemeEnd = trimmed.indexOf(QLatin1String("://"));
    // Text with no "://", or with it at the very start, is refused.
    if (schemeEnd <= 0) return std::nullopt;
    QString rest = trimmed.mid(schemeEnd + 3);
    bool wildcard = false;
    if (rest.startsWith(QLatin1String("*."))) {
        wildcard = true;
        rest = rest.mid(2);
    }
    const QUrl url(trimmed.left(schemeEnd + 3) + rest, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return std::nullopt;
    if (!url.path().isEmpty() && url.path() != QLatin1String("/")) return std::nullopt;
    Origin o{url.scheme().toLower(), url.host().toLower(), url.port(-1)};
    if (o.scheme == QLatin1String("http")) {
        if (wildcard || !isLoopback(o.host)) return std::nullopt;   // plain http only on loopback
    } else if (o.scheme != QLatin1String("https")) {
        return std::nullopt;
    }
    // The prefix goes back on after parsing, so matches and operatorOrigins see "*.host".
    if (wildcard) o.host = QStringLiteral("*.") + o.host;
    return o;
}

bool matches(const Origin& o, const QUrl& url) {
    if (url.scheme().toLower() != o.scheme) return false;
    // Both ports default through the origin's scheme, which the check above has already made equal
    // to the URL's.
    if (effectivePort(o.scheme, o.port) != effectivePort(o.scheme, url.port(-1))) return false;
    const QString host = url.host().toLower();
    if (o.host.startsWith(QLatin1String("*."))) {
        const QString base = o.host.mid(2);
        // "*.example.com" matches example.com and a.b.example.com but not badexample.com, because
        // the dot is part of the suffix.
        return host == base || host.endsWith(QLatin1Char('.') + base);
    }
    return host == o.host;
}
}  // namespace

namespace WebHostPolicy {

void setOperatorOrigins(const QStringList& list) {
    origins().clear();
    for (const QString& text : list) addOperatorOrigin(text);
}

bool addOperatorOrigin(const QString& text) {
    const auto o = parseOrigin(text);
    if (!o) {
        Log::line(QStringLiteral("operator host refused: %1").arg(text.left(200)));
        return false;
    }
    origins().append(*o);
    return true;
}

QStringList operatorOrigins() {
    QStringList list;
    for (const Origin& o : origins())
        list << (o.port >= 0 ? QStringLiteral("%1://%2:%3").arg(o.scheme, o.host).arg(o.port)
                             : QStringLiteral("%1://%2").arg(o.scheme, o.host));
    return list;
}

void loadDefaultSettings() {
    QStringList candidates;
    const QString env = qEnvironmentVariable("TROVU_WEB_SETTINGS");
    if (!env.isEmpty()) candidates << env;
    const QString fromResources = Resources::filePath(QStringLiteral("web.json"));
    if (!fromResources.isEmpty()) candidates << fromResources;
    for (const QString& path : candidates) {
        QFile file(path);
        // A file that cannot be opened moves on to the next candidate, and the environment's file
        // comes before the resources one. Only the first 64 KiB are read. Text that is not a JSON
        // object leaves empty settings and no origins.
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QJsonObject root = QJsonDocument::fromJson(file.read(64 * 1024)).object();
        settings() = root;
        QStringList list;
        for (const QJsonValue& v : root.value(QStringLiteral("operatorHosts")).toArray()) {
            // Any local process could listen there: loopback hosts come only from --web-host.
            const auto o = parseOrigin(v.toString());
            if (o && isLocalHost(o->host)) {
                Log::line(QStringLiteral("operator host refused: %1 is this machine (only --web-host adds one)").arg(o->host));
                continue;
            }
            list << v.toString();
        }
        setOperatorOrigins(list);
        return;
    }
    // Reached only when no candidate opens; the settings and origins then stay as they were.
    Log::line(QStringLiteral("web settings: no web.json found; no page gets the bridge's personal data"));
}

QString setting(const QString& key) { return settings().value(key).toString(); }

void setSetting(const QString& key, const QString& value) { settings().insert(key, value); }

bool isBundled(const QUrl& url) { return url.scheme() == QLatin1String("qrc"); }

bool isLoadable(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    // Length is counted on the fully encoded form, so each non-ASCII character counts as its
    // percent escapes.
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") || isBundled(url)) &&
           url.toString(QUrl::FullyEncoded).size() <= kMaxAddressLength;
}

bool isTrusted(const QUrl& url) {
    if (!url.isValid()) return false;
    // Bundled pages pass before the user-info check and need no origin.
    if (isBundled(url)) return true;
    if (!url.userInfo().isEmpty()) return false;
    for (const Origin& o : origins())
        if (matches(o, url)) return true;
    return false;
}

}  // namespace WebHostPolicy
