/*
 * Implements the map view. It keeps a Web Mercator viewport and the centre coordinate m_center in
 * step, and sends every viewport change through viewportChanged, which re-places the callout,
 * repaints and tells the delegate only about changes the user made. Annotations live in an ordered
 * list plus a hash from the raw annotation pointer to its view. Views come from the delegate
 * through makeView and go back to a per-identifier reuse pool through retireView. Overlays pair
 * each renderer with a cached projection that the friend MapPainter draws from. Qt mouse, wheel
 * and touch events go to MapGestures, which calls back into panBy, zoomAtPoint, tapAtPoint and the
 * other gesture methods.
 */
#include "platform/ui/MKMapView.h"

#include "platform/Timer.h"
#include "platform/ui/Labels.h"
#include "platform/ui/MKAnnotation.h"
#include "platform/ui/MKAnnotationView.h"
#include "platform/ui/MKCalloutView.h"
#include "platform/ui/MKOverlay.h"
#include "platform/ui/MKOverlayRenderer.h"
#include "platform/ui/MKPolyline.h"
#include "platform/ui/MapGestures.h"
#include "platform/ui/MapPainter.h"
#include "platform/ui/MapTileLayer.h"
#include "platform/ui/PolylineSimplify.h"
#include "platform/ui/UIImage.h"

#include <QHBoxLayout>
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
// A function-local static is built on first call, so the process-wide key exists whenever the
// static setters run.
QString& key() {
    static QString k;
    return k;
}
// Empty until setLocationTransform runs; locationManagerDidUpdateLocation tests it before calling
// it, so unset means identity.
MKMapView::LocationTransform& transform() {
    static MKMapView::LocationTransform t;
    return t;
}

constexpr QSizeF kPinSize(22, 30);
constexpr QSizeF kUserMarkSize(18, 18);
// Markers smaller than this are grown to this size in hit tests only; e.g. a 22x30 pin is tested
// as 30x30.
constexpr double kMinHitSize = 30;
constexpr double kSimplifyPixels = 0.5;  // how far a drawn polyline may stray from its points
const QString kUserReuseId = QStringLiteral("userLocationStyleReuseIndetifier");
const QString kUserPicture = QStringLiteral("userPosition");
constexpr int kLegendInset = 8;   // from the map's top-left corner

// The traffic legend: a colour swatch and its text per state, laid out at the size they need,
// above the map but letting presses through to it.
QWidget* makeTrafficLegend(QWidget* map) {
    // Parented to the map, so the map owns and deletes it.
    auto* legend = new QWidget(map);
    legend->setObjectName(QStringLiteral("trafficLegend"));
    legend->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without WA_StyledBackground a plain QWidget does not paint the style sheet's background and
    // rounded corners.
    legend->setAttribute(Qt::WA_StyledBackground);
    legend->setStyleSheet(QStringLiteral("#trafficLegend { background: rgba(255,255,255,220); border-radius: 4px; }"));
    auto* row = new QHBoxLayout(legend);
    // SetFixedSize keeps the legend at its layout's size hint, as wide as its texts.
    row->setSizeConstraint(QLayout::SetFixedSize);
    row->setContentsMargins(6, 3, 6, 3);
    row->setSpacing(4);
    const std::array<std::pair<const char*, QColor>, 3> states{
        {{"畅通", QColor(0x34, 0xB0, 0x00)}, {"缓行", QColor(0xFF, 0xB4, 0x00)}, {"拥堵", QColor(0xE8, 0x2A, 0x2A)}}};
    for (const auto& [text, colour] : states) {
        auto* swatch = new QLabel(legend);
        swatch->setFixedSize(12, 6);
        swatch->setStyleSheet(QStringLiteral("background: %1;").arg(colour.name()));
        row->addWidget(swatch, 0, Qt::AlignVCenter);
        QLabel* label = ui::makePixelLabel(legend, "trafficLegendItem", 11, QColor(0x44, 0x44, 0x44));
        label->setText(QString::fromUtf8(text));
        row->addWidget(label);
        row->addSpacing(4);
    }
    return legend;
}

}  // namespace

