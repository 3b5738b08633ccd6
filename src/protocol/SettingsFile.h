#pragma once
// A small JSON settings file read as one object (64 KiB at most).
#include <QJsonObject>
#include <QString>

#include <optional>

namespace SettingsFile {
// The file's object, or nullopt with the reason in *error.
[[nodiscard]] std::optional<QJsonObject> readObject(const QString& path, QString* error);
}  // namespace SettingsFile
