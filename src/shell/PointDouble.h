#pragma once

// One point of a line's fitted shape: x the longitude, y the latitude (map coordinates).
struct PointDouble {
    double x = 0.0;
    double y = 0.0;

    friend bool operator==(const PointDouble&, const PointDouble&) = default;
};
