#pragma once
// The delegate role of the map view. A screen that is a QObject is held weakly.
#include "platform/CoreLocationTypes.h"

#include <memory>
#include <optional>

class MKAnnotation;
class MKAnnotationView;
class MKMapView;

// The user's position as the map shows it: map coordinates (the map's offset system) and
// the compass heading, each absent until known.
struct MKUserLocation {
    bool updating = false;
    std::optional<CLLocationCoordinate2D> location;
    std::optional<CLHeading> heading;
};

class MKMapViewDelegate {
public:
    virtual ~MKMapViewDelegate() = default;
    // A new position (updatingLocation true) or a new heading (false).
    virtual void didUpdateUserLocation(MKMapView* mapView, const MKUserLocation& userLocation, bool updatingLocation) {}
    // The view of an annotation, for the drawing of annotations (null: the map's default mark).
    virtual MKAnnotationView* viewForAnnotation(MKMapView* mapView, const std::shared_ptr<MKAnnotation>& annotation) {
        return nullptr;
    }
};
