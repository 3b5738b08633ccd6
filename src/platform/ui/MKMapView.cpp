#include "platform/ui/MKMapView.h"

#include "platform/Timer.h"
#include "platform/ui/MKAnnotation.h"
#include "platform/ui/MKAnnotationView.h"
#include "platform/ui/MKCalloutView.h"
#include "platform/ui/MKOverlay.h"
#include "platform/ui/MKOverlayRenderer.h"
#include "platform/ui/MKPolyline.h"
#include "platform/ui/MapTileLayer.h"
#include "platform/ui/PolylineSimplify.h"
#include "platform/ui/UIImage.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTouchEvent>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {
QString& key() {
    static QString k;
    return k;
}
MKMapView::LocationTransform& transform() {
    static MKMapView::LocationTransform t;
    return t;
}

const QColor kBackground(0xF3, 0xF1, 0xEC);
const QColor kGridLine(0xE2, 0xDE, 0xD5);
const QColor kNoteText(0x8A, 0x86, 0x7E);
constexpr QSizeF kPinSize(22, 30);
constexpr QSizeF kUserMarkSize(18, 18);
constexpr double kMinHitSize = 30;
constexpr double kCullMargin = 64;       // markers reaching into the view from outside still draw
constexpr double kSimplifyPixels = 0.5;  // how far a drawn polyline may stray from its points
constexpr double kGridMinPixels = 90;
const QString kUserReuseId = QStringLiteral("userLocationStyleReuseIndetifier");
const QString kUserPicture = QStringLiteral("userPosition");

// The end `to` of the segment from `from`, moved back along it to where it leaves the rect
// (unchanged when it lies inside or the segment misses the rect).
QPointF clippedEnd(const QPointF& from, const QPointF& to, const QRectF& rect) {
    if (rect.contains(to)) return to;
    double t0 = 0, t1 = 1;
    const double dx = to.x() - from.x(), dy = to.y() - from.y();
    const auto cut = [&t0, &t1](double p, double q) {
        if (p == 0) return q >= 0;
        const double r = q / p;
        if (p < 0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    if (!cut(-dx, from.x() - rect.left()) || !cut(dx, rect.right() - from.x()) || !cut(-dy, from.y() - rect.top()) ||
        !cut(dy, rect.bottom() - from.y()))
        return to;
    return {from.x() + t1 * dx, from.y() + t1 * dy};
}

QString metresText(double metres) {
    if (metres >= 1000) return QStringLiteral("%1 公里").arg(metres / 1000, 0, 'g', 3);
    return QStringLiteral("%1 米").arg(static_cast<int>(metres));
}

// The first "nice" length of at least minimum metres.
double niceMetres(double minimum) {
    static constexpr std::array<double, 3> kMantissas{1, 2, 5};
    for (double decade = 1; decade <= 1e7; decade *= 10)
        for (double m : kMantissas)
            if (m * decade >= minimum) return m * decade;
    return 1e7;
}
}  // namespace

MKMapView::MKMapView(const QRect& frame, QWidget* parent) : QWidget(parent) {
    if (frame.isValid()) setGeometry(frame);
    m_viewport.size = QSizeF(size());
    m_viewport.center = MapGeometry::MKMapPointForCoordinate(m_center.latitude, m_center.longitude);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::WheelFocus);
    m_userLocationView = new MKAnnotationView(nullptr, kUserReuseId, this);
    if (UIImage::exists(kUserPicture)) m_userLocationView->setImageNamed(kUserPicture);
    connect(m_userLocationView, &MKAnnotationView::changed, this, [this] { update(); });
    connect(&MapTileLayer::shared(), &MapTileLayer::tileArrived, this, [this] { update(); });
}

MKMapView::~MKMapView() = default;

void MKMapView::setApiKey(const QString& k) { key() = k; }
QString MKMapView::apiKey() { return key(); }
void MKMapView::setLocationTransform(LocationTransform t) { transform() = std::move(t); }

// ---------------------------------------------------------------- viewport

MapViewport MKMapView::viewport() const {
    MapViewport v = m_viewport;
    v.size = QSizeF(size());
    return v;
}

void MKMapView::setZoomLevel(double level, bool) {
    if (!std::isfinite(level)) return;
    m_viewport.zoom = MapViewport::clampZoom(level);
    viewportChanged(false);
}

void MKMapView::setCenterCoordinate(const CLLocationCoordinate2D& center, bool) {
    if (!CLLocationCoordinate2DIsValid(center)) return;
    m_center = center;
    m_viewport.center = MapGeometry::MKMapPointForCoordinate(center.latitude, center.longitude);
    viewportChanged(false);
}

void MKMapView::setRotationDegree(double degrees, bool) {
    if (!std::isfinite(degrees)) return;
    m_viewport.rotation = std::fmod(degrees, 360.0);
    viewportChanged(false);
}

