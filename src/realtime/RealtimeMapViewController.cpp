#include "realtime/RealtimeMapViewController.h"

#include "platform/Log.h"
#include "platform/MapSearch.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/MKAnnotationView.h"
#include "platform/ui/MKMapView.h"
#include "platform/ui/MKPolyline.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/URLOpener.h"
#include "protocol/CommandTypes.h"
#include "protocol/HttpProcessor.h"
#include "realtime/BusLineStationsCache.h"
#include "realtime/MapMarkerViews.h"
#include "realtime/MapPlanDrawing.h"
#include "realtime/MapPoisView.h"
#include "realtime/MapSearchAroundView.h"
#include "realtime/POIItemViewCell.h"
#include "shell/AppDelegate.h"
#include "shell/BusArrival.h"

#include <QLabel>
#include <QScrollArea>

#include <cmath>

namespace {

const QString kFailed = QStringLiteral("数据加载失败,请稍候再试...");
const QString kNoPosition = QStringLiteral("未能获取到您的位置，可能您不允许获取位置");
const QString kStopsKeyword = QStringLiteral("公交站");
constexpr double kPlanPadding = 50;

UIButton* makeButton(QWidget* parent, const char* name, const QString& title) {
    auto* b = new UIButton(title, parent);
    b->setObjectName(QLatin1String(name));
    b->setStyleSheet(QStringLiteral(
        "QPushButton { background: rgba(255,255,255,235); border: 1px solid #CCCCCC; border-radius: 4px;"
        " color: #333333; font-size: 13px; padding: 4px; }"));
    return b;
}

std::optional<CLLocationCoordinate2D> textCoordinate(const QString& lat, const QString& lng) {
    bool okLat = false, okLng = false;
    const CLLocationCoordinate2D c{lat.trimmed().toDouble(&okLat), lng.trimmed().toDouble(&okLng)};
    if (!okLat || !okLng || !CLLocationCoordinate2DIsValid(c) || (c.latitude == 0 && c.longitude == 0))
        return std::nullopt;
    return c;
}

QString busSubtitle(const RTimeBusObj& bus) {
    if (bus.statusType == QLatin1String(BusArrival::kAtStop)) return QStringLiteral("到达%1").arg(bus.stationName);
    if (bus.statusType == QLatin1String(BusArrival::kComing)) return QStringLiteral("驶往%1").arg(bus.stationName);
    return QStringLiteral("离开%1").arg(bus.stationName);
}

}  // namespace

RealtimeMapViewController::RealtimeMapViewController(QWidget* parent) : BaseUIViewController(parent) {
    setObjectName(QStringLiteral("RealtimeMapViewController"));
}

RealtimeMapViewController::~RealtimeMapViewController() {
    if (m_stationsRequest) m_stationsRequest->cancel();
    NotificationCenter::defaultCenter().removeObserver(this);
}

// ---------------------------------------------------------------- lifecycle

void RealtimeMapViewController::viewDidLoad() {
    BaseUIViewController::viewDidLoad();
    readIntent();
    buildViews();
}

void RealtimeMapViewController::readIntent() {
    const auto has = [this](const char* key) { return intent.contains(QLatin1String(key)); };
    const auto at = [this](const char* key) { return intent.value(QLatin1String(key)); };
    if (has("mapType")) mapType = at("mapType").toLongLong();
    if (has("rTimeBus")) rTimeBus = at("rTimeBus").value<QList<RTimeBusObj>>();
    if (has("routeNumber")) routeNumber = at("routeNumber").toString();
    if (has("upperOrDown")) upperOrDown = at("upperOrDown").toString();
    if (has("stationNames")) stationNames = at("stationNames").toStringList();
    if (has("stationLats")) stationLats = at("stationLats").toStringList();
    if (has("stationLngs")) stationLngs = at("stationLngs").toStringList();
    if (has("nihePoints")) nihePoints = at("nihePoints").value<QList<PointDouble>>();
    if (has("focusPointLat")) focusPointLat = at("focusPointLat").toDouble();
    if (has("focusPointLng")) focusPointLng = at("focusPointLng").toDouble();
    if (has("selectedStationIndex")) selectedStationIndex = at("selectedStationIndex").toLongLong();
    if (has("dataList")) dataList = at("dataList").toList();
    if (has("detail_Transfer_Index")) detail_Transfer_Index = at("detail_Transfer_Index").toLongLong();
    if (has("poiDict")) poiDict = at("poiDict").toMap();
}

