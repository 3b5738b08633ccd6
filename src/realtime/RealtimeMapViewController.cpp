/*
 * A map screen with four modes chosen by mapType from the intent: a line map with stops, the
 * fitted course and live vehicles; a single place; a nearby search for stops around the user; and,
 * by default, a transfer plan. The map view is shared with other screens, so viewWillAppear
 * attaches it to mapContainer, drawMap clears what other screens left, and every drawing call goes
 * through drawsOnMap. Place searches and long-press reverse geocoding keep their request number
 * and ignore replies to earlier requests. Results live in pois and anns and appear both as markers
 * and in poisTable. Marker callouts open an action sheet that acts on the marker remembered when
 * the sheet opened.
 */
#include "realtime/RealtimeMapViewController.h"

#include "platform/Log.h"
#include "platform/MapSearch.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/MKAnnotationView.h"
#include "platform/ui/MKMapView.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/MKPolyline.h"
#include "platform/ui/Palette.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/TelephoneCall.h"
#include "protocol/HttpProcessor.h"
#include "realtime/MapAnnotations.h"
#include "realtime/MapMarkerViews.h"
#include "realtime/MapPlaceActions.h"
#include "realtime/MapPlanDrawing.h"
#include "realtime/MapPoisView.h"
#include "realtime/MapSearchAroundView.h"
#include "realtime/POIItemViewCell.h"
#include "shell/AppDelegate.h"
#include "shell/BusArrival.h"
#include "shell/ScreenNames.h"

#include <QLabel>
#include <QScrollArea>

#include <cmath>

namespace {

const QString kFailed = QStringLiteral("数据加载失败,请稍候再试...");
const QString kNoPosition = QStringLiteral("未能获取到您的位置，可能您不允许获取位置");
const QString kStopsKeyword = QStringLiteral("公交站");
constexpr double kLinePadding = 40;

// A button laid over the map.
UIButton* overlayButton(QWidget* parent, const char* name, const QString& title) {
    // Every overlay button shares one stylesheet, with its text colour taken from the palette.
    UIButton* b = ui::makeButton(parent, name, title);
    b->setStyleSheet(QStringLiteral(
        "QPushButton { background: rgba(255,255,255,235); border: 1px solid #CCCCCC; border-radius: 4px;"
        " color: %1; font-size: 13px; padding: 4px; }").arg(ui::palette::css(ui::palette::primaryText)));
    return b;
}

}  // namespace

RealtimeMapViewController::RealtimeMapViewController(QWidget* parent) : BaseUIViewController(parent) {
    setObjectName(QStringLiteral("RealtimeMapViewController"));
}

RealtimeMapViewController::~RealtimeMapViewController() {
    // Observers hold lambdas that capture this, so all of them are dropped before the controller
    // goes away.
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
    using namespace MapIntent;
    // Only keys present in the intent overwrite members, so a missing key keeps the member's
    // default, for example mapType when kMapType is absent.
    const auto has = [this](QLatin1String key) { return intent.contains(key); };
    const auto at = [this](QLatin1String key) { return intent.value(key); };
    if (has(kMapType)) mapType = at(kMapType).toLongLong();
    if (has(kRTimeBus)) rTimeBus = at(kRTimeBus).value<QList<RTimeBusObj>>();
    if (has(kRouteNumber)) routeNumber = at(kRouteNumber).toString();
    if (has(kUpperOrDown)) upperOrDown = at(kUpperOrDown).toString();
    if (has(kStationNames)) stationNames = at(kStationNames).toStringList();
    if (has(kStationLats)) stationLats = at(kStationLats).toStringList();
    if (has(kStationLngs)) stationLngs = at(kStationLngs).toStringList();
    if (has(kNihePoints)) nihePoints = at(kNihePoints).value<QList<PointDouble>>();
    if (has(kFocusPointLat)) focusPointLat = at(kFocusPointLat).toDouble();
    if (has(kFocusPointLng)) focusPointLng = at(kFocusPointLng).toDouble();
    if (has(kSelectedStationIndex)) selectedStationIndex = at(kSelectedStationIndex).toLongLong();
    if (has(kDataList)) dataList = at(kDataList).toList();
    if (has(kDetailTransferIndex)) detail_Transfer_Index = at(kDetailTransferIndex).toLongLong();
    if (has(kPoiDict)) poiDict = at(kPoiDict).toMap();
}