void MKMapView::showCoordinates(const QList<CLLocationCoordinate2D>& coordinates, double padding, double maxZoom, bool) {
    bool any = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const CLLocationCoordinate2D& c : coordinates) {
        if (!CLLocationCoordinate2DIsValid(c)) continue;
        const MKMapPoint p = MapGeometry::MKMapPointForCoordinate(c.latitude, c.longitude);
        if (!any) {
            minX = maxX = p.x;
            minY = maxY = p.y;
            any = true;
        }
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    if (!any) return;
    m_viewport.size = QSizeF(size());
    m_viewport.fitMapRect(QRectF(QPointF(minX, minY), QPointF(maxX, maxY)), padding, maxZoom);
    MapGeometry::coordinateForMapPoint(m_viewport.center, &m_center.latitude, &m_center.longitude);
    viewportChanged(false);
}

std::optional<QPointF> MKMapView::convertCoordinate(const CLLocationCoordinate2D& coordinate) const {
    return viewport().pointForCoordinate(coordinate);
}

CLLocationCoordinate2D MKMapView::convertPoint(const QPointF& point) const { return viewport().coordinateForPoint(point); }

void MKMapView::viewportChanged(bool byUser) {
    placeCallout();
    update();
    if (byUser)
        if (MKMapViewDelegate* d = delegate()) d->regionDidChange(this);
}

// ---------------------------------------------------------------- user location, traffic, delegate

void MKMapView::setShowsUserLocation(bool shows) {
    showsUserLocation = shows;
    updateLocationFeed();
    update();
}

void MKMapView::setShowTraffic(bool shows) {
    m_showTraffic = shows;
    update();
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
    update();
    if (MKMapViewDelegate* d = delegate()) d->didUpdateUserLocation(this, m_userLocation, true);
}

void MKMapView::locationManagerDidUpdateHeading(const CLHeading& heading) {
    m_userLocation.heading = heading;
    if (MKMapViewDelegate* d = delegate()) d->didUpdateUserLocation(this, m_userLocation, false);
}

// ---------------------------------------------------------------- annotations

MKAnnotationView* MKMapView::makeView(const std::shared_ptr<MKAnnotation>& annotation) {
    MKAnnotationView* view = nullptr;
    if (MKMapViewDelegate* d = delegate()) view = d->viewForAnnotation(this, annotation);
    // A view already drawing another annotation here cannot draw this one too.
    if (view && view->annotation() && view->annotation() != annotation &&
        m_views.value(view->annotation().get()) == view)
        view = nullptr;
    if (!view) view = new MKPinAnnotationView(annotation, QString(), this);
    if (view->parentWidget() != this) view->setParent(this);
    view->hide();
    view->setAnnotation(annotation);
    connect(view, &MKAnnotationView::changed, this, qOverload<>(&QWidget::update), Qt::UniqueConnection);
    return view;
}

void MKMapView::retireView(MKAnnotationView* view) {
    if (!view) return;
    view->prepareForReuse();
    QList<MKAnnotationView*>& pool = m_reusePool[view->reuseIdentifier()];
    if (view->reuseIdentifier().isEmpty() || pool.size() >= kReusePoolLimit || pool.contains(view)) {
        if (!pool.contains(view)) view->deleteLater();
        return;
    }
    pool.append(view);
}

MKAnnotationView* MKMapView::dequeueReusableAnnotationViewWithIdentifier(const QString& identifier) {
    auto it = m_reusePool.find(identifier);
    if (it == m_reusePool.end() || it->isEmpty()) return nullptr;
    return it->takeLast();
}

MKAnnotationView* MKMapView::viewForAnnotation(const std::shared_ptr<MKAnnotation>& annotation) const {
    return annotation ? m_views.value(annotation.get()) : nullptr;
}

void MKMapView::addAnnotation(std::shared_ptr<MKAnnotation> annotation) {
    if (!annotation || m_views.contains(annotation.get())) return;
    m_annotations.append(annotation);
    m_views.insert(annotation.get(), nullptr);   // taken before the delegate runs
    MKAnnotationView* view = makeView(annotation);
    if (m_views.contains(annotation.get())) m_views.insert(annotation.get(), view);
    else retireView(view);   // the delegate removed it meanwhile
    update();
}

void MKMapView::addAnnotations(const QList<std::shared_ptr<MKAnnotation>>& annotations) {
    for (const auto& a : annotations) addAnnotation(a);
}

void MKMapView::detach(const std::shared_ptr<MKAnnotation>& annotation) {
    if (m_selected == annotation) deselectAnnotation(annotation);
    retireView(m_views.take(annotation.get()));
}

void MKMapView::removeAnnotation(const std::shared_ptr<MKAnnotation>& annotation) {
    if (!annotation || !m_views.contains(annotation.get())) return;
    m_annotations.removeOne(annotation);
    detach(annotation);
    update();
}

void MKMapView::removeAnnotations(const QList<std::shared_ptr<MKAnnotation>>& annotations) {
    const auto copy = annotations;   // may be annotations() itself
    if (copy.size() == m_annotations.size() && copy == m_annotations) {
        m_annotations.clear();
        for (const auto& a : copy) detach(a);
    } else {
        for (const auto& a : copy) {
            if (!a || !m_views.contains(a.get())) continue;
            m_annotations.removeOne(a);
            detach(a);
        }
    }
    update();
}