// The painter and the gesture handler are built in the initialiser list with a reference back to
// this map.
MKMapView::MKMapView(const QRect& frame, QWidget* parent)
    : QWidget(parent), m_painter(std::make_unique<MapPainter>(*this)), m_gestures(std::make_unique<MapGestures>(*this)) {
    // A default, invalid frame leaves the widget's geometry as Qt sets it.
    if (frame.isValid()) setGeometry(frame);
    m_viewport.size = QSizeF(size());
    m_viewport.center = MapGeometry::MKMapPointForCoordinate(m_center.latitude, m_center.longitude);
    setAttribute(Qt::WA_AcceptTouchEvents);
    // Tells Qt the paint covers the whole widget, so Qt does not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::WheelFocus);
    m_userLocationView = new MKAnnotationView(nullptr, kUserReuseId, this);
    // Without the picture the view has no image, and markerRect gives it the 18x18 user mark.
    if (UIImage::exists(kUserPicture)) m_userLocationView->setImageNamed(kUserPicture);
    connect(m_userLocationView, &MKAnnotationView::changed, this, [this] { update(); });
    // Tiles arrive asynchronously from the shared tile layer; each arrival repaints the map.
    connect(&MapTileLayer::shared(), &MapTileLayer::tileArrived, this, [this] { update(); });
}

MKMapView::~MKMapView() = default;

void MKMapView::setApiKey(const QString& k) { key() = k; }
QString MKMapView::apiKey() { return key(); }
void MKMapView::setLocationTransform(LocationTransform t) { transform() = std::move(t); }

// ---------------------------------------------------------------- viewport

MapViewport MKMapView::viewport() const {
    // The size is taken from the widget now, because m_viewport.size is only refreshed on resize,
    // paint and gestures.
    MapViewport v = m_viewport;
    v.size = QSizeF(size());
    return v;
}

void MKMapView::setZoomLevel(double level, bool) {
    if (!std::isfinite(level)) return;
    // Programmatic changes pass false to viewportChanged, so the delegate's regionDidChange fires
    // only for user gestures.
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
    // fmod keeps the sign: 370 becomes 10, and -30 stays -30.
    m_viewport.rotation = std::fmod(degrees, 360.0);
    viewportChanged(false);
}

void MKMapView::showCoordinates(const QList<CLLocationCoordinate2D>& coordinates, double padding, double maxZoom, bool) {
    bool any = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const CLLocationCoordinate2D& c : coordinates) {
        if (!CLLocationCoordinate2DIsValid(c)) continue;
        const MKMapPoint p = MapGeometry::MKMapPointForCoordinate(c.latitude, c.longitude);
        // The first valid point seeds the bounding box; invalid coordinates are skipped, and with
        // none valid the view is left unchanged.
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
    // The fit depends on the pixel size, so the size is refreshed before fitting.
    m_viewport.size = QSizeF(size());
    m_viewport.fitMapRect(QRectF(QPointF(minX, minY), QPointF(maxX, maxY)), padding, maxZoom);
    // The fit moves the viewport centre; m_center is derived back from it so centerCoordinate()
    // matches.
    MapGeometry::coordinateForMapPoint(m_viewport.center, &m_center.latitude, &m_center.longitude);
    viewportChanged(false);
}

std::optional<QPointF> MKMapView::convertCoordinate(const CLLocationCoordinate2D& coordinate) const {
    return viewport().pointForCoordinate(coordinate);
}

CLLocationCoordinate2D MKMapView::convertPoint(const QPointF& point) const { return viewport().coordinateForPoint(point); }

void MKMapView::viewportChanged(bool byUser) {
    // The callout's tip follows its marker's position on screen, so it is re-placed on every
    // change.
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
    // The legend is created on first show only; later it is hidden and shown rather than rebuilt.
    if (shows && !m_trafficLegend) {
        m_trafficLegend = makeTrafficLegend(this);
        m_trafficLegend->move(kLegendInset, kLegendInset);
    }
    if (m_trafficLegend) {
        m_trafficLegend->setVisible(shows);
        if (shows) m_trafficLegend->raise();   // above the markers
    }
    update();
}

