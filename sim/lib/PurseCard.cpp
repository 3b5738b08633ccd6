/*
 * Simulates a stored-value purse card answering command bytes with data followed by a two-byte
 * status. A load takes two steps: initialize stores a pending session and returns MAC1, and only
 * the very next command may be credit, whose MAC2 must match. A successful credit raises the
 * balance, records a proof under the serial, and advances that serial.
 */
#include "sim/lib/PurseCard.h"

#include "platform/CardHexUtil.h"
#include "protocol/PurseCommands.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>

#include <utility>

namespace {
// Big-endian, keeping only the low bytes: be(0x1234, 2) gives 12 34, while be(0x1234, 1) gives
// just 34.
QByteArray be(uint64_t value, int bytes) {
    QByteArray out(bytes, '\0');
    for (int i = bytes - 1; i >= 0; --i, value >>= 8) out[i] = static_cast<char>(value & 0xFF);
    return out;
}
// Big-endian read; a count up to 4 fits the result.
uint32_t readBe(const QByteArray& b, int from, int count) {
    uint32_t v = 0;
    for (int i = 0; i < count; ++i) v = (v << 8) | static_cast<unsigned char>(b[from + i]);
    return v;
}
// HMAC-SHA256 cut to its first bytes: 16 for a session key, 4 for each MAC and the TAC.
QByteArray hmac(const QByteArray& key, const QByteArray& data, int bytes) {
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256).left(bytes);
}
// Two decimal digits per byte: "20240101" gives 20 24 01 01.
QByteArray bcd(const QString& digits) { return QByteArray::fromHex(digits.toLatin1()); }
QByteArray cmd(const char* hex) { return QByteArray::fromHex(QByteArray(hex)); }
}  // namespace

PurseCard::PurseCard(QString cardCode, int64_t balanceCents, QByteArray loadKey, QByteArray tacKey, QString pin)
    : m_cardCode(std::move(cardCode)), m_balance(balanceCents), m_loadKey(std::move(loadKey)),
      m_tacKey(std::move(tacKey)), m_pin(std::move(pin)) {}

QByteArray PurseCard::sessionKey(const QByteArray& loadKey, const QByteArray& random, uint16_t serial) {
    return hmac(loadKey, random + be(serial, 2) + QByteArray::fromHex("8000"), 16);
}
QByteArray PurseCard::mac1(const QByteArray& sessionKey, uint32_t amount, const QByteArray& terminal) {
    return hmac(sessionKey, QByteArray("MAC1") + be(amount, 4) + '\x02' + terminal, 4);
}
QByteArray PurseCard::mac2(const QByteArray& sessionKey, uint32_t amount, const QByteArray& terminal,
                           const QString& dateTime) {
    return hmac(sessionKey, QByteArray("MAC2") + be(amount, 4) + '\x02' + terminal + bcd(dateTime), 4);
}
QByteArray PurseCard::tac(const QByteArray& tacKey, uint16_t serial, uint32_t amount, const QByteArray& terminal,
                          const QString& dateTime) {
    return hmac(tacKey, QByteArray("TAC") + be(serial, 2) + be(amount, 4) + '\x02' + terminal + bcd(dateTime), 4);
}

// Ends the session only; the balance, records, proofs and PIN tries remain.
void PurseCard::reset() {
    m_pending.reset();
    m_selected = false;
    m_pinOk = false;
}

QByteArray PurseCard::answer(const char* status, const QByteArray& data) const {
    return data + QByteArray::fromHex(QByteArray(status));
}

QByteArray PurseCard::publicData() const {
    // issuer 0791, city 0791, industry 0001, -, rfu 00, card code (hex + decimal serial), types,
    // issue date, equipment, version
    const QByteArray head = QByteArray::fromHex(m_cardCode.left(8).toLatin1());
    // Characters after the first eight are read as a decimal number. For a code "12345678"
    // followed by "42", the head is 12 34 56 78 and the serial is 00 00 00 2A.
    const uint32_t serial = m_cardCode.mid(8).toUInt();
    return QByteArray::fromHex("0791079100010000") + head + be(serial, 4) + QByteArray::fromHex("0101") +
           bcd(QStringLiteral("20240101")) + QByteArray::fromHex("000000000001") + QByteArray::fromHex("0001");
}

int PurseCard::loadsCount() const {
    return static_cast<int>(m_proofs.size());
}

// Newest first, capped at ten, so read record 1 returns the latest.
void PurseCard::addRecord(Record r) {
    m_records.push_front(std::move(r));
    while (m_records.size() > 10) m_records.pop_back();
}

void PurseCard::addPurchase(int64_t cents, const QString& dateTime) {
    m_balance -= cents;
    // The serial is the record count plus 100, so it stops rising at 110 once the list is full.
    addRecord({static_cast<uint16_t>(m_records.size() + 100), cents, 0x06, QByteArray::fromHex("079100000017"), dateTime});
}

