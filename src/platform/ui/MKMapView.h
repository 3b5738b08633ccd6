#pragma once

#include "platform/CoreLocationTypes.h"
#include "platform/LocationManager.h"
#include "platform/ui/MapViewport.h"
#include "platform/ui/MKMapViewDelegate.h"

#include <QBrush>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPolygonF>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MKAnnotation;
class MKAnnotationView;
class MKCalloutView;
class MKOverlay;
class MKOverlayRenderer;
class MapGestures;
class MapPainter;

// The map view: a Web Mercator viewport (zoom level, centre, turn) over a neutral background
// (there are no tiles: a light graticule and a note of its spacing), with annotations drawn by
// the views the delegate chooses, polyline overlays drawn by the renderers the delegate
// chooses, the user's position with its heading, a traffic flag, a callout over the selected
// marker, and gestures: drag to pan, wheel, double click and pinch to zoom, two fingers to
// turn, tap to select, long press to a coordinate. Drawing skips what lies outside the view
// and keeps each polyline projected for the current zoom level.
//
// The program has one map view: screens re-parent it into their own view and take over its
// delegate when they appear. While it shows the user location and has a delegate, it runs a
// LocationManager and reports each new position (converted to map coordinates by the
// location transform) and heading to the delegate on a later turn. Annotation views and
// renderers are asked of the delegate when their annotation or overlay is added; the map
// view owns the views. Main thread only.
class MKMapView : public QWidget, private LocationManagerDelegate {
    Q_OBJECT
public:
    static constexpr double kLongPressSeconds = 0.5;
    static constexpr int kDragThreshold = 6;       // pixels before a press becomes a drag
    static constexpr int kReusePoolLimit = 64;     // idle views kept per reuse identifier

    explicit MKMapView(const QRect& frame = {}, QWidget* parent = nullptr);
    ~MKMapView() override;

    // The map service key (one for the process).
    static void setApiKey(const QString& key);
    [[nodiscard]] static QString apiKey();
    // Device coordinates -> map coordinates for the user location (identity until set).
    using LocationTransform = std::function<CLLocationCoordinate2D(const CLLocationCoordinate2D&)>;
    static void setLocationTransform(LocationTransform transform);

    void setFrame(const QRect& frame) { setGeometry(frame); }
    [[nodiscard]] QRect frame() const { return geometry(); }

    // --- viewport (animations are shown at once)
    void setZoomLevel(double level, bool animated = false);   // clamped to [3, 20]
    [[nodiscard]] double zoomLevel() const { return m_viewport.zoom; }
    void setCenterCoordinate(const CLLocationCoordinate2D& center, bool animated = false);
    [[nodiscard]] CLLocationCoordinate2D centerCoordinate() const { return m_center; }
    // The map's turn, degrees clockwise.
    void setRotationDegree(double degrees, bool animated = false);
    [[nodiscard]] double rotationDegree() const { return m_viewport.rotation; }
    // Centre and zoom so that every valid coordinate shows, padding pixels from the edges,
    // zoomed in no further than maxZoom.
    void showCoordinates(const QList<CLLocationCoordinate2D>& coordinates, double padding = 40, double maxZoom = 17,
                         bool animated = false);
    [[nodiscard]] MapViewport viewport() const;

    // View point <-> coordinate (view points in pixels from the map view's top-left corner).
    [[nodiscard]] std::optional<QPointF> convertCoordinate(const CLLocationCoordinate2D& coordinate) const;
    [[nodiscard]] CLLocationCoordinate2D convertPoint(const QPointF& point) const;

    bool showsUserLocation = false;   // the location feed follows it from the next setDelegate
    void setShowsUserLocation(bool shows);
    bool showsCompass = true;
    bool showsScale = true;
    QPointF logoCenter;
    [[nodiscard]] const MKUserLocation& userLocation() const { return m_userLocation; }
    // The mark of the user's position (reuse identifier "userLocationStyleReuseIndetifier",
    // picture "userPosition"); screens turn it with the heading.
    [[nodiscard]] MKAnnotationView* userLocationView() const { return m_userLocationView; }

    // The traffic layer. While it is on its legend ("畅通", "缓行", "拥堵", each with its colour)
    // shows in the map's top-left corner, as wide as its texts need; the compass moves below it.
    void setShowTraffic(bool shows);
    [[nodiscard]] bool showTraffic() const { return m_showTraffic; }
    [[nodiscard]] QWidget* trafficLegend() const { return m_trafficLegend; }   // null until first shown

    // A QObject delegate is held weakly.
    void setDelegate(MKMapViewDelegate* delegate);
    [[nodiscard]] MKMapViewDelegate* delegate() const;

