/*
 * Computes each vehicle's position from the clock alone. stateOf offsets a vehicle within its
 * line's cycle and picks the direction whose run contains that time. placeOnRun then places it in
 * layover, on a segment or at a stop. vehiclesOn and findVehicle call stateOf for each fleet
 * vehicle, so every answer is recomputed from the line data and the time.
 */
#include "sim/lib/VehicleSimulator.h"

#include <algorithm>
#include <cmath>

namespace sim {

QString statusText(VehicleStatus status) {
    switch (status) {
    case VehicleStatus::AtStop: return QStringLiteral("0");
    case VehicleStatus::Coming: return QStringLiteral("1");
    case VehicleStatus::Waiting: return QStringLiteral("2");
    }
    // Reached only for a value outside the enum, which then reads as on the way.
    return QStringLiteral("1");
}

namespace VehicleSimulator {

namespace {

// Fills state from the time since the start of a direction's run.
void placeOnRun(const City& city, const Line& line, const Direction& d, double t, VehicleState& state) {
    state.progressSeconds = t;
    const auto stopAt = [&](int k) -> const Stop& { return city.stops[d.stops[k]]; };
    // A run is the layover at the first stop, then for each segment the drive followed by the
    // dwell at the segment's end stop.
    if (t < line.layoverSeconds) {
        state.status = VehicleStatus::Waiting;
        state.stationIndex = 0;
        state.lat = stopAt(0).lat;
        state.lng = stopAt(0).lng;
        return;
    }
    t -= line.layoverSeconds;
    for (int k = 0; k < d.segmentMetres.size(); ++k) {
        const double drive = d.segmentMetres[k] / line.speedMps;
        if (t < drive) {
            const double f = drive > 0 ? t / drive : 1.0;
            state.status = VehicleStatus::Coming;
            state.stationIndex = k + 1;
            state.lat = stopAt(k).lat + (stopAt(k + 1).lat - stopAt(k).lat) * f;
            state.lng = stopAt(k).lng + (stopAt(k + 1).lng - stopAt(k).lng) * f;
            return;
        }
        t -= drive;
        // At the last stop the vehicle stays AtStop for any remaining time, so a time clamped to
        // the end of the run still lands there.
        if (t < line.dwellSeconds || k + 1 == d.segmentMetres.size()) {
            state.status = VehicleStatus::AtStop;
            state.stationIndex = k + 1;
            state.lat = stopAt(k + 1).lat;
            state.lng = stopAt(k + 1).lng;
            if (t < line.dwellSeconds) return;
        }
        t -= line.dwellSeconds;
    }
}

}  // namespace

double runSeconds(const Line& line, const Direction& direction) {
    double s = line.layoverSeconds;
    for (double m : direction.segmentMetres) s += m / line.speedMps + line.dwellSeconds;
    return s;
}

double cycleSeconds(const Line& line) {
    double s = 0;
    for (const Direction& d : line.directions) s += runSeconds(line, d);
    return s;
}

VehicleState stateOf(const City& city, const Line& line, int vehicle, qint64 msecs) {
    VehicleState state;
    state.vehicle = vehicle;
    state.busNumber = line.fleet.plate(vehicle);
    const double cycle = cycleSeconds(line);
    const double now = static_cast<double>(msecs) / 1000.0;
    const int count = std::max(1, line.fleet.count);
    // Vehicles are spread by cycle / count: with a 3600 s cycle and four vehicles, vehicle 1 is
    // 900 s ahead of vehicle 0. fmod keeps the sign of now, hence the correction for times before
    // the epoch.
    double t = cycle > 0 ? std::fmod(now + cycle * vehicle / count, cycle) : 0;
    if (t < 0) t += cycle;
    // Crowding changes every 300 s window: vehicle 2 in slot 10 gives (14 + 10) % 3 + 1 = 1.
    const qint64 slot = static_cast<qint64>(std::floor(now / 300.0));
    state.crowdedStatus = QString::number((vehicle * 7 + slot) % 3 + 1);
    for (int i = 0; i < line.directions.size(); ++i) {
        const double run = runSeconds(line, line.directions[i]);
        // The last direction takes any remainder, and min() clamps it to that run so
        // floating-point rounding cannot run past its end.
        if (t < run || i + 1 == line.directions.size()) {
            state.direction = i;
            placeOnRun(city, line, line.directions[i], std::min(t, run), state);
            return state;
        }
        t -= run;
    }
    return state;
}

QList<VehicleState> vehiclesOn(const City& city, const Line& line, int direction, qint64 msecs) {
    QList<VehicleState> out;
    for (int v = 0; v < line.fleet.count; ++v) {
        VehicleState s = stateOf(city, line, v, msecs);
        if (s.direction == direction) out.append(s);
    }
    // Descending progress puts the vehicle furthest along first.
    std::sort(out.begin(), out.end(),
              [](const VehicleState& a, const VehicleState& b) { return a.progressSeconds > b.progressSeconds; });
    return out;
}

QString normalizedNumber(const QString& number) {
    QString out;
    for (const QChar c : number)
        if (!c.isSpace() && c != QLatin1Char('-') && c != QChar(0x00B7)) out.append(c.toUpper());
    return out;
}

std::optional<Found> findVehicle(const City& city, const QString& number, qint64 msecs) {
    const QString wanted = normalizedNumber(number);
    if (wanted.isEmpty()) return std::nullopt;
    // The first match in line order, then fleet order, wins; the fleet number is compared without
    // normalizing.
    for (const Line& line : city.lines)
        for (int v = 0; v < line.fleet.count; ++v)
            if (normalizedNumber(line.fleet.plate(v)) == wanted || line.fleet.fleetNumber(v) == wanted)
                return Found{&line, stateOf(city, line, v, msecs)};
    return std::nullopt;
}

}  // namespace VehicleSimulator

}  // namespace sim
