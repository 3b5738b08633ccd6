#pragma once
// The stop lists of line directions that the map screen keeps in the application object
// (AppDelegate::busLineAndStations), and the reading of a stop-list reply (command 26).
// Records keep the bus server's device coordinates; routeNiHePoints is the parsed shape.
// Stateless.
#include "protocol/BusLineStations.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace BusLineStationsCache {

inline constexpr int kMaxEntries = 64;   // the oldest line goes when more are kept

// The kept stop list of a line direction.
[[nodiscard]] std::optional<BusLineStations> getBusLineStations(const QList<BusLineStations>& cache,
                                                               const QString& routeNumber, const QString& upperOrDown);
// Keeps a stop list in place of the one of the same line direction.
void store(QList<BusLineStations>& cache, const BusLineStations& stations);

// A stop-list reply for the line direction asked for: BusLineStations naming that line, or
// BusLineStationsVer2 (which names none), with the parsed shape. nullopt for a reply that
// does not read, has no stops, or names another line.
[[nodiscard]] std::optional<BusLineStations> decodeReply(const QByteArray& payload, const QString& routeNumber,
                                                        const QString& upperOrDown);

}  // namespace BusLineStationsCache
