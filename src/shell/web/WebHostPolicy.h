#pragma once
// Which pages may use the script bridge's personal data and actions: bundled pages (qrc:) and
// pages on the operator's hosts. The operator hosts are a setting: a list of origins
// "scheme://host[:port]", where a host "*.example.com" also matches its sub-domains. Only
// https origins count, except plain http on a loopback address (the simulator's web host).
// Addresses are parsed as URLs and compared by scheme, host and port, never by substring.
// Main thread only.
#include <QString>
#include <QStringList>
#include <QUrl>

namespace WebHostPolicy {

// Replaces the operator origins; entries that are not usable are dropped (logged).
void setOperatorOrigins(const QStringList& origins);
// Adds one origin (e.g. "http://127.0.0.1:18093" from --web-host). False when it is refused.
bool addOperatorOrigin(const QString& origin);
[[nodiscard]] QStringList operatorOrigins();
// The shipped setting: resources/web.json ("operatorHosts"), found like the other settings
// files; $TROVU_WEB_SETTINGS names another file. Missing file: no operator hosts. Loopback
// hosts in the file are dropped: only addOperatorOrigin (--web-host) adds one.
void loadDefaultSettings();

// A text value of the loaded web settings file ("" when absent); setSetting replaces one.
[[nodiscard]] QString setting(const QString& key);
void setSetting(const QString& key, const QString& value);

// A bundled page or a page on an operator host.
[[nodiscard]] bool isTrusted(const QUrl& url);
// The longest address a page may load, in characters once encoded: what common web servers take
// in a request line. Longer ones would make the engine keep them for every frame and history step.
inline constexpr int kMaxAddressLength = 8192;

// What a page may load: an http, https or qrc address of at most kMaxAddressLength.
[[nodiscard]] bool isLoadable(const QUrl& url);
[[nodiscard]] bool isBundled(const QUrl& url);

}  // namespace WebHostPolicy
