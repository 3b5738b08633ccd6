#pragma once
// The stops of a line direction as numbers: each stop's position (map coordinates; absent
// when its texts do not read as numbers) and the distance along the line from the first stop
// to it (straight lines from stop to stop, stops without a position skipped). Built once when
// a direction's stops load, so a refresh reads no coordinate text. Plain value.
#include "protocol/RTimeBusObj.h"

#include <QList>
#include <QStringList>

#include <optional>
#include <utility>

class LineGeometry {
public:
    LineGeometry() = default;
    // lats and lngs: the stops' positions as texts, parallel to the stop list.
    LineGeometry(const QStringList& lats, const QStringList& lngs);

    [[nodiscard]] qsizetype size() const { return m_stops.size(); }
    // {latitude, longitude} of the stop at index, or nullopt.
    [[nodiscard]] std::optional<std::pair<double, double>> stop(qsizetype index) const;
    // Metres along the line from the vehicle to the stop at stationIndex; 0 when positions are
    // missing or the vehicle is past it.
    [[nodiscard]] double along(const RTimeBusObj& bus, qint64 stationIndex) const;

private:
    QList<std::optional<std::pair<double, double>>> m_stops;
    QList<double> m_fromStart;
};
