/*
 * Turns the published city list's JSON into dictionaries whose values are all text, plus a version
 * dictionary, and re-checks dictionaries read back later. parse reads each entry's members through
 * memberText and narrows them by kind: plainText for free text, flag for switches, and their own
 * filters for web addresses and telephone numbers. finish then tests code, name, host, port and
 * directory, and checkedCity reuses those same tests. A refused entry or a repeated code is noted
 * in Parsed::dropped, leaving the rest of the list intact; only a malformed body or an oversized
 * array fails the whole parse.
 */
#include "shell/CityList.h"

#include "protocol/HttpProcessorAddress.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <cmath>

namespace CityList {

namespace {

// Length bounds: kMaxText for free text, kMaxName for the city name, the promotion text and the
// version.
constexpr qsizetype kMaxText = 512;
constexpr qsizetype kMaxName = 64;

// A JSON member as text: strings as they are, integral numbers in digits, Booleans as
// "1"/"0"; anything else (missing, null, object, array) is absent.
std::optional<QString> memberText(const QJsonObject& o, const char* name) {
    const QJsonValue v = o.value(QLatin1String(name));
    if (v.isString()) return v.toString();
    if (v.isBool()) return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Digits only for whole numbers inside the 64-bit range (checked before the cast).
        constexpr double kTwoTo63 = 9223372036854775808.0;
        // The range test must come before the cast, since casting a double outside qint64 is
        // undefined. Example: 8081.0 becomes "8081", while 2.5 or 1e20 take QString::number's own
        // form.
        if (d >= -kTwoTo63 && d < kTwoTo63 && std::trunc(d) == d) return QString::number(static_cast<qint64>(d));
        return QString::number(d);
    }
    return std::nullopt;
}

bool hasControl(const QString& s) {
    for (const QChar c : s)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) return true;
    return false;
}

// A plain display text: no control characters, bounded length; otherwise the fallback.
QString plainText(const std::optional<QString>& v, const QString& fallback, qsizetype max = kMaxText) {
    if (!v) return fallback;
    const QString t = v->trimmed();
    // Trimming comes before the length test, so surrounding spaces don't count against max; a
    // blank value takes the fallback.
    if (t.isEmpty() || t.size() > max || hasControl(t)) return fallback;
    return t;
}

QString flag(const std::optional<QString>& v, const QString& fallback) {
    if (!v) return fallback;
    const QString t = v->trimmed().toLower();
    // Case-insensitive: "TRUE" or " Yes " give "1" and an empty text gives "0". Any other text
    // (e.g. "2") keeps the caller's default.
    if (t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("yes")) return QStringLiteral("1");
    if (t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("no") || t.isEmpty())
        return QStringLiteral("0");
    return fallback;
}

QString webAddress(const std::optional<QString>& v) {
    if (!v) return {};
    const QUrl url(v->trimmed(), QUrl::StrictMode);
    // Only absolute http or https addresses with a host and no user part are kept; StrictMode
    // makes malformed percent-encoding invalid. The length limit applies to the untrimmed text.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) ||
        url.host().isEmpty() || !url.userInfo().isEmpty() || v->size() > kMaxText)
        return {};
    return url.toString(QUrl::FullyEncoded);
}

QString telephone(const std::optional<QString>& v) {
    if (!v) return {};
    // A leading digit or plus, then at most 31 digits, spaces or hyphens. Example: "+86 10-1234"
    // passes, "(010)1234" does not.
    static const QRegularExpression re(QStringLiteral("^[0-9+][0-9 -]{0,31}$"));
    const QString t = v->trimmed();
    return re.match(t).hasMatch() ? t : QString();
}

// The checks shared by downloaded and stored entries. Fills *why on refusal.
std::optional<QVariantMap> finish(QVariantMap city, QString* why) {
    // Checks run in this order and stop at the first refusal, so *why holds one reason; why must
    // not be null.
    const QString code = city.value("citycode").toString();
    if (!isSafeCityCode(code)) {
        *why = QStringLiteral("unsafe or missing city code");
        return std::nullopt;
    }
    const QString name = city.value("cityname").toString();
    // The name must hold more than spaces; its length and control test use the text as given,
    // which parse has already trimmed.
    if (name.trimmed().isEmpty() || name.size() > kMaxName || hasControl(name)) {
        *why = QStringLiteral("city %1: unsafe or missing city name").arg(code);
        return std::nullopt;
    }
    if (!HttpProcessorAddress::isSafeHost(city.value("trovuserverhostname").toString())) {
        *why = QStringLiteral("city %1: unsafe or missing server host").arg(code);
        return std::nullopt;
    }
    // parsePort's result is only tested for presence; the stored port stays the text as it came.
    if (!HttpProcessorAddress::parsePort(city.value("serverport").toString())) {
        *why = QStringLiteral("city %1: unsafe server port").arg(code);
        return std::nullopt;
    }
    if (!HttpProcessorAddress::isSafePathSegment(city.value("serverdir").toString())) {
        *why = QStringLiteral("city %1: unsafe server directory").arg(code);
        return std::nullopt;
    }
    return city;
}

}  // namespace

bool isSafeCityCode(const QString& code) {
    // The pattern admits no dot, slash or space, so a code used in a file name cannot leave its
    // directory.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]{1,32}$"));
    return re.match(code).hasMatch();
}

const QStringList& cityKeys() {
    // Every dictionary from checkedCity carries exactly these fifteen keys, and parse fills the
    // same fifteen.
    static const QStringList k{"citycode", "cityname", "trovuserverhostname", "serverport", "serverdir",
                               "wxcs",     "tel",      "qwsj",                "title",      "tuiguang",
                               "weibo",    "isnew",    "hasreal",             "bigcity",    "selected"};
    return k;
}

