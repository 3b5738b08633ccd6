// The plan map of RealtimeMapViewController: the plan taken out of the plan list, the stop
// lists of its lines (command 26, kept in the application object), its walks, and the drawing
// of its ridden lines, stops and walks.
#include "realtime/RealtimeMapViewController.h"

#include "platform/Log.h"
#include "platform/MapSearch.h"
#include "platform/ui/MKMapView.h"
#include "platform/ui/MKPolyline.h"
#include "protocol/CommandTypes.h"
#include "protocol/HttpProcessor.h"
#include "realtime/BusLineStationsCache.h"
#include "realtime/MapAnnotations.h"
#include "realtime/MapMarkerViews.h"
#include "realtime/MapPlanDrawing.h"
#include "shell/AppDelegate.h"

#include <cmath>

namespace {
// Margin handed to mapView->showCoordinates when showWholePlan fits the whole plan into view.
constexpr double kPlanPadding = 50;
// Tolerance on each axis separately, used both to match the focus point to a plan marker and to
// find the marker that was open before a redraw.
constexpr double kSamePlace = 1e-5;   // degrees, about a metre
}  // namespace

// Starts a new plan: all plan state is reset first, so an out-of-range or unreadable plan leaves
// no stop lists, walks or walk requests behind. initHcStations runs before drawAll, so stop lists
// already in the application object are drawn straight away; missing ones and walks come later
// through HttpRequestSucess and onRouteSearchDone, each of which redraws.
void RealtimeMapViewController::showTransferInMap() {
    m_planStarted = true;
    // Each stop-list request carries this number, so a reply asked for an earlier plan is still
    // cached but not drawn, and a duplicate check in sendHttp_Read_LF_Stations only matches
    // requests of this plan.
    ++m_planGeneration;
    detail_Transfer.reset();
    detail_WalkStationParam.reset();
    busLineStations1.reset();
    busLineStations2.reset();
    walkRouteResultVector.clear();
    // Forgetting the walk request numbers makes onRouteSearchDone ignore walks still on their way
    // for the previous plan.
    m_walkRequests.clear();
    if (detail_Transfer_Index < 0 || detail_Transfer_Index >= dataList.size()) {
        Log::line(QStringLiteral("plan %1 is not in the list of %2").arg(detail_Transfer_Index).arg(dataList.size()));
        return;   // nothing to draw
    }
    // The pair holds the transfer (first) and the walk and boarding-stop data (second); nullopt
    // when the row has neither.
    const auto plan = MapPlanDrawing::planAt(dataList, detail_Transfer_Index);
    if (!plan) {
        Log::line(QStringLiteral("plan %1 has no transfer or walks").arg(detail_Transfer_Index));
        return;
    }
    detail_Transfer = plan->first;
    detail_WalkStationParam = plan->second;
    initHcStations();
    drawAll();
}

// The device position as latitude then longitude; nullopt when there is no application object or
// isCurrentLngLat() is false.
std::optional<CLLocationCoordinate2D> RealtimeMapViewController::currentPosition() const {
    const AppDelegate* app = AppDelegate::app();
    if (!app || !isCurrentLngLat()) return std::nullopt;
    return CLLocationCoordinate2D{app->currentLat, app->currentLng};
}

// Asks for the stop lists of the plan's lines and starts one walking search for each walking leg,
// returning the number of legs asked for (0 without a plan). The start and end points come from
// the application object's startPoint and endPoint, with the current position passed along to
// pointOf; without an application object both are nullopt.
int RealtimeMapViewController::initHcStations() {
    if (!detail_Transfer || !detail_WalkStationParam) return 0;
    readRouteStations();
    const AppDelegate* app = AppDelegate::app();
    const auto here = currentPosition();
    const auto start = app ? MapPlanDrawing::pointOf(app->startPoint, here) : std::nullopt;
    const auto end = app ? MapPlanDrawing::pointOf(app->endPoint, here) : std::nullopt;
    const auto legs = MapPlanDrawing::walkingLegs(*detail_Transfer, *detail_WalkStationParam, start, end);
    // Each leg's path arrives later in onRouteSearchDone, in any order.
    for (const auto& leg : legs) walkFrom(leg.from, leg.to);
    return static_cast<int>(legs.size());
}

