/*
 * Loads the purse load key and TAC key from a JSON settings file, where each is held as hex text.
 * loadDefault reads that file from the simulator's data folder and prints only the failure reason.
 */
#include "sim/lib/CardKeys.h"

#include "sim/lib/CityListService.h"
#include "protocol/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {
std::optional<CardKeys> fail(QString* error, const QString& text) {
    if (error) *error = text;
    return std::nullopt;
}
}  // namespace

std::optional<CardKeys> CardKeys::load(const QString& path, QString* error) {
    const auto read = SettingsFile::readObject(path, error);
    if (!read) return std::nullopt;
    const QJsonObject& o = *read;
    CardKeys k;
    // fromHex skips characters that are not hex digits, so a missing or malformed value ends up
    // the wrong length and is refused below.
    k.purseLoadKey = QByteArray::fromHex(o.value(QStringLiteral("purseLoadKey")).toString().toLatin1());
    k.purseTacKey = QByteArray::fromHex(o.value(QStringLiteral("purseTacKey")).toString().toLatin1());
    if (k.purseLoadKey.size() != 16 || k.purseTacKey.size() != 16)
        return fail(error, QStringLiteral("%1: purse keys must be 32 hex digits").arg(path));
    return k;
}

std::optional<CardKeys> CardKeys::loadDefault() {
    QString error;
    auto keys = load(QDir(CityListService::defaultDataDir()).filePath(QLatin1String(kFileName)), &error);
    // Only the reason is printed, never the key values.
    if (!keys) std::fprintf(stderr, "trovu-sim: card keys: %s\n", qPrintable(error));
    return keys;
}
