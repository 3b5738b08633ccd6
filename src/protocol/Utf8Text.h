#pragma once
// Decodes the bytes of a wire text. Both UTF-8 and the "modified UTF-8" of Java data streams
// are read: the two-byte form C0 80 is U+0000, and a character outside the basic plane may
// come as two three-byte surrogates (ED A0..AF xx ED B0..BF xx) as well as in four bytes.
// Malformed input never fails: each maximal ill-formed part (a stray continuation byte, a
// sequence cut short, an overlong or out-of-range form, a lone surrogate) becomes one U+FFFD,
// and decoding goes on with the next byte. A leading U+FEFF is kept as a character.
#include <QString>
#include <QtGlobal>

namespace Utf8Text {

[[nodiscard]] QString decode(const char* bytes, qsizetype size);

}  // namespace Utf8Text
