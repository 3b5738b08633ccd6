// The map view: viewport conversions, gestures, annotation views with selection and callouts,
// reuse, polyline overlays with renderers, culling and the projection cache, snapshots.
#include "platform/RunLoop.h"
#include "platform/ui/MKAnnotation.h"
#include "platform/ui/MKAnnotationView.h"
#include "platform/ui/MKCalloutView.h"
#include "platform/ui/MKMapView.h"
#include "platform/ui/MKOverlayRenderer.h"
#include "platform/ui/MKPolyline.h"
#include "platform/ui/MapViewport.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTouchEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Latitude comes first, then longitude, in degrees. Every fixture map starts centred here.
constexpr CLLocationCoordinate2D kCentre{30.2741, 120.1551};

// A delegate that hands out views and renderers and records what it heard.
class RecordingDelegate : public QObject, public MKMapViewDelegate {
public:
    // Takes a queued "pin" view when the map has one and counts that as a reuse; otherwise it
    // makes a new view. setAnnotation runs on both paths so a recycled view shows its new
    // annotation. The solid 16x16 square in markColour lets snapshot tests find the marker by
    // pixel colour.
    MKAnnotationView* viewForAnnotation(MKMapView* map, const std::shared_ptr<MKAnnotation>& a) override {
        ++viewRequests;
        MKAnnotationView* view = map->dequeueReusableAnnotationViewWithIdentifier(QStringLiteral("pin"));
        if (view) ++reused;
        else view = new MKAnnotationView(a, QStringLiteral("pin"));
        view->setAnnotation(a);
        view->canShowCallout = true;
        view->hasRightCalloutAccessory = true;
        QPixmap square(16, 16);
        square.fill(markColour);
        view->setImage(square);
        return view;
    }
    // Each overlay gets its own renderer: a 6-pixel stroke in lineColour, which the drawing tests
    // match pixels against.
    std::shared_ptr<MKOverlayRenderer> rendererForOverlay(MKMapView*, const std::shared_ptr<MKOverlay>&) override {
        auto r = std::make_shared<MKPolylineRenderer>();
        r->lineWidth = 6;
        r->strokeColor = lineColour;
        return r;
    }
    void didSelectAnnotationView(MKMapView*, MKAnnotationView* view) override { events << "select:" + view->annotation()->title; }
    void didDeselectAnnotationView(MKMapView*, MKAnnotationView* view) override {
        // A view without an annotation is logged with an empty title instead of being
        // dereferenced.
        events << "deselect:" + (view->annotation() ? view->annotation()->title : QString());
    }
    void calloutAccessoryControlTapped(MKMapView*, MKAnnotationView* view) override { events << "button:" + view->annotation()->title; }
    void didLongPressAtCoordinate(MKMapView*, const CLLocationCoordinate2D& c) override {
        events << "longPress";
        pressed = c;
    }

    // The two colours are far apart, 192 + 32 + 192 = 416 in summed channel difference, so near
    // with its tolerance of 40 can never confuse them.
    QColor markColour{0xD0, 0x10, 0x10};
    QColor lineColour{0x10, 0x30, 0xD0};
    int viewRequests = 0;
    int reused = 0;
    QStringList events;
    CLLocationCoordinate2D pressed;
};

std::shared_ptr<MKPointAnnotation> place(const QString& title, CLLocationCoordinate2D c, const QString& subtitle = {}) {
    auto a = std::make_shared<MKPointAnnotation>();
    a->title = title;
    a->subtitle = subtitle;
    a->coordinate = c;
    return a;
}

// Sums the absolute red, green and blue differences. For example, (0xD0,0x10,0x10) against
// (0xC8,0x18,0x10) gives 8 + 8 + 0 = 16, which is within 40 and absorbs antialiasing at stroke
// edges.
bool near(const QColor& a, const QColor& b, int tolerance = 40) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= tolerance;
}

class MapViewTest : public ::testing::Test {
protected:
    // Each test starts from the same state: kCentre at zoom 15, with the recording delegate
    // attached.
    MapViewTest() {
        map.setCenterCoordinate(kCentre);
        map.setZoomLevel(15);
        map.setDelegate(&delegate);
    }
    // Dereferences the optional, so it is used only for coordinates that project; latitude 91, for
    // example, does not.
    QPointF at(CLLocationCoordinate2D c) const { return *map.convertCoordinate(c); }
    void mouse(QEvent::Type type, QPointF p, Qt::MouseButton button = Qt::LeftButton) {
        // The left button counts as held for presses and moves but not for the release. A move
        // carries no changed button of its own, as Qt expects for move events.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        QMouseEvent e(type, p, map.mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(&map, &e);
    }