void RealtimeMapViewController::buildViews() {
    mapContainer = new QWidget(this);
    mapContainer->setObjectName(QStringLiteral("mapContainer"));
    showTrafficButton = makeButton(this, "showTrafficButton", QStringLiteral("路况"));
    locateToMeButton = makeButton(this, "locateToMeButton", QStringLiteral("定位"));
    cleanPoisButton = makeButton(this, "cleanPoisButton", QStringLiteral("清除"));
    nearByButton = makeButton(this, "nearByButton", QStringLiteral("周边"));
    poisButton = makeButton(this, "poisButton", QStringLiteral("列表"));
    cleanPoisButton->hide();
    const bool placeTools = mapType == kMapTypePlace || mapType == kMapTypeNearby;
    nearByButton->setVisible(placeTools);
    poisButton->setVisible(placeTools);
    connect(showTrafficButton, &QPushButton::clicked, this, [this] { showTrafficAction(); });
    connect(locateToMeButton, &QPushButton::clicked, this, [this] { locateToMeAction(); });
    connect(cleanPoisButton, &QPushButton::clicked, this, [this] { cleanPoisAction(); });
    connect(nearByButton, &QPushButton::clicked, this, [this] { nearByAction(); });
    connect(poisButton, &QPushButton::clicked, this, [this] { poisAction(); });

    searchAroundView = new MapSearchAroundView(this);
    sv = searchAroundView->sv;
    addressLabel = searchAroundView->addressLabel;
    searchBackToMapButton = searchAroundView->searchBackToMapButton;
    searchAroundView->hide();
    connect(searchAroundView, &MapSearchAroundView::keywordChosen, this, [this](const QString& k) { buttonAction(k); });
    connect(searchAroundView, &MapSearchAroundView::backTapped, this, [this] { backToMapAction(); });

    poisView = new MapPoisView(this);
    poisTable = poisView->poisTable;
    addressForResultLabel = poisView->addressForResultLabel;
    poisBackToMapButton = poisView->poisBackToMapButton;
    poisTable->setDataSource(this);
    poisTable->setDelegate(this);
    poisView->hide();
    connect(poisView, &MapPoisView::backTapped, this, [this] { backToMapAction(); });
    layoutViews();
}

void RealtimeMapViewController::resizeEvent(QResizeEvent* event) {
    BaseUIViewController::resizeEvent(event);
    layoutViews();
}

void RealtimeMapViewController::layoutViews() {
    if (!mapContainer) return;
    const int w = width(), h = height();
    mapContainer->setGeometry(rect());
    if (mapView && mapView->parentWidget() == mapContainer) mapView->setFrame(mapContainer->rect());
    showTrafficButton->setGeometry(w - 58, 10, 48, 30);
    cleanPoisButton->setGeometry(w - 58, 46, 48, 30);
    locateToMeButton->setGeometry(10, h - 48, 48, 34);
    nearByButton->setGeometry(w - 122, h - 48, 54, 34);
    poisButton->setGeometry(w - 62, h - 48, 52, 34);
    searchAroundView->setGeometry(rect());
    poisView->setGeometry(0, h * 35 / 100, w, h - h * 35 / 100);
}

void RealtimeMapViewController::viewWillAppear(bool animated) {
    BaseUIViewController::viewWillAppear(animated);
    m_shown = true;
    attachMapView(mapContainer);
    layoutViews();
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(this, QStringLiteral("clickAnnButtonAction"), [this](const Notification& n) { clickForAnnotationView(n); });
    center.addObserver(this, QStringLiteral("receviceRealtime"), [this](const Notification& n) { receviceNotification(n); });
    if (AppDelegate* app = AppDelegate::app(); app && mapView) app->userLocationAnnotationView = mapView->userLocationView();
    if (mapView && showTrafficButton) showTrafficButton->setSelected(mapView->showTraffic());
    if (mapType == kMapTypePlace) setTitle(QStringLiteral("地点"));
    else if (mapType == kMapTypeNearby) setTitle(QStringLiteral("周边"));
    else if (mapType == kMapTypeLine) setTitle(QStringLiteral("实时地图"));
    else if (title().isEmpty()) setTitle(QStringLiteral("换乘地图"));
    drawMap();
}

void RealtimeMapViewController::viewWillDisappear(bool animated) {
    BaseUIViewController::viewWillDisappear(animated);
    m_shown = false;
    auto& center = NotificationCenter::defaultCenter();
    center.removeObserver(this, QStringLiteral("clickAnnButtonAction"));
    center.removeObserver(this, QStringLiteral("receviceRealtime"));
}

void RealtimeMapViewController::goBackAction() {
    NotificationCenter::defaultCenter().removeObserver(this, QStringLiteral("receviceRealtime"));
    BaseUIViewController::goBackAction();
}

bool RealtimeMapViewController::drawsOnMap() const {
    return m_shown && mapView && mapView->delegate() == static_cast<const MKMapViewDelegate*>(this);
}

void RealtimeMapViewController::addAnnotation(const std::shared_ptr<CustomAnnotation>& annotation) {
    if (annotation && drawsOnMap()) mapView->addAnnotation(annotation);
}

void RealtimeMapViewController::addPolyline(const QList<CLLocationCoordinate2D>& coordinates, const QString& title) {
    if (coordinates.size() < 2) return;
    auto line = MKPolyline::polylineWithCoordinates(coordinates, title);
    m_planLines.append(line);
    if (drawsOnMap()) mapView->addOverlay(line);
}

// Draws what the map type asks for on a map cleared of what other screens left.
void RealtimeMapViewController::drawMap() {
    if (!mapView) return;
    mapView->removeAnnotations(mapView->annotations());
    mapView->removeOverlays(mapView->overlays());
    selectedAnnotation.reset();
    m_planLines.clear();
    switch (mapType) {
    case kMapTypeLine:
        addStationsOnMap();
        redrawBusInMap(rTimeBus);
        if (const auto focus = lineFocus()) mapView->setCenterCoordinate(*focus, false);
        break;
    case kMapTypePlace:
        addPoiOnMap();
        break;
    case kMapTypeNearby:
        if (const auto here = currentPosition()) mapView->setCenterCoordinate(*here, false);
        if (!m_nearbySearched) startNearbySearch();
        break;
    default:
        if (!m_planStarted) showTransferInMap();
        else drawAll();
        if (focusPointLat != 0 || focusPointLng != 0) mapView->setCenterCoordinate({focusPointLat, focusPointLng});
        else mapView->showCoordinates(planCoordinates(), kPlanPadding, 17);
        break;
    }
    for (const auto& a : anns) addAnnotation(a);
    if (annForLongPressed) addAnnotation(annForLongPressed);
    if (cleanPoisButton) cleanPoisButton->setVisible(!pois.isEmpty());
}

