#pragma once
// Where the simulated vehicles are at a given time. Each line's fleet runs its directions in
// turn: it waits at the first stop (layover), drives each segment at the line's speed, stops
// at every stop for the dwell time, and goes on with the other direction from the last stop.
// The vehicles of a line are spread evenly over that cycle. A pure function of the time, so
// the simulator's clock (platform Clock, virtual in tests) moves them. Stateless.
#include "sim/lib/TransitNetwork.h"

#include <QList>
#include <QString>

#include <optional>

namespace sim {

// The vehicle's state at stationIndex, as statusType travels: "0" at the stop (doors open),
// "1" on the way to it, "2" waiting at the first stop of its direction before leaving.
enum class VehicleStatus { AtStop, Coming, Waiting };
[[nodiscard]] QString statusText(VehicleStatus status);

struct VehicleState {
    int vehicle = 0;       // index in the line's fleet
    QString busNumber;     // the plate
    int direction = 0;     // index into Line::directions
    int stationIndex = 0;  // position (from 0) of the stop it is at or heading to, in that direction
    VehicleStatus status = VehicleStatus::Waiting;
    double lat = 0;        // WGS-84
    double lng = 0;
    double progressSeconds = 0;  // time since it left the start of its direction's run
    QString crowdedStatus;       // "1" seats free, "2" standing room, "3" full
};

namespace VehicleSimulator {

// One run of a direction, its layover at the first stop included.
[[nodiscard]] double runSeconds(const Line& line, const Direction& direction);
[[nodiscard]] double cycleSeconds(const Line& line);
// Vehicle `vehicle` of the line at msecs since the epoch.
[[nodiscard]] VehicleState stateOf(const City& city, const Line& line, int vehicle, qint64 msecs);
// The line's vehicles now on one direction, the one furthest along first.
[[nodiscard]] QList<VehicleState> vehiclesOn(const City& city, const Line& line, int direction, qint64 msecs);

struct Found {
    const Line* line = nullptr;
    VehicleState state;
};
// A vehicle by plate or fleet number (spaces, "-" and "·" ignored, letters in any case).
[[nodiscard]] std::optional<Found> findVehicle(const City& city, const QString& number, qint64 msecs);
[[nodiscard]] QString normalizedNumber(const QString& number);

}  // namespace VehicleSimulator

}  // namespace sim