void MKMapView::selectAnnotation(const std::shared_ptr<MKAnnotation>& annotation, bool) {
    if (!annotation || !m_views.contains(annotation.get())) return;
    if (m_selected == annotation) {   // selected already: its callout shows its texts as they are now
        placeCallout();
        return;
    }
    if (m_selected) deselectAnnotation(m_selected);
    MKAnnotationView* view = m_views.value(annotation.get());
    m_selected = annotation;
    if (view) view->setSelectedFlag(true);
    placeCallout();
    update();
    if (MKMapViewDelegate* d = delegate(); d && view) d->didSelectAnnotationView(this, view);
}

void MKMapView::deselectAnnotation(const std::shared_ptr<MKAnnotation>& annotation, bool) {
    if (!annotation || m_selected != annotation) return;
    MKAnnotationView* view = m_views.value(annotation.get());
    m_selected.reset();
    if (view) view->setSelectedFlag(false);
    placeCallout();
    update();
    if (MKMapViewDelegate* d = delegate(); d && view) d->didDeselectAnnotationView(this, view);
}

QList<std::shared_ptr<MKAnnotation>> MKMapView::selectedAnnotations() const {
    return m_selected ? QList<std::shared_ptr<MKAnnotation>>{m_selected} : QList<std::shared_ptr<MKAnnotation>>{};
}

MKCalloutView* MKMapView::calloutView() const { return m_callout && !m_callout->isHidden() ? m_callout : nullptr; }

QRectF MKMapView::markerRect(const MKAnnotationView* view, const QPointF& point) const {
    if (!view) return {};
    const QPointF at = point + view->centerOffset;
    if (view->image().isNull()) {
        if (view == m_userLocationView)
            return QRectF(at - QPointF(kUserMarkSize.width() / 2, kUserMarkSize.height() / 2), kUserMarkSize);
        return QRectF(at.x() - kPinSize.width() / 2, at.y() - kPinSize.height(), kPinSize.width(), kPinSize.height());
    }
    const QSizeF s(view->markerSize());
    return QRectF(at - QPointF(s.width() / 2, s.height() / 2), s);
}

void MKMapView::placeCallout() {
    MKAnnotationView* view = m_selected ? m_views.value(m_selected.get()) : nullptr;
    const bool wanted = view && view->canShowCallout && !m_selected->title.isEmpty();
    if (!wanted) {
        if (m_callout) m_callout->hide();
        return;
    }
    if (!m_callout) {
        m_callout = new MKCalloutView(this);
        connect(m_callout, &MKCalloutView::rightButtonTapped, this, [this] {
            MKAnnotationView* v = m_selected ? m_views.value(m_selected.get()) : nullptr;
            if (MKMapViewDelegate* d = delegate(); d && v) d->calloutAccessoryControlTapped(this, v);
        });
    }
    if (m_calloutFor != m_selected.get() || m_callout->title() != m_selected->title ||
        m_callout->subtitle() != m_selected->subtitle) {
        m_callout->setContent(m_selected->title, m_selected->subtitle, view->hasRightCalloutAccessory);
        m_calloutFor = m_selected.get();
    }
    const auto point = convertCoordinate(m_selected->coordinate);
    if (!point) {
        m_callout->hide();
        return;
    }
    const QRectF marker = markerRect(view, *point);
    m_callout->placeTip(QPoint(qRound(marker.center().x()), qRound(marker.top()) - 2));
    m_callout->show();
    m_callout->raise();
}

std::shared_ptr<MKAnnotation> MKMapView::annotationAtPoint(const QPointF& point) const {
    const MapViewport v = viewport();
    const auto hits = [&](const std::shared_ptr<MKAnnotation>& a) {
        const auto at = v.pointForCoordinate(a->coordinate);
        if (!at) return false;
        QRectF r = markerRect(m_views.value(a.get()), *at);
        const double growX = std::max(0.0, (kMinHitSize - r.width()) / 2);
        const double growY = std::max(0.0, (kMinHitSize - r.height()) / 2);
        return r.adjusted(-growX, -growY, growX, growY).contains(point);
    };
    if (m_selected && hits(m_selected)) return m_selected;
    for (auto it = m_annotations.crbegin(); it != m_annotations.crend(); ++it)
        if (*it != m_selected && hits(*it)) return *it;
    return nullptr;
}

// ---------------------------------------------------------------- overlays

std::shared_ptr<MKOverlayRenderer> MKMapView::makeRenderer(const std::shared_ptr<MKOverlay>& overlay) {
    std::shared_ptr<MKOverlayRenderer> renderer;
    if (MKMapViewDelegate* d = delegate()) renderer = d->rendererForOverlay(this, overlay);
    if (!renderer) renderer = std::make_shared<MKPolylineRenderer>();
    return renderer;
}

