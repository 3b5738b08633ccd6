#pragma once

#include <QByteArray>
#include <QString>

// What a property list's bytes must be before the parser library sees them. The library
// aborts on a dictionary key with a NUL character; it recurses once per level when it reads a
// binary list and when it frees any tree; and it builds a binary object anew each time the
// object is referred to, so a few hundred bytes can stand for millions of objects. The
// nesting and the number of objects it would build are therefore counted from the bytes
// first, without recursion and in time linear in the bytes or in kMaxObjects.
// XML: the element nesting as the library's reader sees it (comments, processing
// instructions, CDATA sections and double-quoted attribute values are skipped as it skips
// them; an internal DTD subset, a single-quoted attribute or any other markup is refused, so
// no reading of the bytes can differ from the library's). Binary: a walk from the root object
// through the offset table and every reference, bounded in depth and in objects visited.
// Pure functions, any thread.
class PropertyListScan {
public:
    // Objects the parser may build from one file (a binary object once for each reference).
    static constexpr qint64 kMaxObjects = qint64(1) << 20;
    static constexpr qint64 kAnyEntries = -1;

    // True when the bytes may go to the parser: nesting within PropertyList::kMaxDepth, at
    // most kMaxObjects objects, no NUL in a text, a sound binary offset table, and, when
    // maxEntries is not kAnyEntries, at most maxEntries members of a top-level array (entries
    // of a top-level dictionary); the scan stops at the first one past it. Otherwise false
    // with the reason in *error.
    [[nodiscard]] static bool check(const QByteArray& bytes, QString* error = nullptr, qint64 maxEntries = kAnyEntries);
};
