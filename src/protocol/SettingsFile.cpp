/*
 * Reads a small settings file as one JSON object and reports the reason for any failure through an
 * error text, which the caller may leave out.
 */
#include "protocol/SettingsFile.h"

#include <QFile>
#include <QJsonDocument>

namespace SettingsFile {

std::optional<QJsonObject> readObject(const QString& path, QString* error) {
    const auto fail = [&](const QString& text) -> std::optional<QJsonObject> {
        if (error) *error = text;
        return std::nullopt;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return fail(QStringLiteral("cannot read %1").arg(path));
    // The size is checked after opening, so a missing file reports that it cannot be read; 65,536
    // bytes is the largest size accepted.
    if (file.size() > 64 * 1024) return fail(QStringLiteral("%1 is too large").arg(path));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!doc.isObject()) return fail(QStringLiteral("%1 is not a JSON object: %2").arg(path, parseError.errorString()));
    return doc.object();
}

}  // namespace SettingsFile
