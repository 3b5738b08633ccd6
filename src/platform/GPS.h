#pragma once
// A position in degrees.
struct GPS {
    double wgLat = 0.0;
    double wgLon = 0.0;
};