    // --- annotations
    void addAnnotation(std::shared_ptr<MKAnnotation> annotation);
    void addAnnotations(const QList<std::shared_ptr<MKAnnotation>>& annotations);
    void removeAnnotation(const std::shared_ptr<MKAnnotation>& annotation);
    void removeAnnotations(const QList<std::shared_ptr<MKAnnotation>>& annotations);
    [[nodiscard]] const QList<std::shared_ptr<MKAnnotation>>& annotations() const { return m_annotations; }
    // The view that draws an annotation on this map, or null when it is not on it.
    [[nodiscard]] MKAnnotationView* viewForAnnotation(const std::shared_ptr<MKAnnotation>& annotation) const;
    // An idle view of a removed annotation with that reuse identifier (the caller sets its
    // annotation), or null.
    [[nodiscard]] MKAnnotationView* dequeueReusableAnnotationViewWithIdentifier(const QString& identifier);
    // Selection: one marker at a time; its callout opens when its view can show one and the
    // annotation has a title. The delegate hears both. Selecting the selected marker again
    // brings its callout up to date with its title and subtitle.
    void selectAnnotation(const std::shared_ptr<MKAnnotation>& annotation, bool animated = false);
    void deselectAnnotation(const std::shared_ptr<MKAnnotation>& annotation, bool animated = false);
    [[nodiscard]] QList<std::shared_ptr<MKAnnotation>> selectedAnnotations() const;
    // The open callout, or null.
    [[nodiscard]] MKCalloutView* calloutView() const;

    // --- overlays
    void addOverlay(std::shared_ptr<MKOverlay> overlay);
    void addOverlays(const QList<std::shared_ptr<MKOverlay>>& overlays);
    void removeOverlay(const std::shared_ptr<MKOverlay>& overlay);
    void removeOverlays(const QList<std::shared_ptr<MKOverlay>>& overlays);
    [[nodiscard]] const QList<std::shared_ptr<MKOverlay>>& overlays() const { return m_overlays; }
    // The renderer that draws an overlay on this map, or null when it is not on it.
    [[nodiscard]] std::shared_ptr<MKOverlayRenderer> rendererForOverlay(const std::shared_ptr<MKOverlay>& overlay) const;

    // Draws anew: annotation views and overlay renderers are asked of the delegate again,
    // projections are made again.
    void reloadMap();
    // The map as it shows now (markers, lines, callout), at the view's size; null when empty.
    [[nodiscard]] QImage takeSnapshot() const;
    bool saveSnapshot(const QString& pngPath) const;

    // --- the user's gestures (the widget's events call them; tests may too)
    void tapAtPoint(const QPointF& point);
    void longPressAtPoint(const QPointF& point);
    void panBy(const QPointF& delta);
    void zoomAtPoint(const QPointF& anchor, double levels);
    void rotateAtPoint(const QPointF& anchor, double degrees);
    // The annotation whose marker lies under the view point (the top one), or null.
    [[nodiscard]] std::shared_ptr<MKAnnotation> annotationAtPoint(const QPointF& point) const;

    // What the last paint drew (after culling), and how often polylines were projected.
    struct PaintStats {
        int annotations = 0;
        int overlays = 0;
        int projections = 0;   // total since the map view was made
        int tiles = 0;         // raster tiles drawn at their own zoom
    };
    [[nodiscard]] const PaintStats& paintStats() const { return m_stats; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct OverlayState {
        std::shared_ptr<MKOverlayRenderer> renderer;
        double zoom = -1;            // the zoom the projection below is for
        QPolygonF pixels;            // world pixels at that zoom, less origin, simplified
        QPointF origin;
        QRectF pixelBounds;          // world pixels at that zoom
        // The line's points simplified for each whole zoom level it was drawn at (a drawing
        // at that level or below strays less than half a pixel from the line).
        QHash<int, QList<MKMapPoint>> simplified;
        // The stroke's texture laid over its colour, for one stroke instead of two.
        QBrush strokeBrush;
        qint64 strokeBrushKey = 0;   // the texture's cache key it was made from
        QRgb strokeBrushColor = 0;
    };

    void locationManagerDidUpdateLocation(double latitude, double longitude) override;
    void locationManagerDidUpdateHeading(const CLHeading& heading) override;
    void updateLocationFeed();

    MKAnnotationView* makeView(const std::shared_ptr<MKAnnotation>& annotation);
    void retireView(MKAnnotationView* view);
    void detach(const std::shared_ptr<MKAnnotation>& annotation);
    std::shared_ptr<MKOverlayRenderer> makeRenderer(const std::shared_ptr<MKOverlay>& overlay);
    void project(const MKOverlay* overlay, OverlayState& state);
    [[nodiscard]] QRectF markerRect(const MKAnnotationView* view, const QPointF& point) const;
    void viewportChanged(bool byUser);
    void placeCallout();

    friend class MapPainter;   // draws from the state below

    MapViewport m_viewport;
    CLLocationCoordinate2D m_center;
    MKMapViewDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateGuard;
    bool m_delegateIsQObject = false;
    MKUserLocation m_userLocation;
    LocationManager* m_locationManager = nullptr;
    MKAnnotationView* m_userLocationView = nullptr;
    bool m_showTraffic = false;
    QWidget* m_trafficLegend = nullptr;

    QList<std::shared_ptr<MKAnnotation>> m_annotations;
    QHash<const MKAnnotation*, MKAnnotationView*> m_views;
    QHash<QString, QList<MKAnnotationView*>> m_reusePool;
    std::shared_ptr<MKAnnotation> m_selected;
    MKCalloutView* m_callout = nullptr;
    const MKAnnotation* m_calloutFor = nullptr;   // whose texts the callout shows (compared only)

    QList<std::shared_ptr<MKOverlay>> m_overlays;
    QHash<const MKOverlay*, OverlayState> m_overlayStates;
    PaintStats m_stats;

    std::unique_ptr<MapPainter> m_painter;
    std::unique_ptr<MapGestures> m_gestures;
};