void RealtimeMapViewController::buildViews() {
    mapContainer = new QWidget(this);
    mapContainer->setObjectName(QStringLiteral("mapContainer"));
    showTrafficButton = overlayButton(this, "showTrafficButton", QStringLiteral("路况"));
    locateToMeButton = overlayButton(this, "locateToMeButton", QStringLiteral("定位"));
    cleanPoisButton = overlayButton(this, "cleanPoisButton", QStringLiteral("清除"));
    nearByButton = overlayButton(this, "nearByButton", QStringLiteral("周边"));
    poisButton = overlayButton(this, "poisButton", QStringLiteral("列表"));
    cleanPoisButton->hide();
    connect(showTrafficButton, &QPushButton::clicked, this, [this] { showTrafficAction(); });
    connect(locateToMeButton, &QPushButton::clicked, this, [this] { locateToMeAction(); });
    connect(cleanPoisButton, &QPushButton::clicked, this, [this] { cleanPoisAction(); });
    connect(nearByButton, &QPushButton::clicked, this, [this] { nearByAction(); });
    connect(poisButton, &QPushButton::clicked, this, [this] { poisAction(); });

    searchAroundView = new MapSearchAroundView(this);
    // Children of the sub-views are copied into the controller's own members, so the rest of the
    // code reaches them directly.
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
    // The controller answers poisTable's row count, heights, cells and selection through the
    // methods below.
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
    // resizeEvent can arrive before buildViews has run; layout waits until the widgets exist.
    if (!mapContainer) return;
    const int w = width(), h = height();
    mapContainer->setGeometry(rect());
    // The map view moves between screens, so it is resized only while it sits in this container.
    if (mapView && mapView->parentWidget() == mapContainer) mapView->setFrame(mapContainer->rect());
    // As wide as the traffic button's title needs ("路况开" takes more than "路况").
    const int rightWidth = std::max(48, showTrafficButton->sizeHint().width());
    showTrafficButton->setGeometry(w - 10 - rightWidth, 10, rightWidth, 30);
    cleanPoisButton->setGeometry(w - 10 - rightWidth, 46, rightWidth, 30);
    locateToMeButton->setGeometry(10, h - 48, 48, 34);
    nearByButton->setGeometry(w - 122, h - 48, 54, 34);
    poisButton->setGeometry(w - 62, h - 48, 52, 34);
    searchAroundView->setGeometry(rect());
    // The place list covers the lower 65 %; for h = 800 it starts at 280 with a height of 520.
    poisView->setGeometry(0, h * 35 / 100, w, h - h * 35 / 100);
}

void RealtimeMapViewController::viewWillAppear(bool animated) {
    BaseUIViewController::viewWillAppear(animated);
    // Set before the map is attached and drawn, because drawsOnMap checks it.
    m_shown = true;
    attachMapView(mapContainer);
    layoutViews();
    auto& center = NotificationCenter::defaultCenter();
    // Added on every appearance and removed in viewWillDisappear, so a covered screen neither
    // opens sheets nor redraws vehicles.
    center.addObserver(this, QStringLiteral("clickAnnButtonAction"), [this](const Notification& n) { clickForAnnotationView(n); });
    center.addObserver(this, QStringLiteral("receviceRealtime"), [this](const Notification& n) { receviceNotification(n); });
    if (AppDelegate* app = AppDelegate::app(); app && mapView) app->userLocationAnnotationView = mapView->userLocationView();
    updateTrafficButton();
    // The transfer map keeps a title already set and falls back to its own only when the title is
    // empty.
    if (mapType == kMapTypePlace) setTitle(QStringLiteral("地点"));
    else if (mapType == kMapTypeNearby) setTitle(QStringLiteral("周边"));
    else if (mapType == kMapTypeLine) setTitle(QStringLiteral("实时地图"));
    else if (title().isEmpty()) setTitle(QStringLiteral("换乘地图"));
    drawMap();
}