void MKMapView::setDelegate(MKMapViewDelegate* delegate) {
    m_delegate = delegate;
    // A QObject delegate is watched through the QPointer, so delegate() returns null after that
    // object is destroyed instead of a dangling pointer; any other delegate is returned as set.
    m_delegateGuard = dynamic_cast<QObject*>(delegate);
    m_delegateIsQObject = m_delegateGuard != nullptr;
    // The feed needs a delegate, so it is re-evaluated whenever the delegate changes.
    updateLocationFeed();
}

MKMapViewDelegate* MKMapView::delegate() const {
    if (m_delegateIsQObject && !m_delegateGuard) return nullptr;
    return m_delegate;
}

void MKMapView::updateLocationFeed() {
    // Runs only while the user location is shown, a delegate is present and location services are
    // on and not denied or restricted.
    const bool wanted = showsUserLocation && delegate() && LocationManager::locationServicesEnabled() &&
                        LocationManager::authorizationStatus() != LocationManager::Denied &&
                        LocationManager::authorizationStatus() != LocationManager::Restricted;
    if (!wanted) {
        // Turning the feed off stops updates but keeps the manager for reuse.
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
    // Each start is guarded, so repeated calls do not restart updates that are already running.
    if (!m_locationManager->isUpdating()) m_locationManager->startUpdatingLocation();
    if (!m_locationManager->isUpdatingHeading()) m_locationManager->startUpdatingHeading();
    m_userLocation.updating = true;
}

void MKMapView::locationManagerDidUpdateLocation(double latitude, double longitude) {
    CLLocationCoordinate2D c{latitude, longitude};
    // The transform runs before the validity check, so a transform that yields an invalid
    // coordinate drops the update.
    if (transform()) c = transform()(c);
    if (!CLLocationCoordinate2DIsValid(c)) return;
    m_userLocation.location = c;
    update();
    // true marks a position update; heading updates pass false.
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
    // The fallback pin has an empty reuse identifier, so retireView deletes it instead of pooling
    // it.
    if (!view) view = new MKPinAnnotationView(annotation, QString(), this);
    if (view->parentWidget() != this) view->setParent(this);
    // The view widget itself is kept hidden; its changed signal repaints the map.
    view->hide();
    view->setAnnotation(annotation);
    // UniqueConnection stops a reused view from being connected twice.
    connect(view, &MKAnnotationView::changed, this, qOverload<>(&QWidget::update), Qt::UniqueConnection);
    return view;
}

void MKMapView::retireView(MKAnnotationView* view) {
    if (!view) return;
    view->prepareForReuse();
    // operator[] creates an empty pool for a new identifier.
    QList<MKAnnotationView*>& pool = m_reusePool[view->reuseIdentifier()];
    // Views with no identifier, a full pool (kReusePoolLimit, 64) or already pooled are not added;
    // a pooled view is left alone so the pool never holds a deleted view.
    if (view->reuseIdentifier().isEmpty() || pool.size() >= kReusePoolLimit || pool.contains(view)) {
        if (!pool.contains(view)) view->deleteLater();
        return;
    }
    pool.append(view);
}

MKAnnotationView* MKMapView::dequeueReusableAnnotationViewWithIdentifier(const QString& identifier) {
    auto it = m_reusePool.find(identifier);
    if (it == m_reusePool.end() || it->isEmpty()) return nullptr;
    // takeLast hands out the most recently retired view first.
    return it->takeLast();
}

MKAnnotationView* MKMapView::viewForAnnotation(const std::shared_ptr<MKAnnotation>& annotation) const {
    return annotation ? m_views.value(annotation.get()) : nullptr;
}

void MKMapView::addAnnotation(std::shared_ptr<MKAnnotation> annotation) {
    // Duplicates are detected by pointer identity, so adding the same annotation twice does
    // nothing.
    if (!annotation || m_views.contains(annotation.get())) return;
    m_annotations.append(annotation);
    // The placeholder makes the annotation count as on the map while the delegate runs, so it can
    // look it up or remove it during viewForAnnotation.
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
    // Deselecting before the view is taken lets deselectAnnotation still find the view, so the
    // flag is cleared and the delegate hears didDeselect.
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
    // The copy keeps iteration valid while m_annotations changes below.
    const auto copy = annotations;   // may be annotations() itself
    // Comparing sizes first is cheap; only on a full match does the whole list clear at once
    // instead of one removeOne per annotation.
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
    // Re-placing the callout with the annotation's current texts lets a caller refresh it.
    if (m_selected == annotation) {   // selected already: its callout shows its texts as they are now
        placeCallout();
        return;
    }
    // The previous selection is deselected first, so the delegate hears the deselect before the
    // new select.
    if (m_selected) deselectAnnotation(m_selected);
    MKAnnotationView* view = m_views.value(annotation.get());
    m_selected = annotation;
    // The view may still be the null placeholder while its delegate call runs; then no flag is set
    // and the delegate is not told.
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
        // A pin without an image stands on its point: at (100, 200) the rect is (89, 170, 22, 30),
        // bottom centre on the coordinate.
        return QRectF(at.x() - kPinSize.width() / 2, at.y() - kPinSize.height(), kPinSize.width(), kPinSize.height());
    }
    const QSizeF s(view->markerSize());
    // A view with an image is centred on its point plus centerOffset.
    return QRectF(at - QPointF(s.width() / 2, s.height() / 2), s);
}

