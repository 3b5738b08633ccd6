#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// The editions' service keys, read from a settings file shipped with the build
// (resources/editions.json; the values are the operator's and never appear in code or logs).
// Stateless helpers; AppDelegate keeps the table in `configsOfDefine`.
//
// File form: {"editions": [{"name": DISPLAY NAME, "AMAPKEY": ..., ... all twelve keys}, ...]}
// in the order in which the editions are entered.
namespace EditionTable {

// The twelve keys, in the order of a row.
[[nodiscard]] const QStringList& keys();

// Whether a value has the form of its key (e.g. AMAPKEY: 32 lower-case hex digits;
// CITYS_FILE_URL: a plain http address with a host and a path). False for unknown keys.
[[nodiscard]] bool hasValidForm(const QString& key, const QString& value);

struct Loaded {
    QStringList order;          // display names, in file order
    QVariantMap rows;           // display name -> row (QVariantMap of the twelve texts)
    QStringList errors;         // one line per dropped row or unreadable file; never a value
};

// Parses a settings document. A row with a missing, non-text or malformed key, without a
// name, or with a name seen before is dropped with an error line.
[[nodiscard]] Loaded parse(const QByteArray& json);

// The settings file: the path given with setSettingsFile (empty: none given), else
// $TROVU_EDITIONS, else editions.json of the resources directory (platform/Resources.h).
// Empty when none exists.
void setSettingsFile(const QString& path);
[[nodiscard]] QString settingsFile();

// Reads and parses settingsFile(); a missing or unreadable file gives no rows and an error.
[[nodiscard]] Loaded load();

}  // namespace EditionTable