void RealtimeMapViewController::viewWillDisappear(bool animated) {
    BaseUIViewController::viewWillDisappear(animated);
    // Cleared first, so that late search callbacks neither toast nor draw on a hidden screen.
    m_shown = false;
    dismissHud();
    auto& center = NotificationCenter::defaultCenter();
    center.removeObserver(this, QStringLiteral("clickAnnButtonAction"));
    center.removeObserver(this, QStringLiteral("receviceRealtime"));
}

void RealtimeMapViewController::goBackAction() {
    // Stops vehicle updates before the base class leaves the screen.
    NotificationCenter::defaultCenter().removeObserver(this, QStringLiteral("receviceRealtime"));
    BaseUIViewController::goBackAction();
}

bool RealtimeMapViewController::drawsOnMap() const {
    // The shared map may currently serve another screen; only while it is this controller's
    // delegate and this screen is shown are markers and lines put on it.
    return m_shown && mapView && mapView->delegate() == static_cast<const MKMapViewDelegate*>(this);
}

void RealtimeMapViewController::addAnnotation(const std::shared_ptr<CustomAnnotation>& annotation) {
    if (annotation && drawsOnMap()) mapView->addAnnotation(annotation);
}

void RealtimeMapViewController::addPolyline(const QList<CLLocationCoordinate2D>& coordinates, const QString& title) {
    // Fewer than two points make no line, and such a list is not remembered either.
    if (coordinates.size() < 2) return;
    auto line = MKPolyline::polylineWithCoordinates(coordinates, title);
    // Kept even when not drawn; the list is cleared again by drawMap.
    m_planLines.append(line);
    if (drawsOnMap()) mapView->addOverlay(line);
}

// Draws what the map type asks for on a map cleared of what other screens left.
void RealtimeMapViewController::drawMap() {
    if (!mapView) return;
    // Clearing everything also removes markers other screens left; the selection is reset because
    // its marker is gone.
    mapView->removeAnnotations(mapView->annotations());
    mapView->removeOverlays(mapView->overlays());
    selectedAnnotation.reset();
    m_planLines.clear();
    switch (mapType) {
    case kMapTypeLine:
        addStationsOnMap();
        redrawBusInMap(rTimeBus);
        showWholeLine();
        break;
    case kMapTypePlace:
        addPoiOnMap();
        break;
    case kMapTypeNearby:
        if (const auto here = currentPosition()) mapView->setCenterCoordinate(*here, false);
        // Without a position yet, the search waits for didUpdateUserLocation.
        if (!m_nearbySearched) startNearbySearch();
        break;
    // The transfer plan is computed with showTransferInMap until m_planStarted is set; after that
    // drawAll redraws it.
    default:
        if (!m_planStarted) showTransferInMap();
        else drawAll();
        showWholePlan();
        break;
    }
    // Place results and the long-press marker are re-added after the clear, so they survive the
    // screen reappearing.
    for (const auto& a : anns) addAnnotation(a);
    if (annForLongPressed) addAnnotation(annForLongPressed);
    const bool placeTools = mapType == kMapTypePlace || mapType == kMapTypeNearby;
    if (nearByButton) nearByButton->setVisible(placeTools);
    if (poisButton) poisButton->setVisible(placeTools);
    // The clear button is visible only while place results exist.
    if (cleanPoisButton) cleanPoisButton->setVisible(!pois.isEmpty());
}

// ---------------------------------------------------------------- line map

std::optional<CLLocationCoordinate2D> RealtimeMapViewController::lineFocus() const {
    // An explicit focus point wins when either coordinate is non-zero and it is valid; (0, 0)
    // counts as no focus, and the selected stop's coordinates are used instead.
    if (focusPointLat != 0 || focusPointLng != 0) {
        const CLLocationCoordinate2D f{focusPointLat, focusPointLng};
        if (CLLocationCoordinate2DIsValid(f)) return f;
    }
    const int i = static_cast<int>(selectedStationIndex);
    if (i >= 0 && i < stationLats.size() && i < stationLngs.size()) return MapAnnotations::textCoordinate(stationLats[i], stationLngs[i]);
    return std::nullopt;
}