// Looks the stop list up in the application object's busLineAndStations cache by route and
// direction; nullopt when absent or when there is no application object.
std::optional<BusLineStations> RealtimeMapViewController::getBusLineStations(const QString& route,
                                                                            const QString& direction) const {
    const AppDelegate* app = AppDelegate::app();
    return app ? BusLineStationsCache::getBusLineStations(app->busLineAndStations, route, direction) : std::nullopt;
}

void RealtimeMapViewController::readRouteStations() {
    if (!detail_Transfer) return;
    const Transfer& t = *detail_Transfer;
    readRouteFlag = 0;
    if (!busLineStations1) {
        const QString route = getStartRouteNumber(t);
        if (const auto kept = getBusLineStations(route, t.startUpperOrDown)) {
            busLineStations1 = kept;
        } else {
            readRouteFlag = 1;
            sendHttp_Read_LF_Stations(route, t.startUpperOrDown);
            return;   // the second line is asked for when the first has come
        }
    }
    if (t.transferType == 1 && !busLineStations2) {
        const QString route = getEndRouteNumber(t);
        if (const auto kept = getBusLineStations(route, t.endUpperOrDown)) {
            busLineStations2 = kept;
        } else {
            readRouteFlag = 2;
            sendHttp_Read_LF_Stations(route, t.endUpperOrDown);
        }
    }
}

// Keeps one stop-list request out at a time. A request for the same route, direction and plan
// number as the one outstanding is not sent again; any other outstanding request is cancelled and
// replaced.
void RealtimeMapViewController::sendHttp_Read_LF_Stations(const QString& route, const QString& direction) {
    if (m_stationsRequest) {
        const QVariantMap asked = m_stationsRequest->requestParam().toMap();
        if (asked.value(QStringLiteral("routeNumber")) == route && asked.value(QStringLiteral("upperOrDown")) == direction &&
            asked.value(QStringLiteral("plan")).toULongLong() == m_planGeneration)
            return;   // on its way already
        m_stationsRequest->cancel();
    }
    // blqp is reset before filling, so no field from an earlier request goes out with this one.
    blqp = BusLineQueryParam();
    blqp.routeNumber = route;
    blqp.upperOrDown = direction;
    auto* processor = new HttpProcessor(blqp, CommandType::kBusLineStations, this);
    // Route, direction and plan number travel with the request, so the reply can be filed under
    // the right line and dropped from drawing if the plan changed meanwhile.
    processor->setRequestParam(QVariantMap{{QStringLiteral("routeNumber"), route},
                                           {QStringLiteral("upperOrDown"), direction},
                                           {QStringLiteral("plan"), m_planGeneration}});
    m_stationsRequest = processor;
    processor->beginRequest();
}

// Handles only stop-list replies. The decoded list is cached in the application object before the
// plan number check, so a list asked for an earlier plan still serves later plans from the cache.
// An undecodable reply stops the chain: the second line is not asked for.
void RealtimeMapViewController::HttpRequestSucess(const HttpReply&, const QByteArray& sourceBin, int32_t commandType,
                                                  HttpProcessor* processor) {
    if (commandType != CommandType::kBusLineStations || !processor) return;
    if (m_stationsRequest == processor) m_stationsRequest = nullptr;   // answered: the next line may be asked
    const QVariantMap asked = processor->requestParam().toMap();
    const QString route = asked.value(QStringLiteral("routeNumber")).toString();
    const QString direction = asked.value(QStringLiteral("upperOrDown")).toString();
    const auto stations = BusLineStationsCache::decodeReply(sourceBin, route, direction);
    if (!stations) {
        Log::line(QStringLiteral("stop list of %1 (%2) does not read").arg(route, direction));
        return;
    }
    if (AppDelegate* app = AppDelegate::app()) BusLineStationsCache::store(app->busLineAndStations, *stations);
    if (asked.value(QStringLiteral("plan")).toULongLong() != m_planGeneration) return;   // kept, not drawn
    // After filing, readRouteStations may send the request for the second line; drawAll then shows
    // what is there so far.
    fileStations(*stations, route, direction);
    readRouteStations();
    drawAll();
}