    // Members are built in order and destroyed in reverse. So env exists before the map is built,
    // and the delegate outlives the map that points at it.
    TestEnvironment env;
    RecordingDelegate delegate;
    // A 375 x 600 view, so kCentre projects to (187.5, 300).
    MKMapView map{QRect(0, 0, 375, 600)};
};

// For each rotation and zoom, the centre coordinate must land in the middle of the viewport.
// Corner and edge points must survive a point-to-coordinate-to-point round trip within a
// thousandth of a pixel.
TEST(MapViewportTest, ConvertsBothWaysAtAnyZoomAndTurn) {
    for (double rotation : {0.0, 30.0, -135.0}) {
        for (double zoom : {10.0, 12.5, 15.0, 20.0}) {
            MapViewport v;
            v.size = QSizeF(375, 600);
            v.center = MapGeometry::MKMapPointForCoordinate(kCentre.latitude, kCentre.longitude);
            v.zoom = zoom;
            v.rotation = rotation;
            EXPECT_NEAR(v.pointForCoordinate(kCentre)->x(), 187.5, 1e-6);
            EXPECT_NEAR(v.pointForCoordinate(kCentre)->y(), 300, 1e-6);
            for (const QPointF p : {QPointF(0, 0), QPointF(375, 600), QPointF(10, 590)}) {
                const CLLocationCoordinate2D c = v.coordinateForPoint(p);
                const QPointF back = *v.pointForCoordinate(c);
                EXPECT_NEAR(back.x(), p.x(), 1e-3) << zoom << " " << rotation;
                EXPECT_NEAR(back.y(), p.y(), 1e-3) << zoom << " " << rotation;
            }
        }
    }
    // At zoom 15 the world is 256 * 2^15 pixels round: 0.001 degrees of longitude is 23.3 pixels,
    // and north is up until the map turns.
    MapViewport v;
    v.size = QSizeF(400, 400);
    v.center = MapGeometry::MKMapPointForCoordinate(0, 0);
    // 256 * 2^15 = 8,388,608 pixels round the world. Divided by 360 that is about 23,301.7 pixels
    // per degree, so 0.001 degrees is about 23.3 pixels right of x = 200.
    EXPECT_NEAR(v.pointForCoordinate({0, 0.001})->x() - 200, 256 * std::exp2(15) / 360 * 0.001, 1e-6);
    // Screen y grows downward, so a point north of the centre has y below 200.
    EXPECT_LT(v.pointForCoordinate({0.001, 0})->y(), 200);
    v.rotation = 90;   // turned clockwise: north now points right
    EXPECT_GT(v.pointForCoordinate({0.001, 0})->x(), 200);
    EXPECT_FALSE(v.pointForCoordinate({91, 0}).has_value());
}

// The zoom range is 3 to 20. A value above it clamps to 20 and one below clamps to 3. NaN is
// ignored and leaves the previous level.
TEST_F(MapViewTest, StartsAtZoomFifteenAndClampsZoom) {
    EXPECT_EQ(MKMapView().zoomLevel(), 15);
    map.setZoomLevel(25);
    EXPECT_EQ(map.zoomLevel(), 20);
    map.setZoomLevel(NAN);
    EXPECT_EQ(map.zoomLevel(), 20);
    map.setZoomLevel(1);
    EXPECT_EQ(map.zoomLevel(), 3);
}