void MKMapView::addOverlay(std::shared_ptr<MKOverlay> overlay) {
    if (!overlay || m_overlayStates.contains(overlay.get())) return;
    m_overlays.append(overlay);
    OverlayState state;
    state.renderer = makeRenderer(overlay);
    m_overlayStates.insert(overlay.get(), state);
    update();
}

void MKMapView::addOverlays(const QList<std::shared_ptr<MKOverlay>>& overlays) {
    for (const auto& o : overlays) addOverlay(o);
}

void MKMapView::removeOverlay(const std::shared_ptr<MKOverlay>& overlay) {
    if (!overlay || !m_overlayStates.remove(overlay.get())) return;
    m_overlays.removeOne(overlay);
    update();
}

void MKMapView::removeOverlays(const QList<std::shared_ptr<MKOverlay>>& overlays) {
    const auto copy = overlays;
    for (const auto& o : copy) {
        if (!o || !m_overlayStates.remove(o.get())) continue;
        m_overlays.removeOne(o);
    }
    update();
}

std::shared_ptr<MKOverlayRenderer> MKMapView::rendererForOverlay(const std::shared_ptr<MKOverlay>& overlay) const {
    if (!overlay) return nullptr;
    const auto it = m_overlayStates.constFind(overlay.get());
    return it == m_overlayStates.constEnd() ? nullptr : it->renderer;
}

void MKMapView::project(const MKOverlay* overlay, OverlayState& state) {
    const auto* line = dynamic_cast<const MKPolyline*>(overlay);
    state.zoom = m_viewport.zoom;
    state.pixels.clear();
    if (!line || line->pointCount() == 0) return;
    const double s = m_viewport.scale();
    const QRectF bounds = line->boundingMapRect();
    state.origin = QPointF(bounds.left() * s, bounds.top() * s);
    state.pixelBounds = QRectF(state.origin, QSizeF(bounds.width() * s, bounds.height() * s));
    // Simplified once per whole zoom level, for the level at or above this zoom: within the
    // tolerance there, within it here too.
    const int level = std::clamp(static_cast<int>(std::ceil(m_viewport.zoom)), static_cast<int>(MapViewport::kMinZoom),
                                 static_cast<int>(MapViewport::kMaxZoom));
    auto it = state.simplified.constFind(level);
    if (it == state.simplified.constEnd())
        it = state.simplified.insert(level, PolylineSimplify::simplify(line->points(), kSimplifyPixels / std::exp2(level - 20.0)));
    const QList<MKMapPoint>& points = *it;
    state.pixels.reserve(points.size());
    for (const MKMapPoint& m : points) state.pixels.append(QPointF(m.x * s - state.origin.x(), m.y * s - state.origin.y()));
    ++m_stats.projections;
}

void MKMapView::reloadMap() {
    MapTileLayer::shared().reload();
    const auto selected = m_selected;
    for (const auto& a : m_annotations) {
        MKAnnotationView* old = m_views.value(a.get());
        m_views.insert(a.get(), nullptr);
        retireView(old);
        MKAnnotationView* view = makeView(a);
        if (m_views.contains(a.get())) m_views.insert(a.get(), view);
        if (view && a == selected) view->setSelectedFlag(true);
    }
    for (const auto& o : m_overlays) {
        auto it = m_overlayStates.find(o.get());
        if (it == m_overlayStates.end()) continue;
        it->renderer = makeRenderer(o);
        it->zoom = -1;
    }
    placeCallout();
    update();
}

// ---------------------------------------------------------------- gestures

void MKMapView::panBy(const QPointF& delta) {
    if (!std::isfinite(delta.x()) || !std::isfinite(delta.y())) return;
    m_viewport.size = QSizeF(size());
    m_viewport.panBy(delta);
    MapGeometry::coordinateForMapPoint(m_viewport.center, &m_center.latitude, &m_center.longitude);
    viewportChanged(true);
}

void MKMapView::zoomAtPoint(const QPointF& anchor, double levels) {
    m_viewport.size = QSizeF(size());
    m_viewport.zoomBy(levels, anchor);
    MapGeometry::coordinateForMapPoint(m_viewport.center, &m_center.latitude, &m_center.longitude);
    viewportChanged(true);
}

void MKMapView::rotateAtPoint(const QPointF& anchor, double degrees) {
    m_viewport.size = QSizeF(size());
    m_viewport.rotateBy(degrees, anchor);
    MapGeometry::coordinateForMapPoint(m_viewport.center, &m_center.latitude, &m_center.longitude);
    viewportChanged(true);
}

void MKMapView::tapAtPoint(const QPointF& point) {
    if (const auto a = annotationAtPoint(point)) selectAnnotation(a, true);
    else if (m_selected) deselectAnnotation(m_selected, true);
}

void MKMapView::longPressAtPoint(const QPointF& point) {
    if (annotationAtPoint(point)) return;   // a press on a marker is not a press on the map
    const CLLocationCoordinate2D c = convertPoint(point);
    if (MKMapViewDelegate* d = delegate()) d->didLongPressAtCoordinate(this, c);
}

