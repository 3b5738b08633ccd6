/*
 * Keeps the journal of paid card loads as one property list in the document store. Each read
 * parses the whole file, and each change reads it, edits the list in memory and writes the whole
 * list back, so put and remove always start from what is on disk. Entries are matched by orderId,
 * and a file the store reports corrupt is set aside and read as empty.
 */
#include "services/card/ECardLoadJournal.h"

#include "platform/DocumentStore.h"
#include "platform/Log.h"

#include <QVariantList>
#include <QVariantMap>

namespace {
using Step = ECardLoadEntry::Step;

// The amount is stored as qlonglong so the 64-bit cents survive the variant round trip, and the
// step is stored as its enum index.
QVariantMap toMap(const ECardLoadEntry& e) {
    return {{"orderId", e.orderId}, {"cardId", e.cardId}, {"amount", QVariant::fromValue<qlonglong>(e.amountCents)},
            {"step", static_cast<int>(e.step)}, {"cardseq", e.cardseq}, {"posseq", e.posseq}, {"mac2", e.mac2},
            {"reqtime", e.reqtime}, {"tac", e.tac}, {"rand", e.rand}, {"mac1", e.mac1}, {"ka", e.ka}};
}

std::optional<ECardLoadEntry> fromMap(const QVariantMap& m) {
    ECardLoadEntry e;
    e.orderId = m.value("orderId").toString();
    e.cardId = m.value("cardId").toString();
    e.amountCents = m.value("amount").toLongLong();
    const int step = m.value("step").toInt();
    // Only step indices 0 (Paid) through 4 (Revoking) are accepted. An entry with no order, an
    // amount of 0 or less, or a step such as 5 is skipped, and the next put or remove writes the
    // list without it.
    if (e.orderId.isEmpty() || e.amountCents <= 0 || step < 0 || step > static_cast<int>(Step::Revoking)) return std::nullopt;
    e.step = static_cast<Step>(step);
    e.cardseq = m.value("cardseq").toString();
    e.posseq = m.value("posseq").toString();
    e.mac2 = m.value("mac2").toString();
    e.reqtime = m.value("reqtime").toString();
    e.tac = m.value("tac").toString();
    e.rand = m.value("rand").toString();
    e.mac1 = m.value("mac1").toString();
    e.ka = m.value("ka").toString();
    return e;
}

// Every call replaces the whole file, and it reports success only when both the write and the
// directory sync succeed.
bool write(const QList<ECardLoadEntry>& list) {
    QVariantList out;
    for (const auto& e : list) out.append(toMap(e));
    auto& store = DocumentStore::instance();
    // The rename that replaced the file is only durable once the directory is synced.
    return store.writePropertyList(QLatin1String(ECardLoadJournal::kFileName), out) && store.syncDirectory();
}
}  // namespace

QList<ECardLoadEntry> ECardLoadJournal::entries() {
    auto& store = DocumentStore::instance();
    const auto read = store.readPropertyList(QLatin1String(kFileName));
    // Once set aside, the journal reads as empty, so the next put starts a new file holding only
    // that entry.
    if (read.status == DocumentStore::ReadStatus::Corrupt) {
        Log::line(QStringLiteral("card loads journal unreadable, set aside: %1").arg(read.error));
        store.setAside(QLatin1String(kFileName));
        return {};
    }
    QList<ECardLoadEntry> list;
    for (const QVariant& v : read.value.toList())
        if (auto e = fromMap(v.toMap())) list.append(*e);
    return list;
}

std::optional<ECardLoadEntry> ECardLoadJournal::entry(const QString& orderId) {
    for (const auto& e : entries())
        if (e.orderId == orderId) return e;
    return std::nullopt;
}

bool ECardLoadJournal::put(const ECardLoadEntry& entry) {
    QList<ECardLoadEntry> list = entries();
    bool replaced = false;
    for (auto& e : list)
        if (e.orderId == entry.orderId) {
            e = entry;
            replaced = true;
        }
    if (!replaced) list.append(entry);
    return write(list);
}

bool ECardLoadJournal::remove(const QString& orderId) {
    QList<ECardLoadEntry> list = entries();
    const auto removed = list.removeIf([&](const ECardLoadEntry& e) { return e.orderId == orderId; });
    // When nothing matches, nothing is written and the result is true.
    return removed == 0 || write(list);
}