void MKMapView::placeCallout() {
    MKAnnotationView* view = m_selected ? m_views.value(m_selected.get()) : nullptr;
    // The callout opens only for a selected annotation with a view that allows callouts and a
    // non-empty title.
    const bool wanted = view && view->canShowCallout && !m_selected->title.isEmpty();
    if (!wanted) {
        if (m_callout) m_callout->hide();
        return;
    }
    if (!m_callout) {
        m_callout = new MKCalloutView(this);
        // The button handler looks up the selection when tapped, so it always reports the
        // currently selected view.
        connect(m_callout, &MKCalloutView::rightButtonTapped, this, [this] {
            MKAnnotationView* v = m_selected ? m_views.value(m_selected.get()) : nullptr;
            if (MKMapViewDelegate* d = delegate(); d && v) d->calloutAccessoryControlTapped(this, v);
        });
    }
    // Content is reset only when the annotation or its texts change, so viewport moves do not
    // resize the bubble each time.
    if (m_calloutFor != m_selected.get() || m_callout->title() != m_selected->title ||
        m_callout->subtitle() != m_selected->subtitle) {
        m_callout->setContent(m_selected->title, m_selected->subtitle, view->hasRightCalloutAccessory);
        m_calloutFor = m_selected.get();
    }
    const auto point = convertCoordinate(m_selected->coordinate);
    // A coordinate that does not project to a view point hides the callout.
    if (!point) {
        m_callout->hide();
        return;
    }
    const QRectF marker = markerRect(view, *point);
    // The tip goes 2 px above the marker's top centre: for the pin rect (89, 170, 22, 30) that is
    // (100, 168).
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
    // The selected annotation is tested first so it wins over markers that overlap it.
    if (m_selected && hits(m_selected)) return m_selected;
    // Walking from the end makes later-added annotations win among overlapping markers.
    for (auto it = m_annotations.crbegin(); it != m_annotations.crend(); ++it)
        if (*it != m_selected && hits(*it)) return *it;
    return nullptr;
}

// ---------------------------------------------------------------- overlays

std::shared_ptr<MKOverlayRenderer> MKMapView::makeRenderer(const std::shared_ptr<MKOverlay>& overlay) {
    std::shared_ptr<MKOverlayRenderer> renderer;
    if (MKMapViewDelegate* d = delegate()) renderer = d->rendererForOverlay(this, overlay);
    // Without a delegate or its renderer, a default polyline renderer is used.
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
    // remove() returns false for an overlay not on the map, which then is left alone.
    if (!overlay || !m_overlayStates.remove(overlay.get())) return;
    m_overlays.removeOne(overlay);
    update();
}

