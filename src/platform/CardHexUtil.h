#pragma once
// Hex helpers of the card kit: card commands and answers travel as bytes and are handled as
// hex text. Pure functions, any thread.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace CardHexUtil {

// Upper-case hex, two characters per byte; no bytes give the empty text.
[[nodiscard]] QString bytesToHex(const QByteArray& bytes);
// Hex of either case to bytes; an odd length takes a leading "0". Nullopt for any other character.
[[nodiscard]] std::optional<QByteArray> hexToBytes(const QString& hex);
// Up to 8 hex digits read as an unsigned 32-bit number; nullopt for more digits or a non-hex character.
[[nodiscard]] std::optional<uint32_t> hexToUInt(const QString& hex);
// Lower-case hex digits of a value, no padding.
[[nodiscard]] QString uintToHex(uint32_t value);
// text filled on the left with fill to width; the text unchanged when it is already that long
// or longer.
[[nodiscard]] QString leftFill(const QString& text, int width, QChar fill);
// Exactly `digits` hex characters (0-9, A-F, a-f).
[[nodiscard]] bool isHex(const QString& text, int digits);

}  // namespace CardHexUtil