// ---------------------------------------------------------------- line map

std::optional<CLLocationCoordinate2D> RealtimeMapViewController::lineFocus() const {
    if (focusPointLat != 0 || focusPointLng != 0) {
        const CLLocationCoordinate2D f{focusPointLat, focusPointLng};
        if (CLLocationCoordinate2DIsValid(f)) return f;
    }
    const int i = static_cast<int>(selectedStationIndex);
    if (i >= 0 && i < stationLats.size() && i < stationLngs.size()) return textCoordinate(stationLats[i], stationLngs[i]);
    return std::nullopt;
}

void RealtimeMapViewController::addStationsOnMap() {
    QList<CLLocationCoordinate2D> course = MapPlanDrawing::toCoordinates(nihePoints);
    const int count = static_cast<int>(std::min({stationNames.size(), stationLats.size(), stationLngs.size()}));
    QList<CLLocationCoordinate2D> stops;
    QList<std::shared_ptr<CustomAnnotation>> markers;
    for (int i = 0; i < count; ++i) {
        const auto c = textCoordinate(stationLats[i], stationLngs[i]);
        if (!c) continue;
        stops << *c;
        auto a = std::make_shared<CustomAnnotation>();
        a->annType = CustomAnnotation::kStation;
        a->coordinate = *c;
        a->title = QStringLiteral("%1:%2").arg(i + 1).arg(stationNames[i]);
        a->tag = i;
        a->selected = i == selectedStationIndex;
        if (i == 0) a->object = QStringLiteral("start");
        else if (i == count - 1) a->object = QStringLiteral("end");
        markers << a;
    }
    if (course.size() < 2) course = stops;
    addPolyline(course, QLatin1String(MapMarkerViews::kStationPolyline));
    for (const auto& a : markers) addAnnotation(a);
}

void RealtimeMapViewController::redrawBusInMap(const QList<RTimeBusObj>& buses) {
    if (mapView && !realtimeBusArray.isEmpty()) {
        QList<std::shared_ptr<MKAnnotation>> old(realtimeBusArray.cbegin(), realtimeBusArray.cend());
        mapView->removeAnnotations(old);
    }
    realtimeBusArray.clear();
    rTimeBus = buses;
    for (const RTimeBusObj& bus : buses) {
        const CLLocationCoordinate2D c{bus.bus_lat, bus.bus_lng};
        if (!CLLocationCoordinate2DIsValid(c) || (c.latitude == 0 && c.longitude == 0)) continue;
        auto a = std::make_shared<CustomAnnotation>();
        a->annType = CustomAnnotation::kBus;
        a->coordinate = c;
        a->title = bus.busNumber;
        a->subtitle = busSubtitle(bus);
        a->tag = bus.stationIndex;
        a->object = bus.statusType;
        realtimeBusArray << a;
        addAnnotation(a);
    }
}

void RealtimeMapViewController::receviceNotification(const Notification& n) {
    if (n.name != QLatin1String("receviceRealtime") || mapType != kMapTypeLine || !m_shown) return;
    // Buses of another line direction are not this map's.
    const QString route = n.userInfo.value(QStringLiteral("routeNumber")).toString();
    const QString direction = n.userInfo.value(QStringLiteral("upperOrDown")).toString();
    if ((!route.isEmpty() && route != routeNumber) || (!direction.isEmpty() && direction != upperOrDown)) return;
    if (!n.object.canConvert<QList<RTimeBusObj>>()) return;
    redrawBusInMap(n.object.value<QList<RTimeBusObj>>());
}

// ---------------------------------------------------------------- plan map

void RealtimeMapViewController::showTransferInMap() {
    m_planStarted = true;
    ++m_planGeneration;
    detail_Transfer.reset();
    detail_WalkStationParam.reset();
    busLineStations1.reset();
    busLineStations2.reset();
    walkRouteResultVector.clear();
    m_walkRequests.clear();
    if (detail_Transfer_Index < 0 || detail_Transfer_Index >= dataList.size()) {
        Log::line(QStringLiteral("plan %1 is not in the list of %2").arg(detail_Transfer_Index).arg(dataList.size()));
        return;   // nothing to draw
    }
    const QVariantMap row = dataList.at(static_cast<qsizetype>(detail_Transfer_Index)).toMap();
    const QVariant transfer = row.value(QStringLiteral("TransferVector"));
    const QVariant walk = row.value(QStringLiteral("WalkDistanceVector"));
    if (!transfer.canConvert<Transfer>() || !walk.canConvert<WalkStationParamObj>()) {
        Log::line(QStringLiteral("plan %1 has no transfer or walks").arg(detail_Transfer_Index));
        return;
    }
    detail_Transfer = transfer.value<Transfer>();
    detail_WalkStationParam = walk.value<WalkStationParamObj>();
    initHcStations();
    drawAll();
}

