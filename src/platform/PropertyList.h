#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// QVariant <-> property-list bytes via libplist. Pure functions, any thread.
// Writing: QVariantMap/QVariantHash -> dict, QVariantList/QStringList -> array,
// QString -> string, bool -> boolean, signed and unsigned integers -> integer,
// double/float -> real, QByteArray -> data, QDateTime -> date. Anything else
// (also a null QVariant) has no property-list form and fails with an error naming where.
// XML writing also fails for a text holding a character XML 1.0 does not allow (control
// characters but tab, LF and CR; U+FFFE, U+FFFF), so no reader meets an ill-formed file.
// Reading: integers come back as qlonglong (unsigned values above its range are refused),
// dates as local QDateTime; see DocumentStore.h for the full list.
class PropertyList {
public:
    // The deepest value read or written: the top-level value is at depth 0.
    static constexpr int kMaxDepth = 512;

    // XML or binary, told apart by content. The bytes are checked first (PropertyListScan):
    // too deep, too many objects, more top-level entries than maxEntries (-1: any) or a NUL
    // in a text refuses them before they are parsed.
    [[nodiscard]] static std::optional<QVariant> fromData(const QByteArray& bytes, QString* error = nullptr,
                                                          qint64 maxEntries = -1);
    [[nodiscard]] static std::optional<QByteArray> toXml(const QVariant& value, QString* error = nullptr);
    [[nodiscard]] static std::optional<QByteArray> toBinary(const QVariant& value, QString* error = nullptr);
};
