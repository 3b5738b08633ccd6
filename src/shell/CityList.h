#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The published city list: JSON -> city dictionaries (every value a text) and the version
// dictionary, with every entry checked before it can name a server or a file. Stateless.
namespace CityList {

// The most entries a published list may have. An operator serves a few hundred cities at the
// most; the country has about 700 cities and 2,850 county-level divisions, so even a list of
// every one of them fits. Each city costs every start its share of reading the "cities" file.
inline constexpr qsizetype kMaxCities = 3000;
// The "cities" file: a full list and the chosen city, added when the list lacks it.
inline constexpr qsizetype kMaxStoredCities = kMaxCities + 1;

// A city code names files: 1..32 of [A-Za-z0-9_-].
[[nodiscard]] bool isSafeCityCode(const QString& code);

// The city dictionary keys, in the order they are filled.
[[nodiscard]] const QStringList& cityKeys();

struct Parsed {
    QVariantList cities;       // QVariantMap per city, in file order
    QVariantMap versionInfo;   // "summary", "version", "vercode", "minvercode", "updateperiod"
    QStringList dropped;       // why entries were left out (no values of the entries)
};

// nullopt (reason in *error) when the body is not a JSON object with a "cities" array, or
// the array has more than kMaxCities entries (whatever they hold). Entries with an unsafe or missing city code, city name, host, port or directory are
// dropped, as is a second entry with a city code seen before; other members fall back to
// defaults. "selected" is "1" for the entry whose code is `selectedCityCode`.
[[nodiscard]] std::optional<Parsed> parse(const QByteArray& json, const QString& selectedCityCode = {},
                                          QString* error = nullptr);

// The same checks for a city dictionary read back from the "cities" file (or handed in by a
// screen): nullopt when it is unsafe; otherwise the dictionary with every key present as text.
[[nodiscard]] std::optional<QVariantMap> checkedCity(const QVariantMap& city);

}  // namespace CityList