// A stop list goes under the line of the plan it was asked for, never under the other one.
void RealtimeMapViewController::fileStations(const BusLineStations& stations, const QString& route,
                                             const QString& direction) {
    // Both route and direction must match, and only an empty slot is filled; the second slot only
    // for transferType 1.
    if (!detail_Transfer) return;
    const Transfer& t = *detail_Transfer;
    if (!busLineStations1 && route == getStartRouteNumber(t) && direction == t.startUpperOrDown) {
        busLineStations1 = stations;
        return;
    }
    if (t.transferType == 1 && !busLineStations2 && route == getEndRouteNumber(t) && direction == t.endUpperOrDown)
        busLineStations2 = stations;
}

// Without a search object no walk is asked and that leg is never drawn. The request number the
// search returns is kept so that only replies for this plan's walks are drawn.
void RealtimeMapViewController::walkFrom(const CLLocationCoordinate2D& from, const CLLocationCoordinate2D& to) {
    if (!search) return;
    search->setDelegate(this);
    AMapWalkingRouteSearchRequest request;
    request.origin = from;
    request.destination = to;
    m_walkRequests.insert(search->AMapWalkingRouteSearch(request));
}

// Builds the walk from its origin, each step polyline of the first path only, then its
// destination, so the drawn walk meets the given ends exactly.
void RealtimeMapViewController::onRouteSearchDone(const AMapWalkingRouteSearchRequest& request,
                                                  const AMapRouteSearchResponse& response) {
    // remove returns false for a number not kept, which is how replies from an earlier plan are
    // told apart.
    if (!m_walkRequests.remove(request.requestNumber)) return;   // not this plan's walk
    QList<CLLocationCoordinate2D> points;
    if (!response.route.paths.isEmpty()) {
        points << request.origin;
        for (const AMapStep& step : response.route.paths.first().steps) points << AMapPolylineCoordinates(step.polyline);
        points << request.destination;
    }
    // With a path the list always holds at least the two ends, so this returns only when no path
    // came; that leg is then not retried.
    if (points.size() < 2) return;
    walkRouteResultVector << points;
    drawAll();
}

// Marker positions (points and stops) plus every point of every walk; the ridden line polylines
// themselves are not included.
QList<CLLocationCoordinate2D> RealtimeMapViewController::planCoordinates() const {
    QList<CLLocationCoordinate2D> all;
    for (const auto& a : m_planMarkers) all << a->coordinate;
    for (const auto& walk : walkRouteResultVector) all << walk;
    return all;
}

// The whole plan in view (its points, stops and walks, with a margin, and the point the map
// was opened for), whatever zoom the shared map view was left at; that point shows its name.
void RealtimeMapViewController::showWholePlan() {
    QList<CLLocationCoordinate2D> all = planCoordinates();
    std::optional<CLLocationCoordinate2D> focus;
    // A focus point of exactly 0 on both coordinates counts as none.
    if (focusPointLat != 0 || focusPointLng != 0) {
        const CLLocationCoordinate2D f{focusPointLat, focusPointLng};
        if (CLLocationCoordinate2DIsValid(f)) focus = f;
    }
    if (focus) all << *focus;
    if (all.isEmpty() || !drawsOnMap()) return;
    mapView->showCoordinates(all, kPlanPadding, 17);
    if (!focus) return;
    // Opens the first plan marker within kSamePlace of the focus on both axes; e.g. focus latitude
    // 31.230000 against a marker at 31.230004 differs by 4e-6, under 1e-5, so it matches if the
    // longitudes match too.
    for (const auto& a : m_planMarkers) {
        if (std::abs(a->coordinate.latitude - focus->latitude) < kSamePlace &&
            std::abs(a->coordinate.longitude - focus->longitude) < kSamePlace) {
            mapView->selectAnnotation(a, false);
            return;
        }
    }
}

