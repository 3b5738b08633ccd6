// The line map: stops, course and buses drawn where their coordinates project; bus markers
// replaced on "receviceRealtime" while the map is shown, and left alone once it is covered;
// the map opened from the line screen follows its refreshes.
#include "map_fixture.h"

#include "protocol/RTimeBusObj.h"
#include "realtime/RealtimeViewController.h"

#include <QDir>

namespace {

struct Stop {
    const char* name;
    double lat;
    double lng;
};
// B1路 towards 武林广场, device coordinates.
constexpr Stop kB1[] = {{"火车东站", 30.2906, 120.2126}, {"新塘", 30.2868, 120.2049}, {"景芳", 30.2826, 120.1975},
                        {"秋涛北路", 30.2785, 120.1902}, {"建国北路", 30.2758, 120.1818}, {"中河北路", 30.2741, 120.1733},
                        {"武林广场", 30.2712, 120.1640}};

CLLocationCoordinate2D mapOf(double lat, double lng) { return MapPlanDrawing::deviceToMap(lat, lng); }

RTimeBusObj vehicle(const char* number, int index, const char* status, CLLocationCoordinate2D at) {
    RTimeBusObj b;
    b.busNumber = QString::fromUtf8(number);
    b.stationIndex = index;
    b.statusType = QString::fromLatin1(status);
    b.stationName = QString::fromUtf8(kB1[index].name);
    b.bus_lat = at.latitude;
    b.bus_lng = at.longitude;
    return b;
}

// A bus halfway between two stops (map coordinates).
CLLocationCoordinate2D between(int a, int b, double f = 0.5) {
    const auto p = mapOf(kB1[a].lat, kB1[a].lng), q = mapOf(kB1[b].lat, kB1[b].lng);
    return {p.latitude + (q.latitude - p.latitude) * f, p.longitude + (q.longitude - p.longitude) * f};
}

RealtimeMapViewController* lineMap(const QList<RTimeBusObj>& buses, int selected = 2) {
    QStringList names, lats, lngs;
    QList<PointDouble> shape;
    for (int i = 0; i < 7; ++i) {
        const auto c = mapOf(kB1[i].lat, kB1[i].lng);
        names << QString::fromUtf8(kB1[i].name);
        lats << QString::number(c.latitude, 'f', 6);
        lngs << QString::number(c.longitude, 'f', 6);
        if (i > 0)
            for (int k = 1; k <= 4; ++k) {
                const auto m = between(i - 1, i, k / 5.0);
                shape << PointDouble{m.longitude, m.latitude};
            }
        shape << PointDouble{c.longitude, c.latitude};
    }
    auto* s = new RealtimeMapViewController();
    s->intent = {{"mapType", 1},
                 {"rTimeBus", QVariant::fromValue(buses)},
                 {"routeNumber", QStringLiteral("B1路")},
                 {"upperOrDown", "0"},
                 {"stationNames", names},
                 {"stationLats", lats},
                 {"stationLngs", lngs},
                 {"nihePoints", QVariant::fromValue(shape)},
                 {"focusPointLat", static_cast<double>(lats[selected].toFloat())},
                 {"focusPointLng", static_cast<double>(lngs[selected].toFloat())},
                 {"selectedStationIndex", selected}};
    return s;
}

bool greenish(const QColor& c) { return c.green() > c.red() + 40 && c.green() > c.blue() + 20; }
bool reddish(const QColor& c) { return c.red() > c.green() + 80 && c.red() > c.blue() + 80; }
bool bluish(const QColor& c) { return c.blue() > c.red() + 80 && c.blue() > c.green() + 40; }

void postBuses(const QList<RTimeBusObj>& buses, const char* route = "B1路", const char* direction = "0") {
    NotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("receviceRealtime"), QVariant::fromValue(buses),
        {{QStringLiteral("routeNumber"), QString::fromUtf8(route)}, {QStringLiteral("upperOrDown"), QString::fromLatin1(direction)}});
}

QStringList busTitles(const QList<std::shared_ptr<CustomAnnotation>>& buses) {
    QStringList out;
    for (const auto& b : buses) out << b->title + QLatin1Char('|') + b->subtitle;
    return out;
}

