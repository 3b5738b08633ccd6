#pragma once
// Plain location values shared by the location service, the map view and the coordinate
// conversion. Latitude and longitude in decimal degrees.

struct CLLocationCoordinate2D {
    double latitude = 0.0;
    double longitude = 0.0;
};

// Whether a coordinate is finite and within +-90 / +-180.
[[nodiscard]] bool CLLocationCoordinate2DIsValid(const CLLocationCoordinate2D& coordinate);

// A compass reading: degrees clockwise from north, below zero when unknown.
struct CLHeading {
    double trueHeading = -1.0;
    double magneticHeading = -1.0;
};
