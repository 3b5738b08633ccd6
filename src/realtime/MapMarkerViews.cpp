/*
 * Turns each CustomAnnotation into a marker view and each polyline overlay into a renderer.
 * viewFor asks reuseIdentifierFor for the pool to dequeue from and imageNameFor for the picture,
 * then uses isPin on that picture name to decide whether the image is lifted so its bottom sits on
 * the coordinate. rendererFor picks width, colour, dash and texture only from the polyline's
 * title, so titles must match the header's constants exactly.
 */
#include "realtime/MapMarkerViews.h"

#include "platform/Log.h"
#include "platform/ui/MKAnnotationView.h"
#include "platform/ui/MKMapView.h"
#include "platform/ui/MKOverlayRenderer.h"
#include "platform/ui/MKPolyline.h"
#include "platform/ui/Palette.h"
#include "shell/BusArrival.h"

namespace MapMarkerViews {

namespace {
// Pin-shaped pictures: the numbered and single place marks and the start and end station pictures;
// viewFor lifts these by half their height so the pin's tip marks the point.
bool isPin(const QString& image) {
    return image.startsWith(QLatin1String("icon_mark")) || image == QLatin1String("start_station") ||
           image == QLatin1String("end_station");
}
}  // namespace

QString imageNameFor(const CustomAnnotation& a) {
    switch (a.annType) {
    case CustomAnnotation::kBus:
        // Only an object text equal to BusArrival::kComing gives "bus"; every other status, an
        // empty object included, gives "bus_arrived".
        return a.object.toString() == QLatin1String(BusArrival::kComing) ? QStringLiteral("bus")
                                                                         : QStringLiteral("bus_arrived");
    case CustomAnnotation::kStation: {
        const QString end = a.object.toString();
        // "start" and "end" are tested before selection, so a selected first or last stop keeps
        // its end picture.
        if (end == QLatin1String("start")) return QStringLiteral("start_station");
        if (end == QLatin1String("end")) return QStringLiteral("end_station");
        return a.selected ? QStringLiteral("busstation_waiting") : QStringLiteral("normal_station");
    }
    case CustomAnnotation::kStartPoint: return QStringLiteral("start_station");
    case CustomAnnotation::kEndPoint: return QStringLiteral("end_station");
    case CustomAnnotation::kBoarding:
    case CustomAnnotation::kAlighting:
    case CustomAnnotation::kChange: return QStringLiteral("busstation_waiting");
    case CustomAnnotation::kPlace:
        // Tags 1 to kMaxNumberedMarks get their own number: tag 3 gives "icon_mark3", while tag 0
        // or 11 falls back to "icon_mark_single".
        if (a.tag >= 1 && a.tag <= kMaxNumberedMarks) return QStringLiteral("icon_mark%1").arg(a.tag);
        return QStringLiteral("icon_mark_single");
    default: return QStringLiteral("icon_mark_single");
    }
}

// Every type not named here (stops, start and end points, boarding, alighting and change stops)
// shares the station pool, so views are reused across those types.
QString reuseIdentifierFor(const CustomAnnotation& a) {
    switch (a.annType) {
    case CustomAnnotation::kBus: return QStringLiteral("busIndetifier");
    case CustomAnnotation::kPlace: return QStringLiteral("poiIndetifier");
    case CustomAnnotation::kLongPress:
    case CustomAnnotation::kSinglePlace:
    case CustomAnnotation::kNone: return QStringLiteral("touchIndetifier");
    default: return QStringLiteral("stationIndetifier");
    }
}

MKAnnotationView* viewFor(MKMapView* mapView, const std::shared_ptr<MKAnnotation>& annotation) {
    const auto custom = std::dynamic_pointer_cast<CustomAnnotation>(annotation);
    if (!custom) return nullptr;
    const QString identifier = reuseIdentifierFor(*custom);
    // A null mapView only skips reuse; a new view is made instead.
    MKAnnotationView* view = mapView ? mapView->dequeueReusableAnnotationViewWithIdentifier(identifier) : nullptr;
    if (!view) view = new MKAnnotationView(annotation, identifier);
    // A dequeued view still holds its previous annotation, so the annotation is set on every path.
    view->setAnnotation(annotation);
    const QString image = imageNameFor(*custom);
    // The image is set before the offset because markerSize reads the height of the new image.
    view->setImageNamed(image);
    // The offset is set on both branches so a reused view that was a pin does not keep its lift.
    view->centerOffset = isPin(image) ? QPointF(0, -view->markerSize().height() / 2.0) : QPointF();
    view->canShowCallout = true;
    // Bus callouts get no right accessory; only long-press markers animate their drop.
    view->hasRightCalloutAccessory = custom->annType != CustomAnnotation::kBus;
    view->animatesDrop = custom->annType == CustomAnnotation::kLongPress;
    view->draggable = false;
    return view;
}

// Overlays that are not polylines get a null renderer.
std::shared_ptr<MKOverlayRenderer> rendererFor(const std::shared_ptr<MKOverlay>& overlay) {
    const auto line = std::dynamic_pointer_cast<MKPolyline>(overlay);
    if (!line) return nullptr;
    auto renderer = std::make_shared<MKPolylineRenderer>();
    if (line->title == QLatin1String(kWalkPolyline)) {
        renderer->lineWidth = 4;
        renderer->strokeColor = QColor(0x4A, 0x90, 0xE2);
        renderer->lineDash = true;
        return renderer;
    }
    // Any title other than kStationPolyline2, kStationPolyline and unknown titles included, is
    // drawn as the first, green line.
    const bool second = line->title == QLatin1String(kStationPolyline2);
    renderer->lineWidth = 6;
    renderer->strokeColor = second ? ui::palette::placeEnd : ui::palette::placeStart;
    // A texture that fails to load is only logged; the renderer keeps its plain stroke colour.
    if (!renderer->loadStrokeTextureImage(second ? QStringLiteral("route_textture_orange")
                                                 : QStringLiteral("route_textture_green")))
        Log::line(QStringLiteral("loading texture image fail."));
    return renderer;
}

}  // namespace MapMarkerViews