using MapLineTest = MapTest;

TEST_F(MapLineTest, SnapshotShowsTheCourseStopsAndBusesWhereTheyProject) {
    const QList<RTimeBusObj> buses{vehicle("浙A-31001", 3, "1", between(2, 3)), vehicle("浙A-31002", 5, "0", mapOf(kB1[5].lat, kB1[5].lng))};
    app->mapView->setZoomLevel(19);   // where an earlier map left the shared view
    auto s = openMap(lineMap(buses));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->title(), "实时地图");
    EXPECT_EQ(app->mapView->parentWidget(), s->mapContainer.data());
    // The whole line in view with a margin, whatever zoom the shared map was left at.
    const QRectF inside = QRectF(app->mapView->rect()).adjusted(20, 20, -20, -20);
    for (int i = 0; i < s->stationLats.size(); ++i) {
        const auto p = app->mapView->convertCoordinate({s->stationLats[i].toDouble(), s->stationLngs[i].toDouble()});
        ASSERT_TRUE(p.has_value());
        EXPECT_TRUE(inside.contains(*p)) << "stop " << i;
    }

    ASSERT_EQ(markers(CustomAnnotation::kStation).size(), 7);
    const auto stops = markers(CustomAnnotation::kStation);
    EXPECT_EQ(stops[0]->title, "1:火车东站");
    EXPECT_EQ(stops[0]->object.toString(), "start");
    EXPECT_EQ(stops[6]->object.toString(), "end");
    EXPECT_TRUE(stops[2]->selected);
    ASSERT_EQ(lines("station_polyline").size(), 1);
    EXPECT_EQ(lines("station_polyline")[0]->pointCount(), 31);
    EXPECT_EQ(busTitles(markers(CustomAnnotation::kBus)), (QStringList{"浙A-31001|驶往秋涛北路", "浙A-31002|到达中河北路"}));

    const QImage shot = snapshot(QStringLiteral("line-map"));
    ASSERT_FALSE(shot.isNull());
    // The course: green between 新塘 and 景芳 where no marker sits.
    const QPointF course = at(between(1, 2, 0.3));
    EXPECT_TRUE(greenish(shot.pixelColor(course.toPoint()))) << shot.pixelColor(course.toPoint()).name().toStdString();
    // The waiting stop: a red disc on its point.
    const QPointF waiting = at(stops[2]->coordinate);
    EXPECT_TRUE(reddish(shot.pixelColor(waiting.toPoint()))) << shot.pixelColor(waiting.toPoint()).name().toStdString();
    // A plain stop: white with a green ring.
    const QPointF plain = at(stops[3]->coordinate);
    ASSERT_TRUE(QRectF(shot.rect()).contains(plain));
    EXPECT_EQ(shot.pixelColor(plain.toPoint()), QColor(Qt::white));
    EXPECT_TRUE(greenish(shot.pixelColor((plain + QPointF(5.5, 0)).toPoint())));
    // A moving bus: the blue badge around its point (its middle is the white bus picture).
    const QPointF moving = at({buses[0].bus_lat, buses[0].bus_lng});
    EXPECT_TRUE(bluish(shot.pixelColor((moving + QPointF(-8.5, 0)).toPoint())));
    // The first stop's pin stands on its point: green head above it.
    const QPointF first = at(stops[0]->coordinate);
    if (QRectF(shot.rect()).contains(first - QPointF(8, 20))) {
        EXPECT_TRUE(greenish(shot.pixelColor((first - QPointF(8, 20)).toPoint())));
    }
    // Away from everything: the neutral background.
    const QColor background = shot.pixelColor(3, 3);
    EXPECT_FALSE(greenish(background) || reddish(background) || bluish(background));
}