std::optional<CLLocationCoordinate2D> RealtimeMapViewController::currentPosition() const {
    const AppDelegate* app = AppDelegate::app();
    if (!app || !isCurrentLngLat()) return std::nullopt;
    return CLLocationCoordinate2D{app->currentLat, app->currentLng};
}

int RealtimeMapViewController::initHcStations() {
    if (!detail_Transfer || !detail_WalkStationParam) return 0;
    readRouteStations();
    const AppDelegate* app = AppDelegate::app();
    const auto here = currentPosition();
    const auto start = app ? MapPlanDrawing::pointOf(app->startPoint, here) : std::nullopt;
    const auto end = app ? MapPlanDrawing::pointOf(app->endPoint, here) : std::nullopt;
    const auto legs = MapPlanDrawing::walkingLegs(*detail_Transfer, *detail_WalkStationParam, start, end);
    for (const auto& leg : legs) walkFrom(leg.from, leg.to);
    return static_cast<int>(legs.size());
}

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

void RealtimeMapViewController::sendHttp_Read_LF_Stations(const QString& route, const QString& direction) {
    if (m_stationsRequest) m_stationsRequest->cancel();
    blqp = BusLineQueryParam();
    blqp.routeNumber = route;
    blqp.upperOrDown = direction;
    auto* processor = new HttpProcessor(blqp.serialize(), CommandType::kBusLineStations, this);
    processor->setRequestParam(QVariantMap{{QStringLiteral("routeNumber"), route},
                                           {QStringLiteral("upperOrDown"), direction},
                                           {QStringLiteral("plan"), m_planGeneration}});
    m_stationsRequest = processor;
    processor->beginRequest();
}

void RealtimeMapViewController::HttpRequestSucess(const HttpReply&, const QByteArray& sourceBin, int32_t commandType,
                                                  HttpProcessor* processor) {
    if (commandType != CommandType::kBusLineStations || !processor) return;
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
    fileStations(*stations, route, direction);
    readRouteStations();
    drawAll();
}

// A stop list goes under the line of the plan it was asked for, never under the other one.
void RealtimeMapViewController::fileStations(const BusLineStations& stations, const QString& route,
                                             const QString& direction) {
    if (!detail_Transfer) return;
    const Transfer& t = *detail_Transfer;
    if (!busLineStations1 && route == getStartRouteNumber(t) && direction == t.startUpperOrDown) {
        busLineStations1 = stations;
        return;
    }
    if (t.transferType == 1 && !busLineStations2 && route == getEndRouteNumber(t) && direction == t.endUpperOrDown)
        busLineStations2 = stations;
}

void RealtimeMapViewController::walkFrom(const CLLocationCoordinate2D& from, const CLLocationCoordinate2D& to) {
    if (!search) return;
    search->setDelegate(this);
    AMapWalkingRouteSearchRequest request;
    request.origin = from;
    request.destination = to;
    m_walkRequests.insert(search->AMapWalkingRouteSearch(request));
}

void RealtimeMapViewController::onRouteSearchDone(const AMapWalkingRouteSearchRequest& request,
                                                  const AMapRouteSearchResponse& response) {
    if (!m_walkRequests.remove(request.requestNumber)) return;   // not this plan's walk
    QList<CLLocationCoordinate2D> points;
    if (!response.route.paths.isEmpty()) {
        points << request.origin;
        for (const AMapStep& step : response.route.paths.first().steps) points << AMapPolylineCoordinates(step.polyline);
        points << request.destination;
    }
    if (points.size() < 2) return;
    walkRouteResultVector << points;
    drawAll();
}

QList<CLLocationCoordinate2D> RealtimeMapViewController::planCoordinates() const {
    QList<CLLocationCoordinate2D> all;
    for (const auto& a : m_planMarkers) all << a->coordinate;
    for (const auto& walk : walkRouteResultVector) all << walk;
    return all;
}

void RealtimeMapViewController::drawAll() { drawHcRouteStationAndLine(); }

void RealtimeMapViewController::drawHcRouteStationAndLine() {
    if (mapView && drawsOnMap()) {
        QList<std::shared_ptr<MKAnnotation>> markers(m_planMarkers.cbegin(), m_planMarkers.cend());
        QList<std::shared_ptr<MKOverlay>> lines(m_planLines.cbegin(), m_planLines.cend());
        mapView->removeAnnotations(markers);
        mapView->removeOverlays(lines);
    }
    m_planMarkers.clear();
    m_planLines.clear();
    if (!detail_Transfer || !detail_WalkStationParam) return;
    const AppDelegate* app = AppDelegate::app();
    const auto here = currentPosition();
    const auto marker = [this](qint64 type, const CLLocationCoordinate2D& c, const QString& title) {
        auto a = std::make_shared<CustomAnnotation>();
        a->annType = type;
        a->coordinate = c;
        a->title = title;
        m_planMarkers << a;
        return a;
    };
    for (const auto& walk : walkRouteResultVector) addPolyline(walk, QLatin1String(MapMarkerViews::kWalkPolyline));
    if (busLineStations1) drawRoutePolyline(*busLineStations1, *detail_Transfer, true);
    if (busLineStations2 && detail_Transfer->transferType == 1) drawRoutePolyline(*busLineStations2, *detail_Transfer, false);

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
    if (const auto on = MapPlanDrawing::deviceTextToMap(w.startStationLat, w.startStationLng))
        marker(CustomAnnotation::kBoarding, *on, QStringLiteral("上车站:%1").arg(w.startStationName));
    if (const auto off = MapPlanDrawing::deviceTextToMap(w.endStationLat, w.endStationLng))
        marker(CustomAnnotation::kAlighting, *off, QStringLiteral("下车站:%1").arg(w.endStationName));
    draw2RouteStations();
    draw2HcRouteStationsName();
    for (const auto& a : m_planMarkers) addAnnotation(a);
}

