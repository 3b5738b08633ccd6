#pragma once
// Texts from servers made fit to keep in the documents' property lists and to show in one row.
// Pure functions, any thread.
#include <QString>
#include <QVariant>

namespace StoredText {

// Drops NUL and every other character XML 1.0 does not allow: control characters but tab,
// line feed and carriage return, U+FFFE, U+FFFF and unpaired surrogates.
[[nodiscard]] QString clean(const QString& text);
// A one-line display field (a nickname, a time): as clean, and each run of line breaks and
// tabs becomes one space, other control characters and the bidi embedding, override and
// isolate controls (U+202A-U+202E, U+2066-U+2069) are dropped, the text is cut to
// kMaxSingleLine UTF-16 units (never inside a surrogate pair) and the ends are trimmed.
inline constexpr qsizetype kMaxSingleLine = 256;
[[nodiscard]] QString singleLine(const QString& text);
// A whole value for a list file: clean applied to every text and dictionary key inside it.
[[nodiscard]] QVariant cleanValue(const QVariant& value);

}  // namespace StoredText
