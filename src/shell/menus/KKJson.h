/*
 * Header-only helpers shared by the answer models here. objectOf gates the whole document first.
 * After that, text, int32 and listOf read single members, so a member of the wrong type never
 * fails the whole read.
 */
#pragma once
// Reading the data-traffic JSON answers: the object with a text "code", member texts and
// 32-bit integers that tolerate the wrong type, and lists of objects.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace kkjson {

inline std::optional<QJsonObject> objectOf(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    // A valid object whose "code" is missing or not a string is still rejected.
    if (!doc.object().value(QStringLiteral("code")).isString()) return std::nullopt;
    return doc.object();
}

inline QString text(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    // Numbers become decimal text through toInteger, e.g. 12 becomes "12".
    if (v.isDouble()) return QString::number(v.toInteger());
    return v.toString();
}

inline int32_t int32(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    // Strings are trimmed and parsed, with 0 when parsing fails; other types go through toInteger.
    // The 64-bit result is clamped, e.g. 5000000000 becomes 2147483647.
    const qint64 n = v.isString() ? v.toString().trimmed().toLongLong() : v.toInteger();
    constexpr qint64 lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(n, lo, hi));
}

template <typename Item, typename Fill>
QList<Item> listOf(const QJsonObject& o, const char* key, Fill fill) {
    QList<Item> items;
    // Entries that are not objects are dropped, so positions in the result can differ from those
    // in the JSON array.
    for (const QJsonValue& v : o.value(QLatin1String(key)).toArray())
        if (v.isObject()) items.append(fill(v.toObject()));
    return items;
}

}  // namespace kkjson
