/*
 * Reads the protocol settings from a JSON object through SettingsFile and refuses a file whose
 * values fail the checks below, locates the file to read, and builds the store address for an
 * application identifier.
 */
#include "protocol/ProtocolSettings.h"
#include "protocol/HttpProcessorAddress.h"
#include "protocol/SettingsFile.h"

#include "platform/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Fills *error only when a pointer was passed, so callers may pass nullptr and still get the empty
// optional.
std::optional<ProtocolSettings> fail(QString* error, const QString& text) {
    if (error) *error = text;
    return std::nullopt;
}

}  // namespace

std::optional<ProtocolSettings> ProtocolSettings::load(const QString& path, QString* error) {
    const auto read = SettingsFile::readObject(path, error);
    if (!read) return std::nullopt;
    const QJsonObject& o = *read;

    ProtocolSettings s;
    s.signText = o.value(QStringLiteral("signText")).toString();
    s.nationwideHost = o.value(QStringLiteral("nationwideHost")).toString();
    // A missing or non-numeric port reads as 0, which the range check refuses, so load never keeps
    // the struct's default of 8081.
    s.nationwidePort = o.value(QStringLiteral("nationwidePort")).toInt(0);
    s.storeAddress = o.value(QStringLiteral("storeAddress")).toString();

    if (s.signText.isEmpty() || s.signText.size() > 256)
        return fail(error, QStringLiteral("%1: signText must hold 1-256 characters").arg(path));
    if (!HttpProcessorAddress::isSafeHost(s.nationwideHost))
        return fail(error, QStringLiteral("%1: nationwideHost is not a host name").arg(path));
    if (s.nationwidePort < 1 || s.nationwidePort > 65535)
        return fail(error, QStringLiteral("%1: nationwidePort must be 1-65535").arg(path));
    // The placeholder is replaced by "0" before the strict parse, so the check sees the address in
    // the form storeAddressFor produces; an empty storeAddress passes and makes storeAddressFor
    // return empty text.
    const QUrl store(QString(s.storeAddress).replace(QStringLiteral("{APP_ID}"), QStringLiteral("0")), QUrl::StrictMode);
    if (!s.storeAddress.isEmpty() && (!store.isValid() || store.scheme().isEmpty()))
        return fail(error, QStringLiteral("%1: storeAddress is not an address").arg(path));
    return s;
}

QString ProtocolSettings::defaultPath() { return findResource(kFileName, kPathVariable); }

QString ProtocolSettings::findResource(const char* fileName, const char* pathVariable) {
    const QString fromEnv = qEnvironmentVariable(pathVariable);
    // A set variable wins even when the file it names does not exist; only the resources fallback
    // is checked for being a file.
    if (!fromEnv.isEmpty()) return fromEnv;
    const QString path = Resources::filePath(QLatin1String(fileName));
    return QFileInfo(path).isFile() ? path : QString();
}

QString ProtocolSettings::storeAddressFor(const QString& appId) const {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,12}$"));
    // With appId "12345" each "{APP_ID}" becomes 12345; an appId of "12a", an empty one or one of
    // 13 digits gives empty text.
    if (storeAddress.isEmpty() || !digits.match(appId).hasMatch()) return {};
    QString address = storeAddress;
    return address.replace(QStringLiteral("{APP_ID}"), appId);
}