TEST_F(MapLineTest, BusMarkersFollowRealtimeWhileShownOnly) {
    auto s = openMap(lineMap({vehicle("浙A-31001", 3, "1", between(2, 3))}));
    ASSERT_TRUE(s);
    ASSERT_EQ(s->realtimeBusArray.size(), 1);

    postBuses({vehicle("浙A-31001", 4, "1", between(3, 4)), vehicle("浙A-31003", 1, "2", mapOf(kB1[1].lat, kB1[1].lng))});
    EXPECT_EQ(busTitles(markers(CustomAnnotation::kBus)), (QStringList{"浙A-31001|驶往建国北路", "浙A-31003|离开新塘"}));
    EXPECT_EQ(s->realtimeBusArray.size(), 2);
    EXPECT_EQ(markers(CustomAnnotation::kStation).size(), 7) << "only the buses are replaced";

    // Buses of another line or direction are not drawn here.
    postBuses({vehicle("浙A-37001", 1, "1", between(0, 1))}, "7路");
    postBuses({vehicle("浙A-31009", 1, "1", between(0, 1))}, "B1路", "1");
    EXPECT_EQ(s->realtimeBusArray.size(), 2);

    // Covered by another screen: the posts change nothing.
    nav->pushViewController(new StandInScreen("cover"), false);
    driver().settle();
    postBuses({vehicle("浙A-31005", 6, "0", mapOf(kB1[6].lat, kB1[6].lng))});
    EXPECT_EQ(s->realtimeBusArray.size(), 2);
    EXPECT_EQ(busTitles(s->realtimeBusArray), (QStringList{"浙A-31001|驶往建国北路", "浙A-31003|离开新塘"}));

    // Shown again: drawn anew and following the posts again.
    nav->popViewControllerAnimated(false);
    driver().settle();
    EXPECT_EQ(markers(CustomAnnotation::kBus).size(), 2);
    postBuses({vehicle("浙A-31005", 6, "0", mapOf(kB1[6].lat, kB1[6].lng))});
    EXPECT_EQ(busTitles(markers(CustomAnnotation::kBus)), (QStringList{"浙A-31005|到达武林广场"}));

    // An open bus callout stays open across a refresh while its vehicle is still there.
    const auto bus = markers(CustomAnnotation::kBus).first();
    app->mapView->selectAnnotation(bus, false);
    postBuses({vehicle("浙A-31005", 5, "1", between(4, 5)), vehicle("浙A-31006", 2, "1", between(1, 2))});
    ASSERT_EQ(app->mapView->selectedAnnotations().size(), 1);
    EXPECT_EQ(app->mapView->selectedAnnotations().first()->title, "浙A-31005");
    EXPECT_NE(app->mapView->selectedAnnotations().first(), bus);   // the new marker of the same vehicle
    postBuses({vehicle("浙A-31006", 3, "1", between(2, 3))});   // it left the line
    EXPECT_TRUE(app->mapView->selectedAnnotations().isEmpty());

    // Going back stops the redrawing before the screen is gone.
    s->goBackAction();
    postBuses({});
    EXPECT_EQ(s ? s->realtimeBusArray.size() : 1, 1);
}

TEST_F(MapLineTest, TheLineScreensMapButtonOpensTheMapThatFollowsItsRefreshes) {
    ScreenFactory::registerScreen("RealtimeMapViewController", [] { return new RealtimeMapViewController(); });
    auto* line = new RealtimeViewController();
    line->busLineDirectionObj.routeNumber = QStringLiteral("B1路");
    line->busLineDirectionObj.upperOrDown = QStringLiteral("0");
    line->busLineDirectionObj.stationName = QStringLiteral("景芳");
    line->busLineDirectionObj.readAllStation = true;
    QPointer<RealtimeViewController> guard(line);
    show(line);
    settle(line);
    ASSERT_TRUE(guard && guard->model().hasStations());
    guard->goToMapButtonAction(2);
    driver().settle();
    auto* map = qobject_cast<RealtimeMapViewController*>(driver().topScreen());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->mapType, RealtimeMapViewController::kMapTypeLine);
    EXPECT_EQ(markers(CustomAnnotation::kStation).size(), 7);
    EXPECT_EQ(map->routeNumber, "B1路");

    // The line screen keeps refreshing under its map; each reply redraws the buses.
    QList<std::shared_ptr<CustomAnnotation>> before = map->realtimeBusArray;
    advance(guard.data(), app->rate);
    EXPECT_EQ(requests(CommandType::kLineRealtime), 2);
    EXPECT_FALSE(map->realtimeBusArray.isEmpty());
    EXPECT_NE(map->realtimeBusArray, before) << "new markers for the new reply";
}

}  // namespace