std::optional<Parsed> parse(const QByteArray& json, const QString& selectedCityCode, QString* error) {
    QJsonParseError perr{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &perr);
    if (perr.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error) *error = QStringLiteral("city list is not a JSON object");
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    if (!root.value("cities").isArray()) {
        if (error) *error = QStringLiteral("city list has no \"cities\" array");
        return std::nullopt;
    }
    const QJsonArray entries = root.value("cities").toArray();
    // The cap is checked before any entry is read, so an oversized list fails whole even when most
    // entries would pass.
    if (entries.size() > kMaxCities) {
        if (error) *error = QStringLiteral("city list of %1 entries, more than %2").arg(entries.size()).arg(kMaxCities);
        return std::nullopt;
    }

    Parsed out;
    // Version fields never fail the parse: unusable ones become empty text or the digit defaults
    // below.
    out.versionInfo.insert("summary", plainText(memberText(root, "versummary"), {}, 4096));
    out.versionInfo.insert("version", plainText(memberText(root, "appver"), {}, kMaxName));
    // One to nine digits keeps the value within int range when read as a number. Example: "12"
    // stays, while "-1" or "1.5" take the fallback.
    const auto digitsOr = [&](const char* name, const QString& fallback) {
        static const QRegularExpression re(QStringLiteral("^[0-9]{1,9}$"));
        const QString t = memberText(root, name).value_or(QString()).trimmed();
        return re.match(t).hasMatch() ? t : fallback;
    };
    out.versionInfo.insert("vercode", digitsOr("vercode", QStringLiteral("0")));
    out.versionInfo.insert("minvercode", digitsOr("minvercode", QStringLiteral("0")));
    out.versionInfo.insert("updateperiod", digitsOr("updateperiod", QStringLiteral("10")));

    QSet<QString> seen;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (!entries.at(i).isObject()) {
            out.dropped.append(QStringLiteral("entry %1 is not an object").arg(i));
            continue;
        }
        const QJsonObject o = entries.at(i).toObject();
        QVariantMap city;
        // JSON member names differ in case from the stored keys. A missing member becomes empty
        // text, which finish refuses for code, name and host.
        city.insert("citycode", memberText(o, "CityCode").value_or(QString()).trimmed());
        city.insert("cityname", memberText(o, "CityName").value_or(QString()).trimmed());
        city.insert("trovuserverhostname", memberText(o, "TrovuServerHostName").value_or(QString()).trimmed());
        const QString port = memberText(o, "ServerPort").value_or(QString()).trimmed();
        // An empty port or directory takes the default port 8081 and the default directory, the
        // same defaults checkedCity applies.
        city.insert("serverport", port.isEmpty() ? QStringLiteral("8081") : port);
        const QString dir = memberText(o, "ServerDir").value_or(QString()).trimmed();
        city.insert("serverdir", dir.isEmpty() ? QStringLiteral("TrovuServer") : dir);
        city.insert("wxcs", webAddress(memberText(o, "WXCS")));
        city.insert("tel", telephone(memberText(o, "Tel")));
        city.insert("qwsj", plainText(memberText(o, "QWSJ"), {}));
        city.insert("title", plainText(memberText(o, "Title"), {}));
        city.insert("tuiguang", plainText(memberText(o, "TuiGuang"), QStringLiteral("Trovu"), kMaxName));
        city.insert("weibo", plainText(memberText(o, "weibo"), {}));
        city.insert("isnew", flag(memberText(o, "isNew"), QStringLiteral("0")));
        // hasreal defaults to "1" when unusable or missing, while isnew and bigcity default to
        // "0".
        city.insert("hasreal", flag(memberText(o, "hasReal"), QStringLiteral("1")));
        city.insert("bigcity", flag(memberText(o, "BigCity"), QStringLiteral("0")));
        // Every entry starts unselected; only an entry whose code matches selectedCityCode is
        // marked below, after the duplicate check.
        city.insert("selected", QStringLiteral("0"));

        QString why;
        auto checked = finish(city, &why);
        if (!checked) {
            out.dropped.append(QStringLiteral("entry %1: %2").arg(i).arg(why));
            continue;
        }
        const QString code = checked->value("citycode").toString();
        // The first entry with a code wins; later ones are dropped even if their other members
        // differ.
        if (seen.contains(code)) {
            out.dropped.append(QStringLiteral("entry %1: city %2 listed twice").arg(i).arg(code));
            continue;
        }
        seen.insert(code);
        // An empty selectedCityCode marks nothing, and at most one entry is marked because codes
        // are unique by this point.
        if (!selectedCityCode.isEmpty() && code == selectedCityCode) checked->insert("selected", QStringLiteral("1"));
        out.cities.append(*checked);
    }
    return out;
}

std::optional<QVariantMap> checkedCity(const QVariantMap& city) {
    QVariantMap c;
    for (const QString& key : cityKeys()) {
        const QVariant v = city.value(key);
        // Values that don't convert to text become empty, so a dictionary from any source ends
        // with all fifteen keys as strings.
        c.insert(key, v.canConvert<QString>() ? v.toString() : QString());
    }
    if (c.value("serverport").toString().isEmpty()) c.insert("serverport", QStringLiteral("8081"));
    if (c.value("serverdir").toString().isEmpty()) c.insert("serverdir", QStringLiteral("TrovuServer"));
    // Any flag not exactly "1" becomes "0", which is stricter than parse's flag(): a stored "true"
    // reads back as "0".
    for (const char* f : {"isnew", "hasreal", "bigcity", "selected"})
        if (c.value(f).toString() != QLatin1String("1")) c.insert(f, QStringLiteral("0"));
    QString why;
    // The reason is discarded; callers only learn that the dictionary was refused.
    return finish(c, &why);
}

}  // namespace CityList
