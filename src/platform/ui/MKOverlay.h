#pragma once
// A shape drawn over the map (a line's course, a walk); subclasses carry the points.

class MKOverlay {
public:
    virtual ~MKOverlay() = default;
};