QByteArray PurseCard::transmit(const QByteArray& command) {
    // Anything but CREDIT FOR LOAD ends a pending initialisation.
    const bool credit = command.startsWith(cmd("8052"));
    // Every command takes the pending load away; only a credit puts it back for creditForLoad to
    // consume.
    std::optional<PendingLoad> pending = std::exchange(m_pending, std::nullopt);
    if (credit) {
        m_pending = pending;
        return creditForLoad(command);
    }
    if (command == cmd(PurseCommands::kSelectPurseDir) ||
        command == QByteArray::fromHex("00A40400") + be(6, 1) + cmd(PurseCommands::kPurseAid)) {
        m_selected = true;
        return answer(PurseCommands::kOk);
    }
    // Every command below this one needs a selection first, and reset() clears it.
    if (!m_selected) return answer(PurseCommands::kBadState);
    if (command == cmd(PurseCommands::kReadPublicData)) return answer(PurseCommands::kOk, publicData());
    if (command == cmd(PurseCommands::kReadValidity)) return answer(PurseCommands::kOk, bcd(QStringLiteral("20301231")));
    if (command == cmd(PurseCommands::kGetBalance)) return answer(PurseCommands::kOk, be(static_cast<uint32_t>(m_balance), 4));
    // The PIN starts at byte 5. Each miss costs one try and answers 63Cn with n tries left; for
    // example, three tries and a miss gives 63C2. A match restores three tries.
    if (command.startsWith(cmd("00200000")) && command.size() >= 5) {
        if (m_pinTries == 0) return answer(PurseCommands::kPinBlocked);
        if (command.mid(5) == bcd(m_pin)) {
            m_pinTries = 3;
            m_pinOk = true;
            return answer(PurseCommands::kOk);
        }
        --m_pinTries;
        return m_pinTries == 0 ? answer(PurseCommands::kPinBlocked)
                               : QByteArray::fromHex(QStringLiteral("63C%1").arg(m_pinTries).toLatin1());
    }
    if (command.startsWith(cmd("805000020B"))) return initializeForLoad(command);
    // The third byte is the record number, counted from 1.
    if (command.startsWith(cmd("00B2")) && command.size() == 5) {
        const int n = static_cast<unsigned char>(command[2]);
        if (n < 1 || n > static_cast<int>(m_records.size())) return answer(PurseCommands::kNoRecord);
        const Record& r = m_records[static_cast<size_t>(n - 1)];
        return answer(PurseCommands::kOk, be(r.serial, 2) + be(0, 3) + be(static_cast<uint32_t>(r.amountCents), 4) +
                                              be(r.type, 1) + r.terminal + bcd(r.dateTime.left(8)) + bcd(r.dateTime.mid(8, 6)));
    }
    // Returns the MAC2 and TAC that were stored for the two-byte serial at bytes 5 and 6.
    if (command.startsWith(cmd("805A000202")) && command.size() == 8) {
        const auto it = m_proofs.find(static_cast<uint16_t>(readBe(command, 5, 2)));
        if (it == m_proofs.end()) return answer(PurseCommands::kNotFound);
        return answer(PurseCommands::kOk, it->second.first + it->second.second);
    }
    return answer("6D00");
}

QByteArray PurseCard::initializeForLoad(const QByteArray& command) {
    // 80 50 00 02 0B | 01 | amount(4) | terminal(6) | 10
    if (command.size() != 17) return answer("6700");
    if (!m_pinOk) return answer("6982");
    PendingLoad p;
    p.amount = readBe(command, 6, 4);
    p.terminal = command.mid(10, 6);
    p.serial = m_onlineSerial;
    // The counter advances on every accepted-length call with the PIN verified, even if the load
    // is then refused.
    const QByteArray random = be(m_randomCounter, 4);
    m_randomCounter = m_randomCounter * 1103515245u + 12345u;
    p.sessionKey = sessionKey(m_loadKey, random, p.serial);
    // A zero amount, or a balance that would pass 0x7FFFFFFF, leaves no pending load.
    if (p.amount == 0 || m_balance + p.amount > 0x7FFFFFFF) return answer("9401");
    const QByteArray data = be(static_cast<uint32_t>(m_balance), 4) + be(p.serial, 2) + QByteArray::fromHex("0100") +
                            random + mac1(p.sessionKey, p.amount, p.terminal);
    m_pending = p;
    return answer(PurseCommands::kOk, data);
}

QByteArray PurseCard::creditForLoad(const QByteArray& command) {
    // 80 52 00 00 0B | date(4) time(3) | MAC2(4) | 00
    std::optional<PendingLoad> p = std::exchange(m_pending, std::nullopt);
    if (!p) return answer(PurseCommands::kBadState);
    if (command.size() != 17) return answer("6700");
    // Bytes 5–11 are read back as fourteen date-time digits, the same form mac2 encodes.
    const QString dateTime = CardHexUtil::bytesToHex(command.mid(5, 7));
    if (command.mid(12, 4) != mac2(p->sessionKey, p->amount, p->terminal, dateTime)) return answer(PurseCommands::kBadMac);
    m_balance += p->amount;
    // The serial advances only on success; the proof stays keyed by the serial used in the MACs.
    ++m_onlineSerial;
    const QByteArray t = tac(m_tacKey, p->serial, p->amount, p->terminal, dateTime);
    m_proofs[p->serial] = {command.mid(12, 4), t};
    addRecord({p->serial, p->amount, 0x02, p->terminal, dateTime});
    return answer(PurseCommands::kOk, t);
}
