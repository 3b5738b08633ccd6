#pragma once
// The wire to a simulated bracelet: HTTP on loopback to the simulator's bracelet service
// (docs/SIMULATOR.md). Blocking calls, for the card kit's worker threads; each call makes its
// own network access in the calling thread. Any thread.
#include <QByteArray>
#include <QString>

#include <optional>

namespace CardBraceletLink {

enum class Outcome { Answered, NoAnswer, Disconnected, Failed };

struct Result {
    Outcome outcome = Outcome::Failed;
    QByteArray body;
};

// The bracelet service "host:port" (a setting; empty: no bracelet).
void setServiceAddress(const QString& hostPort);
[[nodiscard]] QString serviceAddress();

// POST path?device=uuid with body; a bound of timeoutMs real time for a peer that never answers.
[[nodiscard]] Result post(const QString& path, const QString& deviceUuid, const QByteArray& body, int timeoutMs = 15000);
// GET path.
[[nodiscard]] Result get(const QString& path, int timeoutMs = 15000);

// Tests: requests sent so far, and those of them still waiting for their answer (all threads).
[[nodiscard]] int sentCount();
[[nodiscard]] int inFlightCount();

}  // namespace CardBraceletLink
