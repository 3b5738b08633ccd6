/*
 * A section-and-row pair, ordered by section and then by row, hashable for QHash and storable in a
 * QVariant.
 */
#pragma once

#include <QHashFunctions>
#include <QMetaType>

#include <compare>

// A row in a sectioned table.
struct IndexPath {
    int section = 0;
    int row = 0;

    // The arguments come as (row, section), the reverse of the field order.
    static IndexPath indexPathForRow(int row, int section) { return IndexPath{section, row}; }
    [[nodiscard]] bool isValid() const { return section >= 0 && row >= 0; }
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

inline size_t qHash(const IndexPath& ip, size_t seed = 0) noexcept
{
    return qHashMulti(seed, ip.section, ip.row);
}

Q_DECLARE_METATYPE(IndexPath)
