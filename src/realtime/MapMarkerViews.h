#pragma once
// The pictures the map screen draws with: a marker view for each CustomAnnotation (by its
// annType, reusing views by identifier) and a renderer for each polyline (by its title).
// Stateless; main thread only.
#include "realtime/CustomAnnotation.h"

#include <QString>

#include <memory>

class MKAnnotation;
class MKAnnotationView;
class MKMapView;
class MKOverlay;
class MKOverlayRenderer;

namespace MapMarkerViews {

inline constexpr char kStationPolyline[] = "station_polyline";     // a line's course; a plan's first line
inline constexpr char kStationPolyline2[] = "station_polyline2";   // a plan's second line
inline constexpr char kWalkPolyline[] = "walk_polyline";
inline constexpr int kMaxNumberedMarks = 10;                        // "icon_mark1" ... "icon_mark10"

// The picture of a marker: stops "normal_station", the waiting stop "busstation_waiting", a
// line's first and last stop and a plan's start and end "start_station" / "end_station",
// buses "bus" and at a stop "bus_arrived", numbered places "icon_mark%@", other places and
// dropped markers "icon_mark_single".
[[nodiscard]] QString imageNameFor(const CustomAnnotation& annotation);
[[nodiscard]] QString reuseIdentifierFor(const CustomAnnotation& annotation);
// A view for a CustomAnnotation (null for other annotations: the map's default mark).
[[nodiscard]] MKAnnotationView* viewFor(MKMapView* mapView, const std::shared_ptr<MKAnnotation>& annotation);
// The renderer of a polyline: the lines green and orange, with the textures
// "route_textture_green" / "route_textture_orange" when they load; walks dashed.
[[nodiscard]] std::shared_ptr<MKOverlayRenderer> rendererFor(const std::shared_ptr<MKOverlay>& overlay);

}  // namespace MapMarkerViews