// The single redraw entry used after a new plan, a stop list or a walk arrives.
void RealtimeMapViewController::drawAll() { drawHcRouteStationAndLine(); }

void RealtimeMapViewController::drawHcRouteStationAndLine() {
    // A marker whose name is open stays open when the plan is drawn anew (a stop list or a
    // walk that came later).
    std::optional<std::pair<QString, CLLocationCoordinate2D>> open;
    // Title and position are remembered rather than the marker itself, since every marker is
    // rebuilt below; if several plan markers are open, the last one found wins.
    if (mapView && drawsOnMap())
        for (const auto& chosen : mapView->selectedAnnotations())
            for (const auto& a : m_planMarkers)
                if (chosen == a) open = std::pair{a->title, a->coordinate};
    // Only this plan's markers and lines come off the shared map view; other annotations and
    // overlays stay.
    if (mapView && drawsOnMap()) {
        QList<std::shared_ptr<MKAnnotation>> markers(m_planMarkers.cbegin(), m_planMarkers.cend());
        QList<std::shared_ptr<MKOverlay>> lines(m_planLines.cbegin(), m_planLines.cend());
        mapView->removeAnnotations(markers);
        mapView->removeOverlays(lines);
    }
    // The lists are emptied even when nothing is drawn on the map, so they never hold markers of
    // an earlier drawing.
    m_planMarkers.clear();
    m_planLines.clear();
    // Without a plan the map is left with no plan drawing at all.
    if (!detail_Transfer || !detail_WalkStationParam) return;
    const AppDelegate* app = AppDelegate::app();
    const auto here = currentPosition();
    // Appends a marker and returns it, so callers can set its object.
    const auto marker = [this](qint64 type, const CLLocationCoordinate2D& c, const QString& title) {
        m_planMarkers << MapAnnotations::make(type, c, title);
        return m_planMarkers.last();
    };
    // Overlays are built in this order: walks, the first line's ridden part, then the second
    // line's (only for transferType 1).
    for (const auto& walk : walkRouteResultVector) addPolyline(walk, QLatin1String(MapMarkerViews::kWalkPolyline));
    if (busLineStations1) drawRoutePolyline(*busLineStations1, *detail_Transfer, true);
    if (busLineStations2 && detail_Transfer->transferType == 1) drawRoutePolyline(*busLineStations2, *detail_Transfer, false);

    // Start and end markers need the application object; their object is set to "start" and "end".
    if (app) {
        if (const auto start = MapPlanDrawing::pointOf(app->startPoint, here)) {
            auto a = marker(CustomAnnotation::kStartPoint, *start,
                            QStringLiteral("起点:%1").arg(app->startPoint.value(QStringLiteral("name")).toString()));
            a->object = QStringLiteral("start");
        }
        if (const auto end = MapPlanDrawing::pointOf(app->endPoint, here)) {
            auto a = marker(CustomAnnotation::kEndPoint, *end,
                            QStringLiteral("终点:%1").arg(app->endPoint.value(QStringLiteral("name")).toString()));
            a->object = QStringLiteral("end");
        }
    }
    const WalkStationParamObj& w = *detail_WalkStationParam;
    // Boarding and alighting stops come as texts; deviceTextToMap yields nullopt for positions it
    // cannot use, and then that marker is left out.
    if (const auto on = MapPlanDrawing::deviceTextToMap(w.startStationLat, w.startStationLng))
        marker(CustomAnnotation::kBoarding, *on, QStringLiteral("上车站:%1").arg(w.startStationName));
    if (const auto off = MapPlanDrawing::deviceTextToMap(w.endStationLat, w.endStationLng))
        marker(CustomAnnotation::kAlighting, *off, QStringLiteral("下车站:%1").arg(w.endStationName));
    // draw2HcRouteStationsName runs after draw2RouteStations because it is handed m_planMarkers,
    // which by then holds the stop markers.
    draw2RouteStations();
    draw2HcRouteStationsName();
    // Every marker goes onto the map in one pass, after all of them are built.
    for (const auto& a : m_planMarkers) addAnnotation(a);
    // Reopens the marker whose title equals the remembered one and whose position lies within
    // kSamePlace on both axes.
    if (open && mapView && drawsOnMap())
        for (const auto& a : m_planMarkers)
            if (a->title == open->first && std::abs(a->coordinate.latitude - open->second.latitude) < kSamePlace &&
                std::abs(a->coordinate.longitude - open->second.longitude) < kSamePlace) {
                mapView->selectAnnotation(a, false);
                break;
            }
}