void MKMapView::pressAt(const QPointF& point) {
    m_pressed = true;
    m_dragging = false;
    m_longPressed = false;
    m_pressPoint = m_lastPoint = point;
    if (m_longPressTimer) m_longPressTimer->invalidate();
    m_longPressTimer = Timer::scheduledTimer(this, kLongPressSeconds, false, [this, point] {
        if (!m_pressed || m_dragging) return;
        m_longPressed = true;
        longPressAtPoint(point);
    });
}

void MKMapView::moveTo(const QPointF& point) {
    if (!m_pressed) return;
    if (!m_dragging && (point - m_pressPoint).manhattanLength() > kDragThreshold) {
        m_dragging = true;
        if (m_longPressTimer) m_longPressTimer->invalidate();
    }
    if (!m_dragging) return;
    panBy(point - m_lastPoint);
    m_lastPoint = point;
}

void MKMapView::releaseAt(const QPointF& point) {
    if (!m_pressed) return;
    m_pressed = false;
    if (m_longPressTimer) m_longPressTimer->invalidate();
    if (!m_dragging && !m_longPressed) tapAtPoint(point);
}

void MKMapView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressAt(event->position());
    event->accept();
}

void MKMapView::mouseMoveEvent(QMouseEvent* event) {
    moveTo(event->position());
    event->accept();
}

void MKMapView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) releaseAt(event->position());
    event->accept();
}

void MKMapView::mouseDoubleClickEvent(QMouseEvent* event) {
    m_pressed = false;
    if (m_longPressTimer) m_longPressTimer->invalidate();
    zoomAtPoint(event->position(), 1.0);
    event->accept();
}

void MKMapView::wheelEvent(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0) zoomAtPoint(event->position(), notches * 0.5);
    event->accept();
}

bool MKMapView::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        auto* touch = static_cast<QTouchEvent*>(event);
        const auto& points = touch->points();
        const bool ending = event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel;
        if (points.size() >= 2) {
            const QLineF span(mapFromGlobal(points[0].globalPosition()), mapFromGlobal(points[1].globalPosition()));
            const QPointF centre = (span.p1() + span.p2()) / 2;
            if (m_touchPoints < 2) {   // a pinch starts: no tap, no long press
                m_pressed = false;
                if (m_longPressTimer) m_longPressTimer->invalidate();
            } else {
                panBy(centre - m_pinchCentre);
                if (m_pinchDistance > 0 && span.length() > 0) zoomAtPoint(centre, std::log2(span.length() / m_pinchDistance));
                rotateAtPoint(centre, -(span.angle() - m_pinchAngle));   // angle() counts anticlockwise
            }
            m_pinchDistance = span.length();
            m_pinchAngle = span.angle();
            m_pinchCentre = centre;
            m_touchPoints = ending ? 0 : 2;
        } else if (points.size() == 1) {
            const QPointF p = mapFromGlobal(points[0].globalPosition());
            if (event->type() == QEvent::TouchBegin) {
                pressAt(p);
            } else if (event->type() == QEvent::TouchCancel) {
                m_pressed = false;
            } else if (event->type() == QEvent::TouchEnd) {
                if (m_touchPoints <= 1) releaseAt(p);
                m_pressed = false;
            } else if (m_touchPoints >= 2) {   // one finger left after a pinch: it drags on
                m_pressed = m_dragging = true;
                m_lastPoint = m_pressPoint = p;
            } else {
                moveTo(p);
            }
            m_touchPoints = ending ? 0 : 1;
        }
        event->accept();
        return true;
    }
    default:
        return QWidget::event(event);
    }
}

void MKMapView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_viewport.size = QSizeF(size());
    placeCallout();
}

// ---------------------------------------------------------------- drawing

QImage MKMapView::takeSnapshot() const {
    if (width() <= 0 || height() <= 0) return {};
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const_cast<MKMapView*>(this)->render(&image);
    return image;
}

bool MKMapView::saveSnapshot(const QString& pngPath) const {
    const QImage image = takeSnapshot();
    return !image.isNull() && image.save(pngPath, "PNG");
}

void MKMapView::paintEvent(QPaintEvent* event) {
    m_viewport.size = QSizeF(size());
    QPainter p(this);
    paintBackground(p, event->rect());
    paintTiles(p);
    p.setRenderHint(QPainter::Antialiasing);
    paintOverlays(p);
    paintAnnotations(p, event->rect());
    paintNotes(p);
}

void MKMapView::paintBackground(QPainter& p, const QRect& dirty) const {
    p.fillRect(dirty, kBackground);
    const double mpp = m_viewport.metresPerPixel();
    if (!std::isfinite(mpp) || mpp <= 0) return;
    const double spacing = niceMetres(kGridMinPixels * mpp) / mpp;   // pixels between grid lines
    const QRectF visible = m_viewport.visibleWorldPixelRect(spacing);
    const QPointF origin(std::floor(visible.left() / spacing) * spacing, std::floor(visible.top() / spacing) * spacing);
    p.save();
    p.setTransform(m_viewport.worldPixelTransform(origin));
    p.setPen(QPen(kGridLine, 1));
    const double w = visible.right() - origin.x(), h = visible.bottom() - origin.y();
    for (double x = 0; x <= w; x += spacing) p.drawLine(QPointF(x, 0), QPointF(x, h));
    for (double y = 0; y <= h; y += spacing) p.drawLine(QPointF(0, y), QPointF(w, y));
    p.restore();
}