TEST_F(MapViewTest, DragPansWheelAndPinchZoomAroundTheFingers) {
    const CLLocationCoordinate2D target{30.2761, 120.1571};
    const QPointF start = at(target);
    mouse(QEvent::MouseButtonPress, start);
    mouse(QEvent::MouseMove, start + QPointF(20, 10));
    mouse(QEvent::MouseMove, start + QPointF(60, -40));
    mouse(QEvent::MouseButtonRelease, start + QPointF(60, -40));
    // The drag moved the map by the sum of the move deltas, (60, -40), not by the last step alone.
    EXPECT_NEAR(at(target).x(), start.x() + 60, 1e-6);
    EXPECT_NEAR(at(target).y(), start.y() - 40, 1e-6);
    EXPECT_TRUE(delegate.events.isEmpty()) << "a drag is not a tap";

    // The wheel zooms half a level per notch, keeping the point under the cursor.
    const QPointF cursor(100, 150);
    const CLLocationCoordinate2D under = map.convertPoint(cursor);
    // An angle delta of 240 is two standard 120-unit notches. At half a level each, 15 becomes 16.
    QWheelEvent wheel(cursor, map.mapToGlobal(cursor), {}, QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&map, &wheel);
    EXPECT_DOUBLE_EQ(map.zoomLevel(), 16);
    EXPECT_NEAR(at(under).x(), cursor.x(), 1e-6);
    EXPECT_NEAR(at(under).y(), cursor.y(), 1e-6);

    // Two fingers spreading to twice their distance zoom in one level.
    QPointingDevice device(QStringLiteral("touch"), 42, QInputDevice::DeviceType::TouchScreen,
                           QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 2, 0);
    const auto touch = [&](QEvent::Type type, QPointF a, QPointF b, QEventPoint::State state) {
        QList<QEventPoint> points{QEventPoint(1, state, a, map.mapToGlobal(a)), QEventPoint(2, state, b, map.mapToGlobal(b))};
        QTouchEvent e(type, &device, Qt::NoModifier, points);
        QCoreApplication::sendEvent(&map, &e);
    };
    const QPointF mid(180, 300);
    // The fingers spread from 100 to 200 pixels apart. A ratio of 2 is log2(2) = 1 level, so 16
    // becomes 17. Their midpoint stays fixed, so the coordinate under it does not move. Both
    // fingers stay on one horizontal line, so there is no rotation.
    const CLLocationCoordinate2D atMid = map.convertPoint(mid);
    touch(QEvent::TouchBegin, mid - QPointF(50, 0), mid + QPointF(50, 0), QEventPoint::State::Pressed);
    touch(QEvent::TouchUpdate, mid - QPointF(100, 0), mid + QPointF(100, 0), QEventPoint::State::Updated);
    touch(QEvent::TouchEnd, mid - QPointF(100, 0), mid + QPointF(100, 0), QEventPoint::State::Released);
    EXPECT_NEAR(map.zoomLevel(), 17, 1e-9);
    EXPECT_NEAR(at(atMid).x(), mid.x(), 1e-6);
    EXPECT_NEAR(map.rotationDegree(), 0, 1e-9);
}

TEST_F(MapViewTest, TapSelectsTheMarkerUnderTheFingerAndOpensItsCallout) {
    const auto a = place(QStringLiteral("1:武林广场"), {30.2712, 120.1640}, QStringLiteral("到达武林广场"));
    const auto b = place(QStringLiteral("2:龙翔桥"), {30.2612, 120.1668});
    map.addAnnotations({a, b});
    EXPECT_EQ(delegate.viewRequests, 2);
    ASSERT_NE(map.viewForAnnotation(a), nullptr);

    // A tap a few pixels off the projected point still lands on the 16-pixel marker image.
    map.tapAtPoint(at(a->coordinate) + QPointF(3, -3));
    EXPECT_EQ(map.selectedAnnotations(), QList<std::shared_ptr<MKAnnotation>>{a});
    ASSERT_NE(map.calloutView(), nullptr);
    EXPECT_EQ(map.calloutView()->title(), a->title);
    EXPECT_EQ(map.calloutView()->subtitle(), a->subtitle);
    EXPECT_LT(map.calloutView()->geometry().bottom(), at(a->coordinate).y()) << "the callout sits above its marker";
    // The right accessory button logs the "button:" event while the callout is open.
    map.calloutView()->rightButton()->click();

    map.tapAtPoint(at(b->coordinate));   // another marker: the first is deselected first
    map.tapAtPoint(QPointF(5, 5));       // empty map: deselect
    EXPECT_EQ(delegate.events, (QStringList{"select:1:武林广场", "button:1:武林广场", "deselect:1:武林广场",
                                            "select:2:龙翔桥", "deselect:2:龙翔桥"}));
    EXPECT_EQ(map.calloutView(), nullptr);
    EXPECT_TRUE(map.selectedAnnotations().isEmpty());

    // Removing the selected marker deselects it; its view goes back for reuse.
    map.selectAnnotation(b);
    map.removeAnnotation(b);
    EXPECT_EQ(delegate.events.last().toStdString(), "deselect:2:龙翔桥");
    map.addAnnotation(place(QStringLiteral("3"), kCentre));
    EXPECT_EQ(delegate.reused, 1);
    EXPECT_EQ(map.annotations().size(), 2);
}

