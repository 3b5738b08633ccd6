#pragma once
// The journal of paid loads not yet settled with the top-up service, in the property-list file
// "card-loads" of the documents directory, written whole and atomically (file and directory synced) before every card
// command and server step of a load, and kept until the service acknowledges the confirmation
// or the revocation. A journal that cannot be read is set aside, never overwritten unseen.
// Main thread only.
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

struct ECardLoadEntry {
    enum class Step {
        Paid,         // paid, nothing sent to the card
        Initialized,  // INITIALIZE FOR LOAD done, MAC2 asked for
        Crediting,    // CREDIT FOR LOAD sent: its outcome is not known yet
        Confirming,   // loaded (TAC known): the confirmation is owed
        Revoking,     // certainly not loaded: the revocation is owed
    };
    QString orderId;
    QString cardId;
    int64_t amountCents = 0;
    Step step = Step::Paid;
    QString cardseq;   // the card serial of the load (4 hex digits)
    QString posseq;
    QString mac2;
    QString reqtime;
    QString tac;
    QString rand;
    QString mac1;
    QString ka;
};

class ECardLoadJournal {
public:
    static constexpr char kFileName[] = "card-loads";

    [[nodiscard]] static QList<ECardLoadEntry> entries();
    [[nodiscard]] static std::optional<ECardLoadEntry> entry(const QString& orderId);
    // Adds or replaces the entry of its order; false when the file could not be written.
    [[nodiscard]] static bool put(const ECardLoadEntry& entry);
    static bool remove(const QString& orderId);
};