void MKMapView::paintTiles(QPainter& p) {
    MapTileLayer& layer = MapTileLayer::shared();
    m_stats.tiles = 0;
    if (!layer.isActive()) {
        m_scaledTiles.clear();
        return;
    }
    const int tz = std::clamp(static_cast<int>(std::lround(m_viewport.zoom)), 0, MapTileLayer::kMaxZoom);
    const double tileWorld = MapTileLayer::kTileSize * std::exp2(m_viewport.zoom - tz);   // world pixels a tile
    const QRectF visible = m_viewport.visibleWorldPixelRect();
    const int n = 1 << tz;
    const int x0 = std::clamp(static_cast<int>(std::floor(visible.left() / tileWorld)), 0, n - 1);
    const int x1 = std::clamp(static_cast<int>(std::floor(visible.right() / tileWorld)), 0, n - 1);
    const int y0 = std::clamp(static_cast<int>(std::floor(visible.top() / tileWorld)), 0, n - 1);
    const int y1 = std::clamp(static_cast<int>(std::floor(visible.bottom() / tileWorld)), 0, n - 1);
    p.save();
    const QTransform toView = m_viewport.worldPixelTransform(QPointF(x0 * tileWorld, y0 * tileWorld));
    p.setTransform(toView);
    const bool turned = m_viewport.rotation != 0;
    const bool scaled = std::abs(tileWorld - MapTileLayer::kTileSize) > 0.01 || turned;
    p.setRenderHint(QPainter::SmoothPixmapTransform, scaled);
    // An unturned map at a fractional zoom that stays (a second frame at the same zoom: a
    // redraw, a drag) draws each tile scaled once to whole view pixels (neighbours meet without
    // a seam) and kept for the next frames at this zoom: scaling while drawing would filter
    // every pixel again each frame. While the zoom changes (a pinch) tiles scale as they draw.
    const bool prescale = scaled && !turned && m_lastTileZoom == m_viewport.zoom;
    m_lastTileZoom = m_viewport.zoom;
    QHash<quint64, ScaledTile> scaledNow;
    // The centre tiles first, so that they are fetched first.
    const double cx = (x0 + x1) / 2.0, cy = (y0 + y1) / 2.0;
    QList<QPoint> order;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) order.append(QPoint(x, y));
    std::sort(order.begin(), order.end(), [cx, cy](const QPoint& a, const QPoint& b) {
        return std::hypot(a.x() - cx, a.y() - cy) > std::hypot(b.x() - cx, b.y() - cy);
    });
    for (const QPoint& t : std::as_const(order)) {
        // A hair larger than the tile, so that no seam shows between scaled tiles.
        const QRectF target((t.x() - x0) * tileWorld, (t.y() - y0) * tileWorld, tileWorld + 0.5, tileWorld + 0.5);
        const QImage image = layer.tile({tz, t.x(), t.y()});
        if (!image.isNull() && prescale) {
            const QRectF exact = toView.mapRect(QRectF(target.topLeft(), QSizeF(tileWorld, tileWorld)));
            const QRect drawn(QPoint(static_cast<int>(std::lround(exact.left())), static_cast<int>(std::lround(exact.top()))),
                              QPoint(static_cast<int>(std::lround(exact.right())) - 1,
                                     static_cast<int>(std::lround(exact.bottom())) - 1));
            if (drawn.isEmpty()) continue;
            const quint64 key =
                (static_cast<quint64>(tz) << 58) | (static_cast<quint64>(t.x()) << 29) | static_cast<quint64>(t.y());
            auto it = m_scaledTiles.constFind(key);
            ScaledTile tile;
            if (it != m_scaledTiles.constEnd() && it->sourceKey == image.cacheKey() && it->image.size() == drawn.size())
                tile = *it;
            else
                tile = {image.cacheKey(), image.scaled(drawn.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)};
            p.resetTransform();
            p.drawImage(drawn.topLeft(), tile.image);
            p.setTransform(toView);
            scaledNow.insert(key, std::move(tile));
            ++m_stats.tiles;
            continue;
        }
        if (!image.isNull()) {
            p.drawImage(target, image);
            ++m_stats.tiles;
            continue;
        }
        // Meanwhile a part of a coarser tile in memory, enlarged.
        for (int dz = 1; dz <= 4 && tz - dz >= 0; ++dz) {
            const QImage parent = layer.cachedTile({tz - dz, t.x() >> dz, t.y() >> dz});
            if (parent.isNull()) continue;
            const double part = static_cast<double>(parent.width()) / (1 << dz);
            const QRectF source((t.x() - ((t.x() >> dz) << dz)) * part, (t.y() - ((t.y() >> dz) << dz)) * part, part,
                                part);
            p.drawImage(target, parent, source);
            break;
        }
    }
    m_scaledTiles = std::move(scaledNow);   // only this frame's tiles are kept
    p.restore();
}

