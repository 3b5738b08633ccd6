#pragma once

#include "platform/CoreLocationTypes.h"
#include "platform/LocationManager.h"
#include "platform/ui/MKMapViewDelegate.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class MKAnnotation;
class MKOverlay;

// The map view. It keeps the view settings the application sets (zoom level, centre,
// rotation, user location, compass, scale bar, logo position), the annotations and overlays
// put on it, and a weak delegate; it paints a plain background (the drawing of tiles,
// annotations and overlays comes with the map screens).
//
// The program has one map view: screens re-parent it into their own view and take over its
// delegate when they appear. While it shows the user location and has a delegate, it runs a
// LocationManager and reports each new position (converted to map coordinates by the
// location transform) and heading to the delegate on a later turn. Main thread only.
class MKMapView : public QWidget, private LocationManagerDelegate {
public:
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

    void setZoomLevel(double level, bool animated = false);
    [[nodiscard]] double zoomLevel() const { return m_zoomLevel; }
    void setCenterCoordinate(const CLLocationCoordinate2D& center, bool animated = false);
    [[nodiscard]] CLLocationCoordinate2D centerCoordinate() const { return m_center; }
    // The map's turn, degrees clockwise.
    void setRotationDegree(double degrees, bool animated = false);
    [[nodiscard]] double rotationDegree() const { return m_rotationDegree; }

    bool showsUserLocation = false;   // the location feed follows it from the next setDelegate
    void setShowsUserLocation(bool shows);
    bool showsCompass = true;
    bool showsScale = true;
    QPointF logoCenter;
    [[nodiscard]] const MKUserLocation& userLocation() const { return m_userLocation; }

    // A QObject delegate is held weakly.
    void setDelegate(MKMapViewDelegate* delegate);
    [[nodiscard]] MKMapViewDelegate* delegate() const;

    void addAnnotation(std::shared_ptr<MKAnnotation> annotation);
    void addAnnotations(const QList<std::shared_ptr<MKAnnotation>>& annotations);
    void removeAnnotation(const std::shared_ptr<MKAnnotation>& annotation);
    void removeAnnotations(const QList<std::shared_ptr<MKAnnotation>>& annotations);
    [[nodiscard]] const QList<std::shared_ptr<MKAnnotation>>& annotations() const { return m_annotations; }

    void addOverlay(std::shared_ptr<MKOverlay> overlay);
    void removeOverlay(const std::shared_ptr<MKOverlay>& overlay);
    void removeOverlays(const QList<std::shared_ptr<MKOverlay>>& overlays);
    [[nodiscard]] const QList<std::shared_ptr<MKOverlay>>& overlays() const { return m_overlays; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void locationManagerDidUpdateLocation(double latitude, double longitude) override;
    void locationManagerDidUpdateHeading(const CLHeading& heading) override;
    void updateLocationFeed();

    double m_zoomLevel = 3;
    CLLocationCoordinate2D m_center;
    double m_rotationDegree = 0;
    MKMapViewDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateGuard;
    bool m_delegateIsQObject = false;
    MKUserLocation m_userLocation;
    LocationManager* m_locationManager = nullptr;
    QList<std::shared_ptr<MKAnnotation>> m_annotations;
    QList<std::shared_ptr<MKOverlay>> m_overlays;
};
