/*
 * Reads the published package list from JSON into an OfflineMapList and writes it back, checking
 * each entry on the way in. itemFrom checks one entry. parse runs the nationwide entry, the
 * municipalities, the provinces and their cities through one shared code set, so a code appears
 * only once across the whole list, and it caps each array. toJson writes the kept fields in the
 * same layout, so its output parses back. allItems flattens the tree in that order.
 */
#include "platform/OfflineMapList.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace {
constexpr qsizetype kMaxText = 64;

// Text that is too long is emptied rather than cut. A 65-character city code reads as empty, but
// the entry itself is kept.
QString text(const QJsonObject& o, const char* key) {
    const QString v = o.value(QLatin1String(key)).toString();
    return v.size() <= kMaxText ? v : QString();
}

std::optional<OfflineItem> itemFrom(const QJsonValue& value) {
    static const QRegularExpression kDigest(QStringLiteral("^[0-9a-f]{64}$"));
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    OfflineItem item;
    item.name = text(o, "name");
    item.cityCode = text(o, "cityCode");
    item.adcode = text(o, "adcode");
    item.pinyin = text(o, "pinyin");
    item.jianpin = text(o, "jianpin");
    item.sha256 = o.value(QLatin1String("sha256")).toString();
    // A missing or non-numeric size reads as -1, which fails the check below.
    const double size = o.value(QLatin1String("size")).toDouble(-1);
    // The digest must be exactly 64 lowercase hex digits. The size must be a whole number of bytes
    // from 1 to kMaxPackageBytes: 1.5 fails because its floor is 1.
    if (item.name.trimmed().isEmpty() || !OfflineMapList::isPackageCode(item.adcode) ||
        !kDigest.match(item.sha256).hasMatch() || !(size >= 1 && size <= double(OfflineMapList::kMaxPackageBytes) && size == std::floor(size)))
        return std::nullopt;
    item.size = static_cast<qint64>(size);
    return item;
}

QJsonObject itemJson(const OfflineItem& i) {
    // Status and downloaded size are not written. The size goes out as a double, which holds every
    // size itemFrom accepts exactly.
    return QJsonObject{{"name", i.name},       {"cityCode", i.cityCode}, {"adcode", i.adcode},
                       {"pinyin", i.pinyin},   {"jianpin", i.jianpin},   {"size", double(i.size)},
                       {"sha256", i.sha256}};
}
}  // namespace

bool OfflineMapList::isPackageCode(const QString& adcode) {
    static const QRegularExpression kCode(QStringLiteral("^[0-9]{6}$"));
    return kCode.match(adcode).hasMatch();
}

std::optional<OfflineMapList> OfflineMapList::parse(const QByteArray& json, QString* error) {
    auto fail = [error](const char* why) {
        if (error) *error = QString::fromLatin1(why);
        return std::nullopt;
    };
    // The length is checked before parsing, so an oversized text is refused without being read as
    // JSON.
    if (json.size() > kMaxListBytes) return fail("offline-map list too large");
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) return fail("offline-map list is not a JSON object");
    const QJsonObject root = doc.object();
    OfflineMapList list;
    list.version = text(root, "version");
    // A version longer than kMaxText is emptied by text(), so it fails here too.
    if (list.version.isEmpty()) return fail("offline-map list without a version");
    // One item per code: a code names one package file, and a row's actions go by it.
    QSet<QString> codes;
    auto unique = [&codes](const QJsonValue& value) -> std::optional<OfflineItem> {
        auto item = itemFrom(value);
        if (!item || codes.contains(item->adcode)) return std::nullopt;
        codes.insert(item->adcode);
        return item;
    };
    list.nationwide = unique(root.value(QLatin1String("nationwide")));
    for (const QJsonValue& m : root.value(QLatin1String("municipalities")).toArray()) {
        // The cap counts kept entries; rejected ones do not use it up.
        if (list.municipalities.size() >= kMaxEntries) break;
        if (auto item = unique(m)) list.municipalities.append(*item);
    }
    for (const QJsonValue& p : root.value(QLatin1String("provinces")).toArray()) {
        if (list.provinces.size() >= kMaxEntries) break;
        auto item = unique(p);
        // A refused province also drops all of its cities, even valid ones.
        if (!item) continue;
        OfflineProvince province{*item, {}};
        for (const QJsonValue& c : p.toObject().value(QLatin1String("cities")).toArray()) {
            if (province.cities.size() >= kMaxEntries) break;
            if (auto city = unique(c)) province.cities.append(*city);
        }
        list.provinces.append(province);
    }
    // A list in which every entry was refused is an error, not an empty list.
    if (!list.nationwide && list.municipalities.isEmpty() && list.provinces.isEmpty())
        return fail("offline-map list without a usable package");
    return list;
}

QByteArray OfflineMapList::toJson() const {
    QJsonObject root{{"version", version}};
    if (nationwide) root.insert(QStringLiteral("nationwide"), itemJson(*nationwide));
    QJsonArray m;
    for (const OfflineItem& i : municipalities) m.append(itemJson(i));
    // The arrays are written even when they are empty.
    root.insert(QStringLiteral("municipalities"), m);
    QJsonArray provincesJson;
    for (const OfflineProvince& p : provinces) {
        QJsonObject o = itemJson(p.item);
        QJsonArray cities;
        for (const OfflineItem& c : p.cities) cities.append(itemJson(c));
        o.insert(QStringLiteral("cities"), cities);
        provincesJson.append(o);
    }
    root.insert(QStringLiteral("provinces"), provincesJson);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

QList<const OfflineItem*> OfflineMapList::allItems() const {
    QList<const OfflineItem*> items;
    // The pointers point into this list and stay valid only while the list is neither changed nor
    // destroyed.
    if (nationwide) items.append(&*nationwide);
    for (const OfflineItem& m : municipalities) items.append(&m);
    for (const OfflineProvince& p : provinces) {
        items.append(&p.item);
        for (const OfflineItem& c : p.cities) items.append(&c);
    }
    return items;
}
