/*
 * Reads and writes the documents directory's property lists through DocumentStore and fills the
 * application object's containers from them. Every name is first checked by asking DocumentStore
 * for its path. Reads go through readOrSetAside, which tells a missing file from an unreadable
 * one, and the typed loaders then set aside a file of the wrong shape. Per-city files take their
 * name from the current city's code, and with no safe code nothing is read or written. Writes pass
 * each value through StoredText::cleanValue first.
 */
#include "shell/LocalFiles.h"

#include "platform/DocumentStore.h"
#include "platform/Log.h"
#include "platform/StoredText.h"
#include "shell/AppDelegate.h"
#include "shell/CityList.h"

#include <QFileInfo>

#include <stdexcept>

namespace LocalFiles {

namespace {

// A name counts as plain when DocumentStore::pathFor accepts it; the std::invalid_argument thrown
// for any other name becomes false here.
bool isPlainName(const QString& name) {
    try {
        (void)DocumentStore::instance().pathFor(name);
        return true;
    } catch (const std::invalid_argument&) {
        return false;
    }
}

std::optional<QVariant> readOrSetAside(const QString& name, qint64 maxEntries = -1) {
    if (!isPlainName(name)) return std::nullopt;
    auto& store = DocumentStore::instance();
    const auto r = store.readPropertyList(name, maxEntries);
    // A missing file is not set aside; it simply reads as nothing.
    if (r.status == DocumentStore::ReadStatus::Missing) return std::nullopt;
    if (r.status == DocumentStore::ReadStatus::Corrupt) {
        Log::line(QStringLiteral("file \"%1\" cannot be read (%2); set aside").arg(name, r.error));
        // Moving the file away keeps the next save from overwriting what could not be read.
        store.setAside(name);
        return std::nullopt;
    }
    return r.value;
}

QString cityCodeOf(const AppDelegate& app) {
    const QString code = app.currentCity.value(QStringLiteral("citycode")).toString();
    // An unsafe or absent code becomes empty, which the callers here take to mean no city.
    return CityList::isSafeCityCode(code) ? code : QString();
}

QVariantList loadCityList(const AppDelegate& app, const char* format) {
    const QString code = cityCodeOf(app);
    return code.isEmpty() ? QVariantList() : loadList(cityFileName(format, code));
}

}  // namespace

QString cityFileName(const char* format, const QString& cityCode) {
    if (!CityList::isSafeCityCode(cityCode)) return {};
    // The code replaces %1, so "%1-fav-route" with code 010 gives "010-fav-route".
    return QString::fromLatin1(format).arg(cityCode);
}

QString getDataFilePath(const QString& name) {
    if (!isPlainName(name)) return {};
    return DocumentStore::instance().pathFor(name);
}

QVariantList loadList(const QString& name, qint64 maxEntries) {
    const auto value = readOrSetAside(name, maxEntries);
    if (!value) return {};
    // A readable file of another shape is set aside just like an unreadable one.
    if (value->typeId() != QMetaType::QVariantList) {
        Log::line(QStringLiteral("file \"%1\" is not a list; set aside").arg(name));
        DocumentStore::instance().setAside(name);
        return {};
    }
    QVariantList out;
    qsizetype skipped = 0;
    // Only dictionary elements are kept: a list of three dictionaries and one string yields the
    // three and logs 1 left out.
    for (const QVariant& e : value->toList()) {
        if (e.typeId() == QMetaType::QVariantMap) out.append(e);
        else ++skipped;
    }
    if (skipped) Log::line(QStringLiteral("file \"%1\": %2 entries that are not dictionaries left out").arg(name).arg(skipped));
    return out;
}

std::optional<QVariantMap> loadDictionary(const QString& name) {
    const auto value = readOrSetAside(name);
    if (!value) return std::nullopt;
    if (value->typeId() != QMetaType::QVariantMap) {
        Log::line(QStringLiteral("file \"%1\" is not a dictionary; set aside").arg(name));
        DocumentStore::instance().setAside(name);
        return std::nullopt;
    }
    return value->toMap();
}

bool saveList(const QString& name, const QVariantList& list) {
    if (!isPlainName(name)) return false;
    return DocumentStore::instance().writePropertyList(name, StoredText::cleanValue(list));
}

bool saveDictionary(const QString& name, const QVariantMap& dict) {
    if (!isPlainName(name)) return false;
    return DocumentStore::instance().writePropertyList(name, StoredText::cleanValue(dict));
}

bool removeFile(const QString& name) {
    if (!isPlainName(name)) return false;
    return DocumentStore::instance().removeFile(name);
}

void reloadHistory(AppDelegate& app) {
    app.historyOfQuery = loadCityList(app, kHistoryQuery);
    app.historyOfTransfer = loadCityList(app, kHistoryTransfer);
    app.historyOfBusnumber = loadCityList(app, kHistoryBusnumber);
}

void reloadFav(AppDelegate& app) {
    app.routeFav = loadCityList(app, kFavRoute);
    app.tranFav = loadCityList(app, kFavTran);
    app.mapFav = loadCityList(app, kFavMap);
}

void reloadPopHistory(AppDelegate& app) { app.popHistory = loadList(QString::fromLatin1(kPopHistory)); }

void reloadConfigs(AppDelegate& app) {
    app.configs = loadDictionary(QString::fromLatin1(kConfig)).value_or(QVariantMap());
    // Takes a config value as an integer and replaces it with the fallback when it does not
    // convert or lies outside lo..hi. The result is written back so that configs and the mirror
    // agree; a stored rate of 5000 becomes 10.
    const auto number = [&](const char* key, qint64 fallback, qint64 lo, qint64 hi) {
        bool ok = false;
        const qint64 v = app.configs.value(QLatin1String(key)).toLongLong(&ok);
        const qint64 result = (ok && v >= lo && v <= hi) ? v : fallback;
        app.configs.insert(QLatin1String(key), result);
        return result;
    };
    app.rate = number("rate", 10, 0, 3600);   // 0: manual refresh only
    app.notify = number("notify", 0, 0, 5);
    app.appFontSize = number("appFontSize", 0, 0, 1);
    app.vercode = number("vercode", 0, 0, std::numeric_limits<qint64>::max());
}

bool saveConfigs(const AppDelegate& app) { return saveDictionary(QString::fromLatin1(kConfig), app.configs); }

bool saveCityList(const AppDelegate& app, const char* format, const QVariantList& list) {
    const QString code = cityCodeOf(app);
    if (code.isEmpty()) return false;
    return saveList(cityFileName(format, code), list);
}

std::optional<QVariantMap> loadUser() {
    auto user = loadDictionary(QString::fromLatin1(kPersonal));
    // A personal file without a mobile counts as nobody signed in, the same as having no file.
    if (user && user->value(QStringLiteral("mobile")).toString().isEmpty()) return std::nullopt;
    return user;
}

bool saveUser(const QVariantMap& user) { return saveDictionary(QString::fromLatin1(kPersonal), user); }

bool removeUser() { return removeFile(QString::fromLatin1(kPersonal)); }

QVariant getSettingValueForKey(const QString& key) {
    const auto dict = loadDictionary(QString::fromLatin1(kSettingList));
    if (!dict) return {};
    return dict->value(key);
}

QString getCityNameFromOldVersion() {
    const QVariant v = getSettingValueForKey(QStringLiteral("currentCity"));
    // Any stored value that is not a string, such as a number, gives an empty name.
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

bool deleteDataFile() {
    const QString name = QString::fromLatin1(kSettingList);
    // Checking for the file first makes an absent file answer false instead of leaving the result
    // to removeFile.
    if (!QFileInfo::exists(DocumentStore::instance().pathFor(name))) return false;
    return DocumentStore::instance().removeFile(name);
}

}  // namespace LocalFiles