void RealtimeMapViewController::draw2RouteStations() {
    if (!detail_Transfer) return;
    if (busLineStations1) drawRouteStations(*busLineStations1, *detail_Transfer, true);
    if (busLineStations2 && detail_Transfer->transferType == 1) drawRouteStations(*busLineStations2, *detail_Transfer, false);
}

void RealtimeMapViewController::draw2HcRouteStationsName() {
    if (!detail_Transfer) return;
    if (busLineStations1) drawHcRouteStationsName(*busLineStations1, *detail_Transfer, true);
    if (busLineStations2 && detail_Transfer->transferType == 1)
        drawHcRouteStationsName(*busLineStations2, *detail_Transfer, false);
}

// The stops ridden past (the boarding and alighting stops have their own markers) and the
// change stops (where the first line is left and the second boarded).
void RealtimeMapViewController::drawRouteStations(const BusLineStations& line, const Transfer& transfer, bool isStartRoute) {
    const MapPlanDrawing::RideSpan span = MapPlanDrawing::rideSpan(line, transfer, isStartRoute);
    if (!span.isValid()) return;
    const bool change = transfer.transferType == 1;
    for (int i = span.first(); i <= span.last() && i < line.stations.size(); ++i) {
        const bool huanCheng = MapPlanDrawing::stationIsHuanChengIndex(span, i, transfer, isStartRoute);
        const bool boardOrLeave = MapPlanDrawing::stationIsUpOrDownIndex(span, i) ||
                                  MapPlanDrawing::stationIsLastNeedDrawIndex(span, i);
        if (boardOrLeave && !huanCheng) continue;
        if (!MapPlanDrawing::stationIsNeedDrawIndex(span, i)) continue;
        const BusLineStationVer2& stop = line.stations[i];
        auto a = std::make_shared<CustomAnnotation>();
        a->annType = huanCheng && change ? CustomAnnotation::kChange : CustomAnnotation::kStation;
        a->coordinate = MapPlanDrawing::toCoordinate(MapPlanDrawing::stopPoint(stop));
        a->title = huanCheng ? QStringLiteral("换乘站:%1").arg(stop.stationName) : QStringLiteral("%1").arg(stop.stationName);
        a->tag = i;
        a->selected = huanCheng;
        m_planMarkers << a;
    }
}

// The line to take, as the subtitle of the stop where it is boarded.
void RealtimeMapViewController::drawHcRouteStationsName(const BusLineStations& line, const Transfer& transfer,
                                                        bool isStartRoute) {
    const MapPlanDrawing::RideSpan span = MapPlanDrawing::rideSpan(line, transfer, isStartRoute);
    if (!span.isValid() || span.board >= line.stations.size()) return;
    const QVariantMap row = dataList.value(static_cast<qsizetype>(detail_Transfer_Index)).toMap();
    QString name;
    if (isStartRoute)
        name = row.value(transfer.transferType == 1 ? QStringLiteral("hc_start_route") : QStringLiteral("zd_route")).toString();
    else
        name = row.value(QStringLiteral("hc_end_route")).toString();
    if (name.trimmed().isEmpty()) name = isStartRoute ? getStartRouteNumber(transfer) : getEndRouteNumber(transfer);
    const QString text = isStartRoute ? QStringLiteral("乘坐:%1").arg(name) : QStringLiteral("换乘:%1").arg(name);
    const CLLocationCoordinate2D at = MapPlanDrawing::toCoordinate(MapPlanDrawing::stopPoint(line.stations[span.board]));
    // The marker nearest the boarding stop carries it (the boarding stop's, or the change stop's).
    std::shared_ptr<CustomAnnotation> best;
    double bestDistance = 0;
    for (const auto& a : m_planMarkers) {
        if (a->annType != CustomAnnotation::kBoarding && a->annType != CustomAnnotation::kChange) continue;
        const double d = std::hypot(a->coordinate.latitude - at.latitude, a->coordinate.longitude - at.longitude);
        if (!best || d < bestDistance) {
            best = a;
            bestDistance = d;
        }
    }
    if (best) best->subtitle = text;
}

void RealtimeMapViewController::drawRoutePolyline(const BusLineStations& line, const Transfer& transfer, bool isStartRoute) {
    const MapPlanDrawing::RideSpan span = MapPlanDrawing::rideSpan(line, transfer, isStartRoute);
    const QList<PointDouble> ridden =
        MapPlanDrawing::getRouteStartToChangePoints(span, MapPlanDrawing::shapeOf(line), line);
    addPolyline(MapPlanDrawing::toCoordinates(ridden), QLatin1String(isStartRoute ? MapMarkerViews::kStationPolyline
                                                                                   : MapMarkerViews::kStationPolyline2));
}

