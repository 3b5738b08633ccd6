#pragma once

#include <QString>

// Pinyin initials of a name, for matching what a user types: one lower-case letter per
// Chinese character (its syllable's first letter), ASCII letters lower-cased, digits kept,
// everything else left out. "火车东站" -> "hcdz", "K1路" -> "k1l".
// Readings come from ICU's Han-Latin transliteration; a small table fixes the words and
// characters that place names read differently (厦门 "xm", 重庆 "cq", 长沙 "cs" ...).
// Main thread only (the transliterator and the cache are shared).
namespace Pinyin {

[[nodiscard]] QString initials(const QString& text);

}  // namespace Pinyin
