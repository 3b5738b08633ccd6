#pragma once
// A simulated purse card as the bracelet carries it: answers card commands (bytes in, bytes out,
// status word last). Select, public data, validity date, balance, PIN check with a retry
// counter, INITIALIZE and CREDIT FOR LOAD (a credit is valid only as the next command after
// an initialisation; a wrong MAC2 is refused and nothing is credited), a cyclic file of ten
// transaction records (record 1 the newest), and the proof of a load by its serial.
// Money in cents. Main thread only.
//
// Keys: MAC1 and MAC2 use a session key derived from the load key, the card's random number
// and its online serial; the TAC uses the TAC key. PurseCard::mac2 and PurseCard::tac are the
// recipes the simulated top-up service uses with the same keys.
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>

class PurseCard {
public:
    struct Record {
        uint16_t serial = 0;
        int64_t amountCents = 0;
        uint8_t type = 0x02;        // 02 load, 06 purchase
        QByteArray terminal;        // 6 bytes
        QString dateTime;           // yyyyMMddHHmmss
    };

    PurseCard(QString cardCode, int64_t balanceCents, QByteArray loadKey, QByteArray tacKey, QString pin);

    // One command; the answer always ends in a status word.
    [[nodiscard]] QByteArray transmit(const QByteArray& command);
    // Resets the session (a new connection): no initialisation pending, nothing selected.
    void reset();

    [[nodiscard]] const QString& cardCode() const { return m_cardCode; }
    [[nodiscard]] int64_t balanceCents() const { return m_balance; }
    [[nodiscard]] uint16_t onlineSerial() const { return m_onlineSerial; }
    [[nodiscard]] int pinTriesLeft() const { return m_pinTries; }
    [[nodiscard]] const std::deque<Record>& records() const { return m_records; }
    [[nodiscard]] int loadsCount() const;
    // A purchase at a terminal (a ride), for the demo's records.
    void addPurchase(int64_t cents, const QString& dateTime);
    [[nodiscard]] QByteArray publicData() const;

    // Recipes shared with the top-up service. All inputs and outputs are raw bytes.
    [[nodiscard]] static QByteArray sessionKey(const QByteArray& loadKey, const QByteArray& random, uint16_t serial);
    [[nodiscard]] static QByteArray mac1(const QByteArray& sessionKey, uint32_t amount, const QByteArray& terminal);
    [[nodiscard]] static QByteArray mac2(const QByteArray& sessionKey, uint32_t amount, const QByteArray& terminal,
                                         const QString& dateTime);
    [[nodiscard]] static QByteArray tac(const QByteArray& tacKey, uint16_t serial, uint32_t amount,
                                        const QByteArray& terminal, const QString& dateTime);

private:
    struct PendingLoad {
        uint32_t amount = 0;
        QByteArray terminal;
        QByteArray sessionKey;
        uint16_t serial = 0;
    };
    QByteArray answer(const char* status, const QByteArray& data = {}) const;
    QByteArray initializeForLoad(const QByteArray& command);
    QByteArray creditForLoad(const QByteArray& command);
    void addRecord(Record r);

    QString m_cardCode;
    int64_t m_balance;
    QByteArray m_loadKey;
    QByteArray m_tacKey;
    QString m_pin;
    int m_pinTries = 3;
    bool m_pinOk = false;
    bool m_selected = false;
    uint16_t m_onlineSerial = 1;
    uint32_t m_randomCounter = 0x1A2B3C4D;
    std::optional<PendingLoad> m_pending;
    std::deque<Record> m_records;                        // newest first, at most 10
    std::map<uint16_t, std::pair<QByteArray, QByteArray>> m_proofs;   // load serial -> MAC2, TAC
};