TEST_F(MapViewTest, LongPressGivesTheCoordinateUnlessTheFingerMoves) {
    const QPointF p(120, 200);
    const CLLocationCoordinate2D expected = map.convertPoint(p);
    mouse(QEvent::MouseButtonPress, p);
    // Advances the RunLoop clock past the long-press delay while the button is still down.
    RunLoop::advance(MKMapView::kLongPressSeconds);
    mouse(QEvent::MouseButtonRelease, p);
    ASSERT_EQ(delegate.events, QStringList{"longPress"});   // and no tap afterwards
    EXPECT_NEAR(delegate.pressed.latitude, expected.latitude, 1e-9);
    EXPECT_NEAR(delegate.pressed.longitude, expected.longitude, 1e-9);

    delegate.events.clear();
    // This time the press drifts 30 pixels before the delay passes. No long press fires even
    // though the clock then runs a full second, and the release after a move is not a tap either.
    mouse(QEvent::MouseButtonPress, p);
    mouse(QEvent::MouseMove, p + QPointF(30, 0));
    RunLoop::advance(1);
    mouse(QEvent::MouseButtonRelease, p + QPointF(30, 0));
    EXPECT_TRUE(delegate.events.isEmpty());
}

TEST_F(MapViewTest, SnapshotShowsLinesAndMarkersWhereTheirCoordinatesProject) {
    const CLLocationCoordinate2D from{30.2700, 120.1500}, to{30.2780, 120.1600};
    map.addOverlay(MKPolyline::polylineWithCoordinates({from, to}, QStringLiteral("station_polyline")));
    const auto mark = place(QStringLiteral("站"), {30.2760, 120.1520});
    map.addAnnotation(mark);
    const QImage shot = map.takeSnapshot();
    ASSERT_EQ(shot.size(), QSize(375, 600));
    // Both ends project with the same Mercator mapping and the segment is drawn straight between
    // them. So the pixel midpoint of the projected ends lies on the 6-pixel stroke.
    const QPointF mid = (at(from) + at(to)) / 2;
    EXPECT_TRUE(near(shot.pixelColor(mid.toPoint()), delegate.lineColour)) << shot.pixelColor(mid.toPoint()).name().toStdString();
    EXPECT_TRUE(near(shot.pixelColor(at(mark->coordinate).toPoint()), delegate.markColour));
    // A pixel at the left edge, away from the line and the marker, must look like neither delegate
    // colour.
    const QColor background = shot.pixelColor(5, 300);
    EXPECT_FALSE(near(background, delegate.lineColour));
    EXPECT_FALSE(near(background, delegate.markColour));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("map.png"));
    ASSERT_TRUE(map.saveSnapshot(path));
    EXPECT_EQ(QImage(path).size(), shot.size());
}

TEST_F(MapViewTest, DrawsOnlyWhatIsInViewAndProjectsLinesOncePerZoom) {
    QList<CLLocationCoordinate2D> course;
    // 2000 points stepping 0.00001 degrees in both latitude and longitude: a diagonal 0.02 degrees
    // long through the view.
    for (int i = 0; i < 2000; ++i) course << CLLocationCoordinate2D{30.26 + i * 0.00001, 120.15 + i * 0.00001};
    map.addOverlay(MKPolyline::polylineWithCoordinates(course));
    map.addOverlay(MKPolyline::polylineWithCoordinates({{31.5, 121.5}, {31.6, 121.6}}));   // far away
    map.addAnnotation(place(QStringLiteral("近"), kCentre));
    map.addAnnotation(place(QStringLiteral("远"), {31.5, 121.5}));
    (void)map.takeSnapshot();
    // Culling: only the nearby annotation and the nearby overlay are painted. The pair at 31.5,
    // 121.5 lies outside the view.
    EXPECT_EQ(map.paintStats().annotations, 1);
    EXPECT_EQ(map.paintStats().overlays, 1);
    // The projection count after the first snapshot is the baseline. Panning keeps it, a new zoom
    // level adds 2, and reloadMap adds 2 more.
    const int projections = map.paintStats().projections;
    EXPECT_EQ(projections, 2);

    map.panBy(QPointF(40, 25));
    (void)map.takeSnapshot();
    EXPECT_EQ(map.paintStats().projections, projections) << "panning reuses the projection";
    map.setZoomLevel(14);
    (void)map.takeSnapshot();
    EXPECT_EQ(map.paintStats().projections, projections + 2);
    map.reloadMap();
    (void)map.takeSnapshot();
    EXPECT_EQ(map.paintStats().projections, projections + 4);
    // 2 views at the first add plus 2 more after reloadMap gives 4.
    EXPECT_EQ(delegate.viewRequests, 4) << "reloadMap asks the views again";
}