// ---------------------------------------------------------------- place map, search around, place list

void RealtimeMapViewController::addPoiOnMap() {
    const auto c = textCoordinate(poiDict.value(QStringLiteral("lat")).toString(), poiDict.value(QStringLiteral("lng")).toString());
    if (!c || !mapView) return;
    auto a = std::make_shared<CustomAnnotation>();
    a->annType = CustomAnnotation::kSinglePlace;
    a->coordinate = *c;
    a->title = poiDict.value(QStringLiteral("placename")).toString();
    addAnnotation(a);
    mapView->setCenterCoordinate(*c, false);
    if (drawsOnMap() && !a->title.isEmpty()) mapView->selectAnnotation(a, true);
}

void RealtimeMapViewController::nearByAction() {
    if (selectedAnnotation) {
        m_aroundCentre = selectedAnnotation->coordinate;
        m_aroundName = formatSelectedAnnTitle();
        addressLabel->setText(QStringLiteral("在“%1”附近搜索").arg(m_aroundName));
    } else if (const auto here = currentPosition()) {
        m_aroundCentre = *here;
        m_aroundName = QStringLiteral("我的位置");
        addressLabel->setText(QStringLiteral("在“我的位置”附近搜索"));
    } else {
        Toast::show(this, kNoPosition);
        return;
    }
    poisView->hide();
    searchAroundView->show();
    searchAroundView->raise();
}

void RealtimeMapViewController::buttonAction(const QString& k) { searchAround(m_aroundCentre, k, kAroundRadius, false); }

void RealtimeMapViewController::searchAround(const CLLocationCoordinate2D& centre, const QString& k, int radius, bool quiet) {
    if (!search) return;
    keyword = k;
    m_poiQuiet = quiet;
    if (!quiet) ProgressHUD::showWithStatus(QStringLiteral("搜索中，请稍候..."));
    search->setDelegate(this);
    AMapPOIAroundSearchRequest request;
    request.location = centre;
    request.keywords = k;
    request.radius = radius;
    request.offset = kPageSize;
    m_poiRequest = search->AMapPOIAroundSearch(request);
}

void RealtimeMapViewController::startNearbySearch() {
    const auto here = currentPosition();
    if (!here) return;
    m_nearbySearched = true;
    m_aroundCentre = *here;
    m_aroundName = QStringLiteral("我的位置");
    searchAround(*here, kStopsKeyword, kNearbyRadius, true);
}

void RealtimeMapViewController::onPOISearchDone(const AMapPOISearchBaseRequest& request, const AMapPOISearchResponse& response) {
    if (request.requestNumber == 0 || request.requestNumber != m_poiRequest) return;   // an earlier search
    m_poiRequest = 0;
    if (!m_poiQuiet) ProgressHUD::dismiss();
    if (response.pois.isEmpty()) {
        if (!m_poiQuiet) Toast::show(this, QStringLiteral("没有搜索到相关信息"));
        return;
    }
    showPlaces(response);
}

void RealtimeMapViewController::showPlaces(const AMapPOISearchResponse& response) {
    if (mapView && !anns.isEmpty()) {
        QList<std::shared_ptr<MKAnnotation>> old(anns.cbegin(), anns.cend());
        mapView->removeAnnotations(old);
    }
    pois = response.pois;
    anns.clear();
    QList<CLLocationCoordinate2D> shown{m_aroundCentre};
    for (int i = 0; i < pois.size(); ++i) {
        const AMapPOI& poi = pois[i];
        auto a = std::make_shared<CustomAnnotation>();
        a->annType = CustomAnnotation::kPlace;
        a->coordinate = poi.location;
        a->title = poi.name;
        a->subtitle = poi.address;
        a->tag = i + 1;
        a->telphone = poi.tel;
        anns << a;
        shown << poi.location;
        addAnnotation(a);
    }
    cleanPoisButton->setVisible(true);
    searchAroundView->hide();
    addressForResultLabel->setText(QStringLiteral("%1附近的“%2”").arg(m_aroundName, keyword));
    poisTable->reloadData();
    if (!m_poiQuiet) {
        poisView->show();
        poisView->raise();
    }
    if (drawsOnMap()) mapView->showCoordinates(shown, 40, 17);
}

void RealtimeMapViewController::poisAction() {
    if (pois.isEmpty()) {
        Toast::show(this, QStringLiteral("还没有分类搜索历史"));
        return;
    }
    searchAroundView->hide();
    poisView->show();
    poisView->raise();
}

void RealtimeMapViewController::cleanPoisAction() {
    pois.clear();
    if (mapView) {
        QList<std::shared_ptr<MKAnnotation>> old(anns.cbegin(), anns.cend());
        mapView->removeAnnotations(old);
    }
    anns.clear();
    cleanPoisButton->hide();
    poisTable->reloadData();
}

void RealtimeMapViewController::backToMapAction() {
    searchAroundView->hide();
    poisView->hide();
}

int RealtimeMapViewController::numberOfRowsInSection(UITableView*, int) { return static_cast<int>(pois.size()); }

double RealtimeMapViewController::heightForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    if (tableView == poisTable) return POIItemViewCell::kHeight;
    return BaseUIViewController::heightForRowAtIndexPath(tableView, indexPath);
}

