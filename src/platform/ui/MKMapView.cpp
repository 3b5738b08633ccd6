#include "platform/ui/MKMapView.h"

#include "platform/ui/MKAnnotation.h"
#include "platform/ui/MKOverlay.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
QString& key() {
    static QString k;
    return k;
}
MKMapView::LocationTransform& transform() {
    static MKMapView::LocationTransform t;
    return t;
}
}  // namespace

MKMapView::MKMapView(const QRect& frame, QWidget* parent) : QWidget(parent) {
    if (frame.isValid()) setGeometry(frame);
}

MKMapView::~MKMapView() = default;

void MKMapView::setApiKey(const QString& k) { key() = k; }
QString MKMapView::apiKey() { return key(); }
void MKMapView::setLocationTransform(LocationTransform t) { transform() = std::move(t); }

void MKMapView::setZoomLevel(double level, bool) {
    if (!std::isfinite(level)) return;
    m_zoomLevel = std::clamp(level, 3.0, 20.0);
    update();
}

void MKMapView::setCenterCoordinate(const CLLocationCoordinate2D& center, bool) {
    if (!CLLocationCoordinate2DIsValid(center)) return;
    m_center = center;
    update();
}

void MKMapView::setRotationDegree(double degrees, bool) {
    if (!std::isfinite(degrees)) return;
    m_rotationDegree = std::fmod(degrees, 360.0);
    update();
}

void MKMapView::setShowsUserLocation(bool shows) {
    showsUserLocation = shows;
    updateLocationFeed();
}

void MKMapView::setDelegate(MKMapViewDelegate* delegate) {
    m_delegate = delegate;
    m_delegateGuard = dynamic_cast<QObject*>(delegate);
    m_delegateIsQObject = m_delegateGuard != nullptr;
    updateLocationFeed();
}

MKMapViewDelegate* MKMapView::delegate() const {
    if (m_delegateIsQObject && !m_delegateGuard) return nullptr;
    return m_delegate;
}

void MKMapView::updateLocationFeed() {
    const bool wanted = showsUserLocation && delegate() && LocationManager::locationServicesEnabled() &&
                        LocationManager::authorizationStatus() != LocationManager::Denied &&
                        LocationManager::authorizationStatus() != LocationManager::Restricted;
    if (!wanted) {
        if (m_locationManager) {
            m_locationManager->stopUpdatingLocation();
            m_locationManager->stopUpdatingHeading();
        }
        m_userLocation.updating = false;
        return;
    }
    if (!m_locationManager) {
        m_locationManager = new LocationManager(this);
        m_locationManager->setDelegate(this, this);
    }
    if (!m_locationManager->isUpdating()) m_locationManager->startUpdatingLocation();
    if (!m_locationManager->isUpdatingHeading()) m_locationManager->startUpdatingHeading();
    m_userLocation.updating = true;
}

void MKMapView::locationManagerDidUpdateLocation(double latitude, double longitude) {
    CLLocationCoordinate2D c{latitude, longitude};
    if (transform()) c = transform()(c);
    if (!CLLocationCoordinate2DIsValid(c)) return;
    m_userLocation.location = c;
    if (MKMapViewDelegate* d = delegate()) d->didUpdateUserLocation(this, m_userLocation, true);
}

void MKMapView::locationManagerDidUpdateHeading(const CLHeading& heading) {
    m_userLocation.heading = heading;
    if (MKMapViewDelegate* d = delegate()) d->didUpdateUserLocation(this, m_userLocation, false);
}

void MKMapView::addAnnotation(std::shared_ptr<MKAnnotation> annotation) {
    if (annotation && !m_annotations.contains(annotation)) m_annotations.append(std::move(annotation));
    update();
}

void MKMapView::addAnnotations(const QList<std::shared_ptr<MKAnnotation>>& annotations) {
    for (const auto& a : annotations) addAnnotation(a);
}

void MKMapView::removeAnnotation(const std::shared_ptr<MKAnnotation>& annotation) {
    m_annotations.removeAll(annotation);
    update();
}

void MKMapView::removeAnnotations(const QList<std::shared_ptr<MKAnnotation>>& annotations) {
    const auto copy = annotations;   // may be annotations() itself
    for (const auto& a : copy) m_annotations.removeAll(a);
    update();
}

void MKMapView::addOverlay(std::shared_ptr<MKOverlay> overlay) {
    if (overlay && !m_overlays.contains(overlay)) m_overlays.append(std::move(overlay));
    update();
}

void MKMapView::removeOverlay(const std::shared_ptr<MKOverlay>& overlay) {
    m_overlays.removeAll(overlay);
    update();
}

void MKMapView::removeOverlays(const QList<std::shared_ptr<MKOverlay>>& overlays) {
    const auto copy = overlays;
    for (const auto& o : copy) m_overlays.removeAll(o);
    update();
}

void MKMapView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xEE, 0xEB, 0xE3));
}