void RealtimeMapViewController::addStationsOnMap() {
    const auto markers = MapAnnotations::stations(stationNames, stationLats, stationLngs, selectedStationIndex);
    QList<CLLocationCoordinate2D> course = MapPlanDrawing::toCoordinates(nihePoints);
    // With a fitted shape of fewer than two points, the course joins the stop markers in row
    // order.
    if (course.size() < 2) {
        course.clear();
        for (const auto& a : markers) course << a->coordinate;
    }
    addPolyline(course, QLatin1String(MapMarkerViews::kStationPolyline));
    // Remembered for showWholeLine, which frames the stops and the course together.
    m_lineStations = markers;
    m_lineCourse = course;
    for (const auto& a : markers) addAnnotation(a);
}

// The whole line in view (its stops and course, with a margin), whatever zoom the shared map
// view was left at; the stop the map was opened for shows its name.
void RealtimeMapViewController::showWholeLine() {
    QList<CLLocationCoordinate2D> all = m_lineCourse;
    for (const auto& a : m_lineStations) all << a->coordinate;
    // Nothing to frame: the map only centres on the focus, if there is one.
    if (all.isEmpty()) {
        if (const auto focus = lineFocus()) mapView->setCenterCoordinate(*focus, false);
        return;
    }
    if (drawsOnMap()) mapView->showCoordinates(all, kLinePadding, 17);
    const int i = static_cast<int>(selectedStationIndex);
    if (drawsOnMap() && i >= 0 && i < m_lineStations.size()) mapView->selectAnnotation(m_lineStations[i], false);
}

void RealtimeMapViewController::redrawBusInMap(const QList<RTimeBusObj>& buses) {
    // An open bus callout stays open when the same vehicle is still on the line.
    QString openBus;
    // The open vehicle is recognised by its title, and the old vehicle markers are removed before
    // the new ones are made.
    if (mapView && !realtimeBusArray.isEmpty()) {
        const auto selected = mapView->selectedAnnotations();
        for (const auto& a : realtimeBusArray)
            if (selected.contains(a)) openBus = a->title;
        QList<std::shared_ptr<MKAnnotation>> old(realtimeBusArray.cbegin(), realtimeBusArray.cend());
        mapView->removeAnnotations(old);
    }
    // Stored even when nothing is drawn, so the next drawMap shows the latest vehicles.
    rTimeBus = buses;
    realtimeBusArray = MapAnnotations::buses(buses);
    for (const auto& a : realtimeBusArray) addAnnotation(a);
    if (openBus.isEmpty() || !mapView || !drawsOnMap()) return;
    for (const auto& a : realtimeBusArray)
        if (a->title == openBus) {
            mapView->selectAnnotation(a, false);
            break;
        }
}

void RealtimeMapViewController::receviceNotification(const Notification& n) {
    // Only a line map that is on screen takes vehicle updates.
    if (n.name != QLatin1String("receviceRealtime") || mapType != kMapTypeLine || !m_shown) return;
    // Buses of another line direction are not this map's.
    const QString route = n.userInfo.value(QStringLiteral("routeNumber")).toString();
    const QString direction = n.userInfo.value(QStringLiteral("upperOrDown")).toString();
    // An empty route or direction in userInfo matches any line; only a different non-empty value
    // rejects the update.
    if ((!route.isEmpty() && route != routeNumber) || (!direction.isEmpty() && direction != upperOrDown)) return;
    // A notification whose object is not a vehicle list is ignored.
    if (!n.object.canConvert<QList<RTimeBusObj>>()) return;
    redrawBusInMap(n.object.value<QList<RTimeBusObj>>());
}

// ---------------------------------------------------------------- place map, search around, place list

