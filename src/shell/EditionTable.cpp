#include "shell/EditionTable.h"

#include "platform/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace EditionTable {

namespace {
QString g_settingsFile;

bool matches(const QString& pattern, const QString& value) {
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
    return re.match(value).hasMatch();
}
}  // namespace

const QStringList& keys() {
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
        return matches(QStringLiteral("[0-9a-f]{32}"), v);
    if (key == QLatin1String("UMENGKEY") || key == QLatin1String("JPUSHKEY"))
        return matches(QStringLiteral("[0-9a-f]{24}"), v);
    if (key == QLatin1String("BUGLY_ID") || key == QLatin1String("APP_ID")) return matches(QStringLiteral("[0-9]{9}"), v);
    if (key == QLatin1String("SHARE_QQ_QZONE_ID") || key == QLatin1String("SHARE_WEIBO_ID"))
        return matches(QStringLiteral("[0-9]{10}"), v);
    if (key == QLatin1String("SHARE_QQ_QZONE_KEY")) return matches(QStringLiteral("[A-Za-z0-9]{16}"), v);
    if (key == QLatin1String("SHARE_WECHAT_ID")) return matches(QStringLiteral("[a-z]{2}[0-9a-f]{16}"), v);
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
    if (err.error != QJsonParseError::NoError || !doc.isObject() || !doc.object().value("editions").isArray()) {
        out.errors.append(QStringLiteral("edition settings: not an object with an \"editions\" array"));
        return out;
    }
    const QJsonArray rows = doc.object().value("editions").toArray();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonObject o = rows.at(i).toObject();
        const QString name = o.value("name").toString();
        if (name.isEmpty()) {
            out.errors.append(QStringLiteral("edition settings: row %1 has no name").arg(i));
            continue;
        }
        if (out.rows.contains(name)) {
            out.errors.append(QStringLiteral("edition settings: \"%1\" appears twice").arg(name));
            continue;
        }
        QVariantMap row;
        QStringList bad;
        for (const QString& key : keys()) {
            const QJsonValue v = o.value(key);
            if (!v.isString() || !hasValidForm(key, v.toString())) bad.append(key);
            else row.insert(key, v.toString());
        }
        if (!bad.isEmpty()) {
            out.errors.append(QStringLiteral("edition settings: \"%1\" dropped, missing or malformed: %2")
                                  .arg(name, bad.join(QStringLiteral(", "))));
            continue;
        }
        out.order.append(name);
        out.rows.insert(name, row);
    }
    return out;
}

void setSettingsFile(const QString& path) { g_settingsFile = path; }

QString settingsFile() {
    if (!g_settingsFile.isEmpty()) return g_settingsFile;
    const QString env = qEnvironmentVariable("TROVU_EDITIONS");
    if (!env.isEmpty()) return env;
    const QString path = Resources::filePath(QStringLiteral("editions.json"));
    return QFileInfo(path).isFile() ? path : QString();
}

Loaded load() {
    const QString path = settingsFile();
    if (path.isEmpty()) return Loaded{{}, {}, {QStringLiteral("edition settings: no editions.json found")}};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Loaded{{}, {}, {QStringLiteral("edition settings: cannot read %1: %2").arg(path, f.errorString())}};
    return parse(f.readAll());
}

}  // namespace EditionTable