// Adds the ridden stops of the first line and, for transferType 1, of the second.
void RealtimeMapViewController::draw2RouteStations() {
    if (!detail_Transfer) return;
    if (busLineStations1) drawRouteStations(*busLineStations1, *detail_Transfer, true);
    if (busLineStations2 && detail_Transfer->transferType == 1) drawRouteStations(*busLineStations2, *detail_Transfer, false);
}

// Names the boarding stop of each line that has a stop list, in the same order as
// draw2RouteStations.
void RealtimeMapViewController::draw2HcRouteStationsName() {
    if (!detail_Transfer) return;
    if (busLineStations1) drawHcRouteStationsName(*busLineStations1, *detail_Transfer, true);
    if (busLineStations2 && detail_Transfer->transferType == 1)
        drawHcRouteStationsName(*busLineStations2, *detail_Transfer, false);
}

// Appends the markers MapAnnotations::ridden builds for the ridden part of this line.
void RealtimeMapViewController::drawRouteStations(const BusLineStations& line, const Transfer& transfer, bool isStartRoute) {
    m_planMarkers << MapAnnotations::ridden(line, transfer, isStartRoute);
}

// The line to take, as the subtitle of the stop where it is boarded: the plan row's name for
// it, else the transfer's.
void RealtimeMapViewController::drawHcRouteStationsName(const BusLineStations& line, const Transfer& transfer,
                                                        bool isStartRoute) {
    // value() yields an empty map when the index is outside dataList, so the name then falls back
    // to the transfer's route number.
    const QVariantMap row = dataList.value(static_cast<qsizetype>(detail_Transfer_Index)).toMap();
    // The first line's key depends on the plan kind: "hc_start_route" for transferType 1,
    // "zd_route" otherwise; the second line always reads "hc_end_route".
    QString name = row.value(isStartRoute ? (transfer.transferType == 1 ? QStringLiteral("hc_start_route")
                                                                        : QStringLiteral("zd_route"))
                                          : QStringLiteral("hc_end_route"))
                       .toString();
    // A name of only whitespace counts as empty.
    if (name.trimmed().isEmpty()) name = isStartRoute ? getStartRouteNumber(transfer) : getEndRouteNumber(transfer);
    MapAnnotations::nameBoarding(m_planMarkers, line, transfer, isStartRoute, name);
}

// Cuts the line's shape to the span ridden between boarding and alighting (or the transfer point)
// and draws it with the style of the first or second line.
void RealtimeMapViewController::drawRoutePolyline(const BusLineStations& line, const Transfer& transfer, bool isStartRoute) {
    const MapPlanDrawing::RideSpan span = MapPlanDrawing::rideSpan(line, transfer, isStartRoute);
    const QList<PointDouble> ridden =
        MapPlanDrawing::getRouteStartToChangePoints(span, MapPlanDrawing::shapeOf(line), line);
    addPolyline(MapPlanDrawing::toCoordinates(ridden), QLatin1String(isStartRoute ? MapMarkerViews::kStationPolyline
                                                                                   : MapMarkerViews::kStationPolyline2));
}

