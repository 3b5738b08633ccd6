/*
 * Reads the card top-up settings from a JSON file and validates them: load() gives up on the first
 * bad value and reports why through the optional error text, naming the path and the field but
 * never the value. loadDefault() loads from the resource path and logs that reason. A process-wide
 * host:port override is stored and returned as given.
 */
#include "protocol/CardSettings.h"

#include "platform/Log.h"
#include "protocol/HttpProcessorAddress.h"
#include "protocol/ProtocolSettings.h"
#include "protocol/SettingsFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {
// Sets the reason only when the caller asked for one, then returns the empty result that load()
// gives up with.
std::optional<CardSettings> fail(QString* error, const QString& text) {
    if (error) *error = text;
    return std::nullopt;
}
}  // namespace

std::optional<CardSettings> CardSettings::load(const QString& path, QString* error) {
    const auto read = SettingsFile::readObject(path, error);
    if (!read) return std::nullopt;
    const QJsonObject& o = *read;
    CardSettings s;
    s.topUpHost = o.value(QStringLiteral("topUpHost")).toString();
    // A missing or non-numeric port reads as 0, which the range check below rejects; the struct's
    // default of 18080 is overwritten.
    s.topUpPort = o.value(QStringLiteral("topUpPort")).toInt(0);
    s.topUpSecret = o.value(QStringLiteral("topUpSecret")).toString().toUtf8();
    s.cardPin = o.value(QStringLiteral("cardPin")).toString();
    // Two to six pairs of digits, so 4, 6, 8, 10 or 12 digits are allowed; "12345" fails.
    static const QRegularExpression pin(QStringLiteral("^(\\d\\d){2,6}$"));
    if (!HttpProcessorAddress::isSafeHost(s.topUpHost)) return fail(error, QStringLiteral("%1: topUpHost is not a host").arg(path));
    if (s.topUpPort < 1 || s.topUpPort > 65535) return fail(error, QStringLiteral("%1: topUpPort must be 1-65535").arg(path));
    // Counts UTF-8 bytes, not characters, so one multi-byte character counts as several.
    if (s.topUpSecret.size() < 8) return fail(error, QStringLiteral("%1: topUpSecret too short").arg(path));
    if (!pin.match(s.cardPin).hasMatch()) return fail(error, QStringLiteral("%1: cardPin must be 4-12 digits, even").arg(path));
    return s;
}

QString CardSettings::defaultPath() { return ProtocolSettings::findResource(kFileName, kPathVariable); }

namespace {
// A function-local static, so the override is empty until set and lasts for the process.
QString& addressOverride() {
    static QString a;
    return a;
}
}  // namespace

void CardSettings::setTopUpAddressOverride(const QString& hostPort) { addressOverride() = hostPort; }
QString CardSettings::topUpAddressOverride() { return addressOverride(); }

std::optional<CardSettings> CardSettings::loadDefault() {
    QString error;
    auto s = load(defaultPath(), &error);
    if (!s) Log::line(QStringLiteral("card settings: %1").arg(error));
    return s;
}
