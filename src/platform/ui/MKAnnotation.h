#pragma once
// A point of interest placed on the map (stop, bus, place); subclasses carry what their
// views need. Map coordinates. Shared between the screen and the map view.
#include "platform/CoreLocationTypes.h"

#include <QString>

class MKAnnotation {
public:
    virtual ~MKAnnotation() = default;
    CLLocationCoordinate2D coordinate;
    QString title;
    QString subtitle;
};

// The plain marker with a coordinate, a title and a subtitle.
class MKPointAnnotation : public MKAnnotation {};
