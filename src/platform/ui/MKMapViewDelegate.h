#pragma once
// The delegate role of the map view. A screen that is a QObject is held weakly.
#include "platform/CoreLocationTypes.h"

#include <memory>
#include <optional>

class MKAnnotation;
class MKAnnotationView;
class MKMapView;
class MKOverlay;
class MKOverlayRenderer;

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
    // The view of an annotation, asked when it is added (null: the map's default mark).
    // The map view takes the view.
    virtual MKAnnotationView* viewForAnnotation(MKMapView* mapView, const std::shared_ptr<MKAnnotation>& annotation) {
        return nullptr;
    }
    // How an overlay is drawn, asked when it is added (null: the map's default line).
    virtual std::shared_ptr<MKOverlayRenderer> rendererForOverlay(MKMapView* mapView,
                                                                 const std::shared_ptr<MKOverlay>& overlay) {
        return nullptr;
    }
    // A marker was selected (its callout opens) or deselected (its callout closes).
    virtual void didSelectAnnotationView(MKMapView* mapView, MKAnnotationView* view) {}
    virtual void didDeselectAnnotationView(MKMapView* mapView, MKAnnotationView* view) {}
    // The right-hand button of a marker's callout was tapped.
    virtual void calloutAccessoryControlTapped(MKMapView* mapView, MKAnnotationView* view) {}
    // A long press on the map, at that coordinate (a press on a marker does not count).
    virtual void didLongPressAtCoordinate(MKMapView* mapView, const CLLocationCoordinate2D& coordinate) {}
    // The centre, zoom or turn changed (after a gesture or a call).
    virtual void regionDidChange(MKMapView* mapView) {}
};