void MKMapView::paintOverlays(QPainter& p) {
    m_stats.overlays = 0;
    const QRectF visible = m_viewport.visibleWorldPixelRect();
    for (const auto& overlay : m_overlays) {
        auto it = m_overlayStates.find(overlay.get());
        if (it == m_overlayStates.end()) continue;
        OverlayState& state = *it;
        if (state.zoom != m_viewport.zoom) project(overlay.get(), state);
        if (state.pixels.isEmpty()) continue;
        const auto* renderer = dynamic_cast<const MKPolylineRenderer*>(state.renderer.get());
        const double width = renderer ? renderer->lineWidth : 4.0;
        if (!state.pixelBounds.adjusted(-width, -width, width, width).intersects(visible)) continue;
        p.setTransform(m_viewport.worldPixelTransform(state.origin));
        const QColor color = renderer ? renderer->strokeColor : QColor(0x2E, 0x7C, 0xF6);
        QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        if (renderer && !renderer->strokeTexture().isNull()) pen.setBrush(strokeBrush(state, *renderer));
        if (renderer && renderer->lineDash) pen.setStyle(Qt::DashLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        if (state.pixels.size() == 1) {
            p.drawPoint(state.pixels.first());
        } else if (pen.style() != Qt::SolidLine) {
            p.drawPolyline(state.pixels);   // whole, so that the dashes keep their places
        } else {
            // Only the stretches that reach into the view are stroked (a long line at a close
            // zoom is mostly outside it), their ends cut back to the edge of the view grown by
            // the line's width, so a cap or a cut never shows.
            const QRectF near = visible.translated(-state.origin).adjusted(-width, -width, width, width);
            const QPointF* pts = state.pixels.constData();
            const qsizetype count = state.pixels.size();
            const auto stroke = [&](qsizetype first, qsizetype last) {
                m_stretch.assign(pts + first, pts + last + 1);
                m_stretch.front() = clippedEnd(m_stretch[1], m_stretch.front(), near);
                m_stretch.back() = clippedEnd(m_stretch[m_stretch.size() - 2], m_stretch.back(), near);
                p.drawPolyline(m_stretch.data(), static_cast<int>(m_stretch.size()));
            };
            qsizetype start = -1;
            for (qsizetype i = 0; i + 1 < count; ++i) {
                const QPointF& a = pts[i];
                const QPointF& b = pts[i + 1];
                const bool in = std::max(a.x(), b.x()) >= near.left() && std::min(a.x(), b.x()) <= near.right() &&
                                std::max(a.y(), b.y()) >= near.top() && std::min(a.y(), b.y()) <= near.bottom();
                if (in && start < 0) start = i;
                if (!in && start >= 0) {
                    stroke(start, i);
                    start = -1;
                }
            }
            if (start >= 0) stroke(start, count - 1);
        }
        ++m_stats.overlays;
    }
    p.resetTransform();
}

// The texture over the line's colour in one picture: one stroke shows what the colour stroked
// under the texture showed.
const QBrush& MKMapView::strokeBrush(OverlayState& state, const MKPolylineRenderer& renderer) {
    const QPixmap& texture = renderer.strokeTexture();
    if (state.strokeBrush.style() == Qt::TexturePattern && state.strokeBrushKey == texture.cacheKey() &&
        state.strokeBrushColor == renderer.strokeColor.rgba())
        return state.strokeBrush;
    state.strokeBrushKey = texture.cacheKey();
    state.strokeBrushColor = renderer.strokeColor.rgba();
    // An opaque texture hides the colour wholly: it is the brush as it is.
    const QImage pixels = texture.toImage().convertToFormat(QImage::Format_ARGB32);
    bool opaque = true;
    for (int y = 0; y < pixels.height() && opaque; ++y)
        for (int x = 0; x < pixels.width() && opaque; ++x) opaque = qAlpha(pixels.pixel(x, y)) == 255;
    if (opaque) {
        state.strokeBrush = QBrush(texture);
        return state.strokeBrush;
    }
    QPixmap composed(texture.size());
    composed.setDevicePixelRatio(texture.devicePixelRatio());
    composed.fill(renderer.strokeColor);
    {
        QPainter painter(&composed);
        painter.drawPixmap(0, 0, texture);
    }
    state.strokeBrush = QBrush(composed);
    return state.strokeBrush;
}

void MKMapView::paintMarker(QPainter& p, const MKAnnotationView* view, const QPointF& point, bool userMark) const {
    const QRectF r = markerRect(view, point);
    if (view->image().isNull()) {
        if (userMark) {
            p.setPen(QPen(Qt::white, 3));
            p.setBrush(QColor(0x2E, 0x7C, 0xF6));
            p.drawEllipse(r);
            if (view->rotation() != 0 || (m_userLocation.heading && m_userLocation.heading->trueHeading >= 0)) {
                p.save();
                p.translate(r.center());
                p.rotate(view->rotation() * 180.0 / std::numbers::pi);
                QPainterPath wedge;
                wedge.moveTo(0, -r.height());
                wedge.lineTo(-5, -r.height() / 2 - 1);
                wedge.lineTo(5, -r.height() / 2 - 1);
                wedge.closeSubpath();
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0x2E, 0x7C, 0xF6));
                p.drawPath(wedge);
                p.restore();
            }
            return;
        }
        const double cx = r.center().x(), w = r.width();
        QPainterPath pin;
        pin.addEllipse(QPointF(cx, r.top() + w / 2), w / 2, w / 2);
        QPainterPath tip;
        tip.moveTo(cx - w / 2 + 2, r.top() + w / 2 + 3);
        tip.lineTo(cx, r.bottom());
        tip.lineTo(cx + w / 2 - 2, r.top() + w / 2 + 3);
        tip.closeSubpath();
        p.setPen(QPen(view->pinColor.darker(130), 1));
        p.setBrush(view->pinColor);
        p.drawPath(pin.united(tip));
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(cx, r.top() + w / 2), w / 5, w / 5);
        return;
    }
    if (view->rotation() != 0) {
        p.save();
        p.translate(r.center());
        p.rotate(view->rotation() * 180.0 / std::numbers::pi);
        p.drawPixmap(QRectF(-r.width() / 2, -r.height() / 2, r.width(), r.height()), view->image(),
                     QRectF(view->image().rect()));
        p.restore();
    } else {
        p.drawPixmap(r, view->image(), QRectF(view->image().rect()));
    }
}

