/*
 * Loads the table of editions and their service keys from a JSON settings file and checks each
 * value's form before keeping a row. load gets the path from settingsFile, then parse walks the
 * "editions" array in file order and keeps only rows that have a name, a new name and every key
 * well formed. g_settingsFile is the only state, and setSettingsFile must run before load for its
 * path to be used. Error lines name rows and keys but never carry a value.
 */
#include "shell/EditionTable.h"

#include "platform/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace EditionTable {

namespace {
// Empty until setSettingsFile is called; settingsFile treats empty as "no path given".
QString g_settingsFile;

// Exactly `length` characters from `first` on, each one `accepted` takes (plain checks: the
// table is read at every start, before the first screen).
template <typename Accept>
bool isRun(const QString& value, qsizetype first, qsizetype length, Accept accepted) {
    // Guards the indexing below: a text shorter than first + length fails instead of being read
    // past its end.
    if (value.size() < first + length) return false;
    for (qsizetype i = first; i < first + length; ++i)
        if (!accepted(value[i].unicode())) return false;
    return true;
}
bool isLowerHex(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isLower(char16_t c) { return c >= u'a' && c <= u'z'; }
bool isAlphanumeric(char16_t c) { return isDigit(c) || isLower(c) || (c >= u'A' && c <= u'Z'); }
}  // namespace

const QStringList& keys() {
    // SHARE_WEIBO_ID and SHARE_WEIBO_KEY are held in the table only: nothing reads them.
    static const QStringList k{
        QStringLiteral("AMAPKEY"),           QStringLiteral("UMENGKEY"),           QStringLiteral("BUGLY_ID"),
        QStringLiteral("JPUSHKEY"),          QStringLiteral("SHARE_QQ_QZONE_ID"),  QStringLiteral("SHARE_QQ_QZONE_KEY"),
        QStringLiteral("SHARE_WECHAT_ID"),   QStringLiteral("SHARE_WECHAT_KEY"),   QStringLiteral("SHARE_WEIBO_ID"),
        QStringLiteral("SHARE_WEIBO_KEY"),   QStringLiteral("APP_ID"),             QStringLiteral("CITYS_FILE_URL"),
    };
    return k;
}

bool hasValidForm(const QString& key, const QString& v) {
    if (key == QLatin1String("AMAPKEY") || key == QLatin1String("SHARE_WECHAT_KEY") ||
        key == QLatin1String("SHARE_WEIBO_KEY"))
        return v.size() == 32 && isRun(v, 0, 32, isLowerHex);
    if (key == QLatin1String("UMENGKEY") || key == QLatin1String("JPUSHKEY")) return v.size() == 24 && isRun(v, 0, 24, isLowerHex);
    if (key == QLatin1String("BUGLY_ID") || key == QLatin1String("APP_ID")) return v.size() == 9 && isRun(v, 0, 9, isDigit);
    if (key == QLatin1String("SHARE_QQ_QZONE_ID") || key == QLatin1String("SHARE_WEIBO_ID"))
        return v.size() == 10 && isRun(v, 0, 10, isDigit);
    if (key == QLatin1String("SHARE_QQ_QZONE_KEY")) return v.size() == 16 && isRun(v, 0, 16, isAlphanumeric);
    // Two lower-case letters followed by 16 lower-case hex digits, 18 characters in all.
    if (key == QLatin1String("SHARE_WECHAT_ID"))
        return v.size() == 18 && isRun(v, 0, 2, isLower) && isRun(v, 2, 16, isLowerHex);
    if (key == QLatin1String("CITYS_FILE_URL")) {
        const QUrl url(v, QUrl::StrictMode);
        return url.isValid() && url.scheme() == QLatin1String("http") && !url.host().isEmpty() &&
               url.userInfo().isEmpty() && url.path().startsWith(QLatin1Char('/')) && url.path().size() > 1;
    }
    return false;
}

Loaded parse(const QByteArray& json) {
    Loaded out;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    // A parse error, a non-object document or a missing or non-array "editions" member ends the
    // parse with one error line and no rows.
    if (err.error != QJsonParseError::NoError || !doc.isObject() || !doc.object().value("editions").isArray()) {
        out.errors.append(QStringLiteral("edition settings: not an object with an \"editions\" array"));
        return out;
    }
    const QJsonArray rows = doc.object().value("editions").toArray();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // A row that is not an object becomes an empty object, so it is reported below as having
        // no name.
        const QJsonObject o = rows.at(i).toObject();
        const QString name = o.value("name").toString();
        if (name.isEmpty()) {
            // The index in the message is zero-based, matching the position in the array.
            out.errors.append(QStringLiteral("edition settings: row %1 has no name").arg(i));
            continue;
        }
        // Only accepted rows are in out.rows, so a name whose earlier row was dropped can still be
        // accepted at its second appearance.
        if (out.rows.contains(name)) {
            out.errors.append(QStringLiteral("edition settings: \"%1\" appears twice").arg(name));
            continue;
        }
        QVariantMap row;
        QStringList bad;
        for (const QString& key : keys()) {
            const QJsonValue v = o.value(key);
            // Every key is checked before the row is judged, so the error line lists all of its
            // bad keys at once.
            if (!v.isString() || !hasValidForm(key, v.toString())) bad.append(key);
            else row.insert(key, v.toString());
        }
        if (!bad.isEmpty()) {
            // The joined list holds key names only; the rejected values are never copied into
            // errors.
            out.errors.append(QStringLiteral("edition settings: \"%1\" dropped, missing or malformed: %2")
                                  .arg(name, bad.join(QStringLiteral(", "))));
            continue;
        }
        // order and rows are filled together, so every name in order has a row, in file order.
        out.order.append(name);
        out.rows.insert(name, row);
    }
    return out;
}

void setSettingsFile(const QString& path) { g_settingsFile = path; }

QString settingsFile() {
    if (!g_settingsFile.isEmpty()) return g_settingsFile;
    // An explicit path from setSettingsFile takes precedence over this variable, and the variable
    // over the resources file.
    const QString env = qEnvironmentVariable("TROVU_EDITIONS");
    if (!env.isEmpty()) return env;
    const QString path = Resources::filePath(QStringLiteral("editions.json"));
    // A resources path that is not an existing regular file gives empty, which load reports as "no
    // editions.json found".
    return QFileInfo(path).isFile() ? path : QString();
}

Loaded load() {
    const QString path = settingsFile();
    // A Loaded built in this order has empty order and rows and a single error line.
    if (path.isEmpty()) return Loaded{{}, {}, {QStringLiteral("edition settings: no editions.json found")}};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Loaded{{}, {}, {QStringLiteral("edition settings: cannot read %1: %2").arg(path, f.errorString())}};
    return parse(f.readAll());
}

}  // namespace EditionTable
