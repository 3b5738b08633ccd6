#pragma once
// The purse card's commands as hex texts, shared by the application's card reading and the
// simulated card. Answers end in a two-byte status word; "9000" is success.
#include <QString>

namespace PurseCommands {

inline constexpr char kPurseAid[] = "031345465131";       // the purse application, for the logical channel
inline constexpr char kSelectPurseDir[] = "00A40000023F01";
inline constexpr char kReadPublicData[] = "00B0850000";   // 30 bytes of public data
inline constexpr char kGetBalance[] = "805C000204";       // 4 bytes, cents
inline constexpr char kReadValidity[] = "00B0950000";     // 4 bytes: validity date yyyyMMdd (BCD)
inline constexpr char kTerminal[] = "730000000001";       // terminal number in load commands
inline constexpr char kOk[] = "9000";
inline constexpr char kPinBlocked[] = "6983";
inline constexpr char kNoRecord[] = "6A83";
inline constexpr char kNotFound[] = "6A88";
inline constexpr char kBadMac[] = "9302";
inline constexpr char kBadState[] = "6985";

// "00200000" + length + PIN digits (two per byte)
[[nodiscard]] inline QString verifyPin(const QString& pinDigits) {
    return QStringLiteral("00200000%1%2").arg(pinDigits.size() / 2, 2, 16, QLatin1Char('0')).arg(pinDigits).toUpper();
}
// INITIALIZE FOR LOAD: key index 01, the amount (8 hex digits), the terminal, 16 answer bytes.
[[nodiscard]] inline QString initializeForLoad(const QString& amountHex) {
    return QStringLiteral("805000020B01%1%2").arg(amountHex, QLatin1String(kTerminal)) + QStringLiteral("10");
}
// CREDIT FOR LOAD: date and time (14 digits) and MAC2 (8 hex digits); the answer is the TAC.
[[nodiscard]] inline QString creditForLoad(const QString& dateTime, const QString& mac2) {
    return QStringLiteral("805200000B") + dateTime + mac2 + QStringLiteral("00");
}
// READ RECORD n of the transaction file (short file 0x18).
[[nodiscard]] inline QString readRecord(int n) { return QStringLiteral("00B2%1C400").arg(n, 2, 16, QLatin1Char('0')).toUpper(); }
// GET TRANSACTION PROVE of a load by its online serial (4 hex digits): MAC2 and TAC, 8 bytes.
[[nodiscard]] inline QString transactionProof(const QString& serialHex) {
    return QStringLiteral("805A000202") + serialHex + QStringLiteral("08");
}

}  // namespace PurseCommands