void RealtimeMapViewController::addPoiOnMap() {
    const auto c = MapAnnotations::textCoordinate(poiDict.value(QStringLiteral("lat")).toString(), poiDict.value(QStringLiteral("lng")).toString());
    // Unparsable coordinates in poiDict leave the place map empty.
    if (!c || !mapView) return;
    auto a = MapAnnotations::make(CustomAnnotation::kSinglePlace, *c, poiDict.value(QStringLiteral("placename")).toString());
    addAnnotation(a);
    mapView->setCenterCoordinate(*c, false);
    if (drawsOnMap() && !a->title.isEmpty()) mapView->selectAnnotation(a, true);
}

void RealtimeMapViewController::nearByAction() {
    // The search centre is the selected marker first, then the user's position; with neither, a
    // toast appears and the search panel stays closed.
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

// A keyword button searches around the centre nearByAction chose, with the HUD and the list shown.
void RealtimeMapViewController::buttonAction(const QString& k) { searchAround(m_aroundCentre, k, kAroundRadius, false); }

void RealtimeMapViewController::searchAround(const CLLocationCoordinate2D& centre, const QString& k, int radius, bool quiet) {
    if (!search) return;
    keyword = k;
    // Quiet searches show no HUD and no empty-result toast, and do not open the list; the nearby
    // mode uses them.
    m_poiQuiet = quiet;
    if (!quiet) {
        ProgressHUD::showWithStatus(QStringLiteral("搜索中，请稍候..."));
        m_hud = true;
    }
    search->setDelegate(this);
    AMapPOIAroundSearchRequest request;
    request.location = centre;
    request.keywords = k;
    request.radius = radius;
    request.offset = kPageSize;
    // The request number lets onPOISearchDone tell this search's reply from an earlier one.
    m_poiRequest = search->AMapPOIAroundSearch(request);
}

void RealtimeMapViewController::startNearbySearch() {
    const auto here = currentPosition();
    if (!here) return;
    // Marked before the search starts, so neither drawMap nor didUpdateUserLocation starts another
    // one.
    m_nearbySearched = true;
    m_aroundCentre = *here;
    m_aroundName = QStringLiteral("我的位置");
    searchAround(*here, kStopsKeyword, kNearbyRadius, true);
}

void RealtimeMapViewController::onPOISearchDone(const AMapPOISearchBaseRequest& request, const AMapPOISearchResponse& response) {
    if (request.requestNumber == 0 || request.requestNumber != m_poiRequest) return;   // an earlier search
    // Reset so a repeated reply to the same request is dropped.
    m_poiRequest = 0;
    dismissHud();
    if (response.pois.isEmpty()) {
        if (!m_poiQuiet && m_shown) Toast::show(this, QStringLiteral("没有搜索到相关信息"));
        return;
    }
    showPlaces(response);
}

void RealtimeMapViewController::showPlaces(const AMapPOISearchResponse& response) {
    // New results replace the previous result markers instead of adding to them.
    if (mapView && !anns.isEmpty()) {
        QList<std::shared_ptr<MKAnnotation>> old(anns.cbegin(), anns.cend());
        mapView->removeAnnotations(old);
    }
    pois = response.pois;
    anns = MapAnnotations::places(pois);
    // The framed region holds the search centre and every result.
    QList<CLLocationCoordinate2D> shown{m_aroundCentre};
    for (const auto& a : anns) {
        shown << a->coordinate;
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
    // Framing happens only while this screen owns the map; the list and markers are kept for later
    // either way.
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
        // Markers are removed from the map before the lists are cleared, so none stays behind
        // without an entry.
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
    // Cells are reused. A new cell connects its start and end buttons once, and the handler reads
    // the row from setStartPoint's tag when clicked instead of capturing it; a row out of range
    // does nothing.
    auto* cell = qobject_cast<POIItemViewCell*>(
        tableView->dequeueReusableCellWithIdentifier(QString::fromLatin1(POIItemViewCell::kReuseIdentifier)));
    if (!cell) {
        cell = new POIItemViewCell();
        const QPointer<POIItemViewCell> guard(cell);
        // The guard stops the handler once the cell has been deleted.
        const auto hand = [this, guard](const QString& tag) {
            if (!guard) return;
            const int row = guard->setStartPoint->tag();
            if (row < 0 || row >= pois.size()) return;
            MapPlaceActions::postPlace(pois[row].name, pois[row].location, tag);
        };
        // "1" marks a start point and "2" an end point, the same codes the action sheet posts.
        connect(cell->setStartPoint, &QPushButton::clicked, this, [hand] { hand(QStringLiteral("1")); });
        connect(cell->setEndPoint, &QPushButton::clicked, this, [hand] { hand(QStringLiteral("2")); });
    }
    const int row = indexPath.row;
    // A row outside the results returns the cell without filling it.
    if (row < 0 || row >= pois.size()) return cell;
    cell->showPlace(pois[row], row);
    return cell;
}

void RealtimeMapViewController::didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    if (tableView != poisTable) return;
    const int r = indexPath.row;
    // anns is checked as well, so the marker for the row exists before it is selected.
    if (r < 0 || r >= pois.size() || r >= anns.size()) return;
    poisView->hide();
    searchAroundView->hide();
    if (!mapView) return;
    mapView->setCenterCoordinate(pois[r].location, true);
    mapView->selectAnnotation(anns[r], true);
}

void RealtimeMapViewController::longpressed(const CLLocationCoordinate2D& coordinate) {
    if (!mapView || !CLLocationCoordinate2DIsValid(coordinate)) return;
    // Only one long-press marker exists at a time; a new press replaces it.
    if (annForLongPressed) mapView->removeAnnotation(annForLongPressed);
    // A placeholder title is shown until the reverse-geocode reply names the place.
    annForLongPressed = MapAnnotations::make(CustomAnnotation::kLongPress, coordinate, QStringLiteral("搜索中..."));
    addAnnotation(annForLongPressed);
    if (drawsOnMap()) mapView->selectAnnotation(annForLongPressed, true);
    if (!search) return;
    search->setDelegate(this);
    AMapReGeocodeSearchRequest request;
    request.location = coordinate;
    request.radius = 200;
    request.requireExtension = true;
    // Kept so that onReGeocodeSearchDone answers only this press.
    m_reGeocodeRequest = search->AMapReGoecodeSearch(request);
}

void RealtimeMapViewController::onReGeocodeSearchDone(const AMapReGeocodeSearchRequest& request,
                                                      const AMapReGeocodeSearchResponse& response) {
    // Replies that are not for this long press go to the base class.
    if (request.requestNumber == 0 || request.requestNumber != m_reGeocodeRequest) {
        BaseUIViewController::onReGeocodeSearchDone(request, response);   // the located-city check
        return;
    }
    m_reGeocodeRequest = 0;
    if (!annForLongPressed) return;
    const AMapAddressComponent& c = response.regeocode.addressComponent;
    // City, or province when the city is empty, followed by the district; province "P" with
    // district "D" gives "PD". An empty result falls back to the formatted address, then to a
    // fixed unknown-place text.
    QString name = QStringLiteral("%1%2").arg(c.city.isEmpty() ? c.province : c.city, c.district);
    if (name.isEmpty()) name = response.regeocode.formattedAddress;
    if (name.isEmpty()) name = QStringLiteral("未知地点");
    annForLongPressed->title = name;
    // The marker is selected again only when its callout is already open after the title changed.
    if (drawsOnMap() && mapView->selectedAnnotations().contains(annForLongPressed))
        mapView->selectAnnotation(annForLongPressed, false);
}

void RealtimeMapViewController::searchRequestDidFail(const QString& error) {
    dismissHud();
    Log::line(QStringLiteral("%1").arg(error));
    // The failure is always logged, but the toast appears only while the screen is shown.
    if (m_shown) Toast::show(this, kFailed);   // no notice on a covered screen
}

void RealtimeMapViewController::dismissHud() {
    // Dismisses the HUD only when this screen showed it, so another screen's HUD is left alone.
    if (!m_hud) return;
    m_hud = false;
    ProgressHUD::dismiss();
}

// ---------------------------------------------------------------- map controls

void RealtimeMapViewController::showTrafficAction() {
    if (!mapView) return;
    // Toggles traffic on the shared map; the button then mirrors the map's actual state.
    mapView->setShowTraffic(!mapView->showTraffic());
    updateTrafficButton();
}

void RealtimeMapViewController::updateTrafficButton() {
    if (!mapView || !showTrafficButton) return;
    showTrafficButton->setSelected(mapView->showTraffic());
    showTrafficButton->setText(mapView->showTraffic() ? QStringLiteral("路况开") : QStringLiteral("路况"));
    // The new title can change the button's width, so the overlays are laid out again.
    layoutViews();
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
    // Deselecting another marker keeps the remembered selection; a matching or unknown annotation
    // clears it.
    if (!view || !view->annotation() || view->annotation() == selectedAnnotation) selectedAnnotation.reset();
}

void RealtimeMapViewController::calloutAccessoryControlTapped(MKMapView*, MKAnnotationView*) { annotationViewAction(); }

void RealtimeMapViewController::didLongPressAtCoordinate(MKMapView*, const CLLocationCoordinate2D& coordinate) {
    longpressed(coordinate);
}

void RealtimeMapViewController::didUpdateUserLocation(MKMapView* map, const MKUserLocation& location, bool updating) {
    BaseUIViewController::didUpdateUserLocation(map, location, updating);
    // The nearby search runs once, on the first location update while this nearby screen is shown
    // and before any search has started.
    if (!updating || mapType != kMapTypeNearby || !m_shown || m_nearbySearched) return;
    if (const auto here = currentPosition(); here && mapView) {
        mapView->setCenterCoordinate(*here, true);
        startNearbySearch();
    }
}

void RealtimeMapViewController::clickForAnnotationView(const Notification&) { annotationViewAction1(); }

QString RealtimeMapViewController::formatSelectedAnnTelphone() const {
    const auto custom = std::dynamic_pointer_cast<CustomAnnotation>(selectedAnnotation);
    return custom ? MapPlaceActions::firstTelephone(custom->telphone) : QString();
}

QString RealtimeMapViewController::formatSelectedAnnTitle() const {
    return selectedAnnotation ? MapPlaceActions::placeName(selectedAnnotation->title) : QString();
}

void RealtimeMapViewController::annotationViewAction1() {
    // Opens only for a selected marker on a screen that is shown.
    if (!selectedAnnotation || !m_shown) return;
    auto* sheet = new UIActionSheet(formatSelectedAnnTitle(), this, QStringLiteral("返回"), QString(),
                                    MapPlaceActions::sheetButtons(formatSelectedAnnTelphone()));
    sheet->setTag(kActionSheetTag);
    // A weak reference, so the choice acts on the marker the sheet opened for, even if the
    // selection changes meanwhile or the marker is gone.
    m_sheetAnnotation = selectedAnnotation;
    sheet->showInView(this);
}

void RealtimeMapViewController::actionSheet(UIActionSheet* sheet, int buttonIndex) {
    // Sheets of other screens go to the base class.
    if (!sheet || sheet->tag() != kActionSheetTag) {
        BaseUIViewController::actionSheet(sheet, buttonIndex);
        return;
    }
    // The marker the sheet was opened for (gone from the map: nothing to do).
    const std::shared_ptr<MKAnnotation> marker = m_sheetAnnotation.lock();
    m_sheetAnnotation.reset();
    // Cancelling does nothing, and neither does a marker that no longer exists.
    if (buttonIndex == sheet->cancelButtonIndex() || !marker) return;
    // Restored so that nearByAction and the title and telephone helpers act on the sheet's marker.
    selectedAnnotation = marker;
    const QString choice = sheet->buttonTitleAtIndex(buttonIndex);
    if (choice == QStringLiteral("搜索周边")) {
        nearByAction();
    } else if (choice == QStringLiteral("设为出发地") || choice == QStringLiteral("设为目的地")) {
        MapPlaceActions::postPlace(formatSelectedAnnTitle(), marker->coordinate,
                  choice == QStringLiteral("设为出发地") ? QStringLiteral("1") : QStringLiteral("2"));
    } else if (choice.startsWith(QStringLiteral("拨打电话"))) {
        const QString number = MapPlaceActions::dialable(formatSelectedAnnTelphone());
        TelephoneCall::confirmAndDial(number, this);
    }
}