void MKMapView::removeOverlays(const QList<std::shared_ptr<MKOverlay>>& overlays) {
    // Copied for the same reason as removeAnnotations: the argument may be overlays() itself.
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
    // The zoom is recorded even for a line with no points, so an empty line is not projected again
    // at that zoom.
    state.zoom = m_viewport.zoom;
    state.pixels.clear();
    if (!line || line->pointCount() == 0) return;
    const double s = m_viewport.scale();
    const QRectF bounds = line->boundingMapRect();
    // Pixels are stored relative to the line's top-left corner to keep the stored values small at
    // high zoom.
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
    // A copy of the selection, so the selected flag can be set on each new view after the loop
    // replaces it.
    const auto selected = m_selected;
    for (const auto& a : m_annotations) {
        MKAnnotationView* old = m_views.value(a.get());
        // The placeholder is set and the old view retired before makeView, so the delegate can
        // dequeue the old view for this same annotation.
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
        // -1 matches no valid zoom, which marks the projection stale; the simplified points are
        // kept because the line's points are unchanged.
        it->zoom = -1;
    }
    // The selected annotation may now have a different view, so the callout is re-placed.
    placeCallout();
    update();
}

// ---------------------------------------------------------------- gestures

void MKMapView::panBy(const QPointF& delta) {
    if (!std::isfinite(delta.x()) || !std::isfinite(delta.y())) return;
    m_viewport.size = QSizeF(size());
    // The widget size is refreshed first because panning, zooming and turning about an anchor work
    // in view pixels.
    m_viewport.panBy(delta);
    MapGeometry::coordinateForMapPoint(m_viewport.center, &m_center.latitude, &m_center.longitude);
    // true: the delegate hears regionDidChange for user gestures.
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
    // A tap on empty map clears the selection.
    if (const auto a = annotationAtPoint(point)) selectAnnotation(a, true);
    else if (m_selected) deselectAnnotation(m_selected, true);
}

void MKMapView::longPressAtPoint(const QPointF& point) {
    if (annotationAtPoint(point)) return;   // a press on a marker is not a press on the map
    const CLLocationCoordinate2D c = convertPoint(point);
    if (MKMapViewDelegate* d = delegate()) d->didLongPressAtCoordinate(this, c);
}

void MKMapView::mousePressEvent(QMouseEvent* event) {
    // Only the left button starts or ends a gesture; moves are always passed on.
    if (event->button() == Qt::LeftButton) m_gestures->pressAt(event->position());
    event->accept();
}

void MKMapView::mouseMoveEvent(QMouseEvent* event) {
    m_gestures->moveTo(event->position());
    event->accept();
}

void MKMapView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_gestures->releaseAt(event->position());
    event->accept();
}

void MKMapView::mouseDoubleClickEvent(QMouseEvent* event) {
    m_gestures->doubleClickAt(event->position());
    event->accept();
}

void MKMapView::wheelEvent(QWheelEvent* event) {
    // One wheel notch is an angleDelta of 120, so it passes 1.0; a delta of 240 passes 2.0.
    m_gestures->wheelAt(event->position(), event->angleDelta().y() / 120.0);
    event->accept();
}

bool MKMapView::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        // Touch events reach this widget because the constructor sets WA_AcceptTouchEvents;
        // returning true consumes them.
        m_gestures->touch(*static_cast<QTouchEvent*>(event));
        event->accept();
        return true;
    default:
        return QWidget::event(event);
    }
}

void MKMapView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_viewport.size = QSizeF(size());
    // The callout's sideways clamp depends on the map's width, so it is re-placed on resize.
    placeCallout();
}

// ---------------------------------------------------------------- drawing

QImage MKMapView::takeSnapshot() const {
    if (width() <= 0 || height() <= 0) return {};
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    // The image starts white, so any area the render leaves unpainted is white rather than
    // undefined.
    image.fill(Qt::white);
    // render() is not const, hence the const_cast; the call draws into the image and does not
    // change the map's state.
    const_cast<MKMapView*>(this)->render(&image);
    return image;
}

bool MKMapView::saveSnapshot(const QString& pngPath) const {
    const QImage image = takeSnapshot();
    // Returns false for an empty map or a failed write.
    return !image.isNull() && image.save(pngPath, "PNG");
}

void MKMapView::paintEvent(QPaintEvent* event) {
    // The size is refreshed before the friend painter reads m_viewport; the event's rect limits
    // the paint to the dirty area.
    m_viewport.size = QSizeF(size());
    QPainter p(this);
    m_painter->paint(p, event->rect());
}