// A long winding course at a close zoom, most of it outside the view: what the map draws
// (simplified, only the stretches in view) looks as every one of its points stroked would.
TEST_F(MapViewTest, ALongCourseDrawsAsEveryOneOfItsPointsWould) {
    QList<CLLocationCoordinate2D> course;
    double lat = 30.262, lng = 120.140, heading = 0.3;
    for (int i = 0; i < 1500; ++i) {
        // The heading turns sharply (0.45 rad a step) for 3 steps in every 40 and gently (0.02)
        // otherwise. The turn direction flips every 40 steps, so the course winds back and forth.
        heading += (i % 40 < 3 ? 0.45 : 0.02) * (i % 80 < 40 ? 1 : -1);
        lat += 0.000025 * std::sin(heading);
        lng += 0.000029 * std::cos(heading);
        course << CLLocationCoordinate2D{lat, lng};
    }
    map.setCenterCoordinate(course[750]);
    map.setZoomLevel(16.6);
    const QImage bare = map.takeSnapshot();
    map.addOverlay(MKPolyline::polylineWithCoordinates(course));
    const QImage drawn = map.takeSnapshot();
    // The reference strokes every point of the course with the renderer's width, colour, round
    // caps and round joins, on a copy of the map without the overlay.
    QImage expected = bare.copy();
    {
        QPainter p(&expected);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(delegate.lineColour, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPolygonF all;
        for (const auto& c : course) all << *map.convertCoordinate(c);
        p.drawPolyline(all);
    }
    // line counts the pixels the reference stroke changed. differ counts pixels where any channel
    // of the reference and the map's drawing differs by more than 48. Fewer than 1% of line may
    // differ.
    int line = 0, differ = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const QColor e = expected.pixelColor(x, y), d = drawn.pixelColor(x, y);
            if (e != bare.pixelColor(x, y)) ++line;
            const int diff = std::max({std::abs(e.red() - d.red()), std::abs(e.green() - d.green()), std::abs(e.blue() - d.blue())});
            if (diff > 48) ++differ;
        }
    EXPECT_GT(line, 3000) << "the course crosses the view";
    EXPECT_LT(differ, line / 100) << differ << " of " << line << " pixels differ";
}

TEST_F(MapViewTest, ACalloutNearASideStaysInsideTheMapAndPointsAtItsMarker) {
    // At x = 355 the callout would overflow the right edge, and at x = 20 the left edge. It must
    // shift inside 0 to width - 1 while its tip stays within a pixel of the marker's x. 187.5 is
    // the centred case.
    for (const double x : {355.0, 20.0, 187.5}) {
        const auto a = place(QStringLiteral("起点:火车东站"), map.convertPoint(QPointF(x, 300)), QStringLiteral("杭州东站东广场"));
        map.addAnnotation(a);
        map.selectAnnotation(a);
        MKCalloutView* callout = map.calloutView();
        ASSERT_NE(callout, nullptr);
        const QRect box = callout->geometry();
        EXPECT_GE(box.left(), 0) << x;
        EXPECT_LE(box.right(), map.width() - 1) << x;
        EXPECT_NEAR(callout->tip().x(), x, 1.0) << x;
        // The box must be wider than the title text, measured in the font of the label named
        // "calloutTitle".
        EXPECT_GT(box.width(), QFontMetrics(callout->findChild<QLabel*>("calloutTitle")->font()).horizontalAdvance(a->title)) << x;
        // Removing each marker keeps the next round's callout from meeting the previous one.
        map.removeAnnotation(a);
    }
}

TEST_F(MapViewTest, ShowCoordinatesFitsThemAllAndCalloutsRenderChinese) {
    const QList<CLLocationCoordinate2D> stops{{30.2906, 120.2126}, {30.2712, 120.1640}, {30.2442, 120.1812}};
    // With 40 pixels of padding, every stop must fall between 40 and 335 across and between 40 and
    // 560 down, with a pixel of slack.
    map.showCoordinates(stops, 40);
    for (const auto& c : stops) {
        const QPointF p = at(c);
        EXPECT_GE(p.x(), 39.0);
        EXPECT_LE(p.x(), 336.0);
        EXPECT_GE(p.y(), 39.0);
        EXPECT_LE(p.y(), 561.0);
    }
    const auto a = place(QStringLiteral("火车东站"), stops[0]);
    map.addAnnotation(a);
    map.selectAnnotation(a);
    ASSERT_NE(map.calloutView(), nullptr);
    EXPECT_TRUE(QFontMetrics(map.calloutView()->font()).inFont(QChar(0x7AD9))) << "a CJK font is installed";
    // The callout is drawn into the snapshot: white bubble pixels above the marker.
    const QImage shot = map.takeSnapshot();
    const QRect bubble = map.calloutView()->geometry();
    // Four pixels inside the callout's top-left corner, the snapshot must show the bubble's pure
    // white.
    EXPECT_EQ(shot.pixelColor(bubble.left() + 4, bubble.top() + 4), QColor(Qt::white));
}

}  // namespace