UITableViewCell* RealtimeMapViewController::cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    auto* cell = qobject_cast<POIItemViewCell*>(
        tableView->dequeueReusableCellWithIdentifier(QString::fromLatin1(POIItemViewCell::kReuseIdentifier)));
    if (!cell) {
        cell = new POIItemViewCell();
        const QPointer<POIItemViewCell> guard(cell);
        const auto hand = [this, guard](const QString& tag) {
            if (!guard) return;
            const int row = guard->setStartPoint->tag();
            if (row < 0 || row >= pois.size()) return;
            postPlace(pois[row].name, pois[row].location, tag);
        };
        connect(cell->setStartPoint, &QPushButton::clicked, this, [hand] { hand(QStringLiteral("1")); });
        connect(cell->setEndPoint, &QPushButton::clicked, this, [hand] { hand(QStringLiteral("2")); });
    }
    const int row = indexPath.row;
    if (row < 0 || row >= pois.size()) return cell;
    const AMapPOI& poi = pois[row];
    QString image = row + 1 <= MapMarkerViews::kMaxNumberedMarks ? QStringLiteral("icon_mark%1").arg(row + 1)
                                                                  : QStringLiteral("icon_mark_pt");
    if (!UIImage::exists(image)) image = QStringLiteral("icon_mark");
    cell->indexImageView->setImageNamed(image);
    cell->nameLabel->setText(poi.name);
    cell->addressLabel->setText(poi.address);
    cell->distanceLabel->setText(QStringLiteral("距离%1米").arg(poi.distance));
    cell->setStartPoint->setTag(row);
    cell->setEndPoint->setTag(row);
    return cell;
}

void RealtimeMapViewController::didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    if (tableView != poisTable) return;
    const int r = indexPath.row;
    if (r < 0 || r >= pois.size() || r >= anns.size()) return;
    poisView->hide();
    searchAroundView->hide();
    if (!mapView) return;
    mapView->setCenterCoordinate(pois[r].location, true);
    mapView->selectAnnotation(anns[r], true);
}

void RealtimeMapViewController::longpressed(const CLLocationCoordinate2D& coordinate) {
    if (!mapView || !CLLocationCoordinate2DIsValid(coordinate)) return;
    if (annForLongPressed) mapView->removeAnnotation(annForLongPressed);
    annForLongPressed = std::make_shared<CustomAnnotation>();
    annForLongPressed->annType = CustomAnnotation::kLongPress;
    annForLongPressed->coordinate = coordinate;
    annForLongPressed->title = QStringLiteral("搜索中...");
    addAnnotation(annForLongPressed);
    if (drawsOnMap()) mapView->selectAnnotation(annForLongPressed, true);
    if (!search) return;
    search->setDelegate(this);
    AMapReGeocodeSearchRequest request;
    request.location = coordinate;
    request.radius = 200;
    request.requireExtension = true;
    m_reGeocodeRequest = search->AMapReGoecodeSearch(request);
}

void RealtimeMapViewController::onReGeocodeSearchDone(const AMapReGeocodeSearchRequest& request,
                                                      const AMapReGeocodeSearchResponse& response) {
    if (request.requestNumber == 0 || request.requestNumber != m_reGeocodeRequest) {
        BaseUIViewController::onReGeocodeSearchDone(request, response);   // the located-city check
        return;
    }
    m_reGeocodeRequest = 0;
    if (!annForLongPressed) return;
    const AMapAddressComponent& c = response.regeocode.addressComponent;
    QString name = QStringLiteral("%1%2").arg(c.city.isEmpty() ? c.province : c.city, c.district);
    if (name.isEmpty()) name = response.regeocode.formattedAddress;
    if (name.isEmpty()) name = QStringLiteral("未知地点");
    annForLongPressed->title = name;
    if (drawsOnMap() && mapView->selectedAnnotations().contains(annForLongPressed))
        mapView->selectAnnotation(annForLongPressed, false);
}

void RealtimeMapViewController::searchRequestDidFail(const QString& error) {
    ProgressHUD::dismiss();
    Log::line(QStringLiteral("%1").arg(error));
    Toast::show(this, kFailed);
}

// ---------------------------------------------------------------- map controls

void RealtimeMapViewController::showTrafficAction() {
    if (!mapView) return;
    mapView->setShowTraffic(!mapView->showTraffic());
    showTrafficButton->setSelected(mapView->showTraffic());
    showTrafficButton->setText(mapView->showTraffic() ? QStringLiteral("路况开") : QStringLiteral("路况"));
}

void RealtimeMapViewController::locateToMeAction() {
    const auto here = currentPosition();
    if (!here) {
        Toast::show(this, kNoPosition);
        return;
    }
    if (mapView) mapView->setCenterCoordinate(*here, true);
}

// ---------------------------------------------------------------- markers and their action sheet

MKAnnotationView* RealtimeMapViewController::viewForAnnotation(MKMapView* map, const std::shared_ptr<MKAnnotation>& a) {
    return MapMarkerViews::viewFor(map, a);
}

std::shared_ptr<MKOverlayRenderer> RealtimeMapViewController::rendererForOverlay(MKMapView*,
                                                                                const std::shared_ptr<MKOverlay>& overlay) {
    return MapMarkerViews::rendererFor(overlay);
}