void MKMapView::paintAnnotations(QPainter& p, const QRect& dirty) {
    m_stats.annotations = 0;
    const QRectF area = QRectF(dirty).adjusted(-kCullMargin, -kCullMargin, kCullMargin, kCullMargin);
    const auto draw = [&](const std::shared_ptr<MKAnnotation>& a) {
        const MKAnnotationView* view = m_views.value(a.get());
        if (!view) return;
        const auto point = m_viewport.pointForCoordinate(a->coordinate);
        if (!point || !area.contains(*point)) return;
        paintMarker(p, view, *point, false);
        ++m_stats.annotations;
    };
    for (const auto& a : m_annotations)
        if (a != m_selected) draw(a);
    if (m_selected) draw(m_selected);
    if (showsUserLocation && m_userLocation.location) {
        const auto point = m_viewport.pointForCoordinate(*m_userLocation.location);
        if (point && area.contains(*point)) paintMarker(p, m_userLocationView, *point, true);
    }
}

void MKMapView::paintNotes(QPainter& p) const {
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    const double mpp = m_viewport.metresPerPixel();
    if (std::isfinite(mpp) && mpp > 0) {
        p.setPen(kNoteText);
        const QString grid = QStringLiteral("网格 %1").arg(metresText(niceMetres(kGridMinPixels * mpp)));
        p.drawText(QRectF(0, height() - 16, width() - 6, 14), Qt::AlignRight | Qt::AlignVCenter, grid);
        if (showsScale) {
            const double metres = niceMetres(60 * mpp);
            const double length = metres / mpp;
            const QPointF base(10, height() - 10);
            p.setPen(QPen(QColor(0x55, 0x55, 0x55), 2));
            p.drawLine(base, base + QPointF(length, 0));
            p.drawLine(base, base - QPointF(0, 4));
            p.drawLine(base + QPointF(length, 0), base + QPointF(length, -4));
            p.drawText(QRectF(base.x(), base.y() - 18, length + 40, 12), Qt::AlignLeft, metresText(metres));
        }
    }
    if (m_showTraffic) {
        const QRectF box(width() - 132, 8, 124, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 220));
        p.drawRoundedRect(box, 4, 4);
        const std::array<std::pair<const char*, QColor>, 3> legend{
            {{"畅通", QColor(0x34, 0xB0, 0x00)}, {"缓行", QColor(0xFF, 0xB4, 0x00)}, {"拥堵", QColor(0xE8, 0x2A, 0x2A)}}};
        double x = box.left() + 6;
        for (const auto& [label, colour] : legend) {
            p.setBrush(colour);
            p.setPen(Qt::NoPen);
            p.drawRect(QRectF(x, box.center().y() - 3, 12, 6));
            p.setPen(QColor(0x44, 0x44, 0x44));
            p.drawText(QRectF(x + 14, box.top(), 26, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
                       QString::fromUtf8(label));
            x += 40;
        }
    }
    if (showsCompass && m_viewport.rotation != 0) {
        const QPointF c(22, 22);
        p.save();
        p.translate(c);
        p.rotate(m_viewport.rotation);
        p.setPen(QPen(QColor(0x66, 0x66, 0x66), 1));
        p.setBrush(QColor(255, 255, 255, 220));
        p.drawEllipse(QPointF(0, 0), 13, 13);
        QPainterPath needle;
        needle.moveTo(0, -10);
        needle.lineTo(-4, 0);
        needle.lineTo(4, 0);
        needle.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE8, 0x2A, 0x2A));
        p.drawPath(needle);
        p.restore();
    }
}
