#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

class AppDelegate;

// The property-list files of the documents directory, each mirroring one container of the
// application object. Every write replaces the whole file atomically (DocumentStore); a
// failed write keeps the old file and is logged, the container keeps the change. A file that
// exists but cannot be read is set aside ("<name>.corrupt-<time>") and its container starts
// empty, so nothing of it is overwritten. Main thread only.
namespace LocalFiles {

inline constexpr char kCities[] = "cities";
inline constexpr char kConfig[] = "config";
inline constexpr char kPersonal[] = "personal";
inline constexpr char kPopHistory[] = "pop-history";
inline constexpr char kSettingList[] = "settinglist";
// Per city, "%1" is the city code.
inline constexpr char kHistoryQuery[] = "%1-history-query";
inline constexpr char kHistoryBusnumber[] = "%1-history-busnumber";
inline constexpr char kHistoryTransfer[] = "%1-history-transfer";
inline constexpr char kFavRoute[] = "%1-fav-route";
inline constexpr char kFavTran[] = "%1-fav-tran";
inline constexpr char kFavMap[] = "%1-fav-map";
inline constexpr char kStations[] = "%1-stations";
inline constexpr char kRoutes[] = "%1-routes";

// A per-city file name; empty when the city code is not a safe file-name part.
[[nodiscard]] QString cityFileName(const char* format, const QString& cityCode);
// Full path of a file of the documents directory (empty for an unsafe name).
[[nodiscard]] QString getDataFilePath(const QString& name);

// An array file: missing -> empty; unreadable, not an array or (with maxEntries) of more
// elements -> set aside, empty. Elements that are not dictionaries are left out (with a Log line).
[[nodiscard]] QVariantList loadList(const QString& name, qint64 maxEntries = -1);
// A dictionary file: missing -> nullopt; unreadable or not a dictionary -> set aside, nullopt.
[[nodiscard]] std::optional<QVariantMap> loadDictionary(const QString& name);
// Writes the whole value, its texts cleaned of what XML 1.0 forbids (StoredText::cleanValue);
// false (and a Log line) on failure or an empty name.
bool saveList(const QString& name, const QVariantList& list);
bool saveDictionary(const QString& name, const QVariantMap& dict);
bool removeFile(const QString& name);

// Per-city containers of the current city (AppDelegate::currentCity); with no city or an
// unsafe code they are emptied and no file is touched.
void reloadHistory(AppDelegate& app);
void reloadFav(AppDelegate& app);
void reloadPopHistory(AppDelegate& app);
// "config" -> configs and the mirrors rate, notify, appFontSize, vercode (defaults 10, 0, 0, 0
// for missing or out-of-range values; a rate of 0 stays: manual refresh only).
void reloadConfigs(AppDelegate& app);
// Writes "config" from app.configs.
bool saveConfigs(const AppDelegate& app);
// Writes a per-city list of the current city; false when there is no safe city code.
bool saveCityList(const AppDelegate& app, const char* format, const QVariantList& list);

// "personal": the signed-in user; nullopt when nobody is signed in.
[[nodiscard]] std::optional<QVariantMap> loadUser();
bool saveUser(const QVariantMap& user);
bool removeUser();

// Settings of the previous version ("settinglist"; read again on each call, never written).
[[nodiscard]] QVariant getSettingValueForKey(const QString& key);
[[nodiscard]] QString getCityNameFromOldVersion();
// Removes "settinglist"; false when there was none or it could not be removed.
bool deleteDataFile();

}  // namespace LocalFiles