void RealtimeMapViewController::didSelectAnnotationView(MKMapView*, MKAnnotationView* view) {
    Log::line(QStringLiteral("选中一个poi"));
    if (view) selectedAnnotation = view->annotation();
}

void RealtimeMapViewController::didDeselectAnnotationView(MKMapView*, MKAnnotationView* view) {
    if (!view || !view->annotation() || view->annotation() == selectedAnnotation) selectedAnnotation.reset();
}

void RealtimeMapViewController::calloutAccessoryControlTapped(MKMapView*, MKAnnotationView*) { annotationViewAction(); }

void RealtimeMapViewController::didLongPressAtCoordinate(MKMapView*, const CLLocationCoordinate2D& coordinate) {
    longpressed(coordinate);
}

void RealtimeMapViewController::didUpdateUserLocation(MKMapView* map, const MKUserLocation& location, bool updating) {
    BaseUIViewController::didUpdateUserLocation(map, location, updating);
    if (!updating || mapType != kMapTypeNearby || !m_shown || m_nearbySearched) return;
    if (const auto here = currentPosition(); here && mapView) {
        mapView->setCenterCoordinate(*here, true);
        startNearbySearch();
    }
}

void RealtimeMapViewController::clickForAnnotationView(const Notification&) { annotationViewAction1(); }

QString RealtimeMapViewController::firstTelephone(const QString& telphone) {
    const QString text = telphone.trimmed();
    if (text.isEmpty()) return {};
    return text.section(QLatin1Char(';'), 0, 0).trimmed();
}

QString RealtimeMapViewController::dialable(const QString& number) {
    QString out;
    for (const QChar ch : number) {
        if (ch.isDigit() && ch.unicode() < 128) out += ch;
        else if ((ch == u'+' && out.isEmpty()) || ch == u'*' || ch == u'#') out += ch;
        else if (ch == u' ' || ch == u'-' || ch == u'(' || ch == u')' || ch == u'.' || ch == u'+') continue;
        else break;   // an extension ("转8"), a note or another number: the number ends here
    }
    return out;
}

QString RealtimeMapViewController::formatSelectedAnnTelphone() const {
    const auto custom = std::dynamic_pointer_cast<CustomAnnotation>(selectedAnnotation);
    return custom ? firstTelephone(custom->telphone) : QString();
}

QString RealtimeMapViewController::formatSelectedAnnTitle() const {
    if (!selectedAnnotation) return {};
    const QString title = selectedAnnotation->title;
    const qsizetype colon = title.indexOf(QLatin1Char(':'));
    return colon >= 0 ? title.mid(colon + 1) : title;
}

void RealtimeMapViewController::annotationViewAction1() {
    if (!selectedAnnotation || !m_shown) return;
    QStringList buttons{QStringLiteral("搜索周边"), QStringLiteral("设为出发地"), QStringLiteral("设为目的地")};
    const QString telephone = formatSelectedAnnTelphone();
    if (!dialable(telephone).isEmpty()) buttons << QStringLiteral("拨打电话(%1)").arg(telephone);
    auto* sheet = new UIActionSheet(formatSelectedAnnTitle(), this, QStringLiteral("返回"), QString(), buttons);
    sheet->setTag(kActionSheetTag);
    sheet->setProperty("annotation", QVariant::fromValue(static_cast<const void*>(selectedAnnotation.get())));
    sheet->showInView(this);
}

void RealtimeMapViewController::postPlace(const QString& name, const CLLocationCoordinate2D& c, const QString& tag) {
    const QVariantMap point{{QStringLiteral("name"), name},
                            {QStringLiteral("lat"), QString::asprintf("%f", c.latitude)},
                            {QStringLiteral("lng"), QString::asprintf("%f", c.longitude)},
                            {QStringLiteral("tag"), tag}};
    auto& center = NotificationCenter::defaultCenter();
    center.postNotificationName(QStringLiteral("receviceText"), point);
    center.postNotificationName(QStringLiteral("stopTimer"));
}

void RealtimeMapViewController::actionSheet(UIActionSheet* sheet, int buttonIndex) {
    if (!sheet || sheet->tag() != kActionSheetTag) {
        BaseUIViewController::actionSheet(sheet, buttonIndex);
        return;
    }
    if (buttonIndex == sheet->cancelButtonIndex()) return;
    // The marker the sheet was opened for (the callout may have closed meanwhile).
    if (!selectedAnnotation ||
        sheet->property("annotation").value<const void*>() != static_cast<const void*>(selectedAnnotation.get()))
        return;
    const QString choice = sheet->buttonTitleAtIndex(buttonIndex);
    if (choice == QLatin1String("搜索周边")) {
        nearByAction();
    } else if (choice == QLatin1String("设为出发地") || choice == QLatin1String("设为目的地")) {
        postPlace(formatSelectedAnnTitle(), selectedAnnotation->coordinate,
                  choice == QLatin1String("设为出发地") ? QStringLiteral("1") : QStringLiteral("2"));
    } else if (choice.startsWith(QLatin1String("拨打电话"))) {
        const QString number = dialable(formatSelectedAnnTelphone());
        if (!number.isEmpty()) URLOpener::openURL(QUrl(QStringLiteral("telprompt://%1").arg(number)));
    }
}
