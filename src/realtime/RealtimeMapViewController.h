#pragma once
// The map screen. It shows the application's one map view in its container and draws on it,
// by mapType: a line with its stops, its course and its live buses (1, redrawn on
// "receviceRealtime" while shown), a station-to-station plan with its ridden lines, stops and
// walks (0), one place (2), or the nearby map around the user with the stops near by (3).
// Markers are CustomAnnotation; a marker's callout button opens the action sheet ("搜索周边",
// "设为出发地", "设为目的地", "拨打电话(%@)"); a long press drops a marker named by reverse
// geocoding; the search-around panel finds places of a category, listed in the place list.
//
// Openers give their parameters in `intent` (read in viewDidLoad) or set the properties:
//   line map:  "mapType" 1, "rTimeBus" (QList<RTimeBusObj>), "routeNumber", "upperOrDown",
//              "stationNames", "stationLats", "stationLngs" (QStringList, map coordinates),
//              "nihePoints" (QList<PointDouble>, map coordinates), "focusPointLat",
//              "focusPointLng" (double), "selectedStationIndex"
//   plan map:  "dataList" (QVariantList of plan rows: "TransferVector" Transfer,
//              "WalkDistanceVector" WalkStationParamObj, "zd_route" / "hc_start_route" /
//              "hc_end_route" line names), "detail_Transfer_Index"; title "换乘地图"
//   place map: "mapType" 2, "poiDict" {"placename", "lat", "lng"} (map coordinates)
//   nearby:    mapType 3 (the nearby tab, registered as "nearbyMap")
// Each appearance draws from the properties as they are then, so an opener may also set
// mapType and poiDict on a screen already loaded (the nearby tab showing a chosen place).
//
// Main thread only. Observers of "receviceRealtime" and "clickAnnButtonAction" live while the
// screen is shown. Map search replies are matched to the request numbers this screen keeps
// and dropped otherwise; a stop-list request (command 26) is held through QPointer, tagged
// with its line direction and the plan it was asked for, and cancelled when the screen goes.
// The map is drawn on only while this screen is shown; each appearance draws it anew.
#include "platform/MapSearchTypes.h"
#include "platform/Notification.h"
#include "platform/ui/UITableViewDataSource.h"
#include "protocol/BusLineQueryParam.h"
#include "protocol/BusLineStations.h"
#include "protocol/HttpProcessorDelegate.h"
#include "protocol/RTimeBusObj.h"
#include "protocol/Transfer.h"
#include "protocol/WalkStationParamObj.h"
#include "realtime/CustomAnnotation.h"
#include "shell/BaseUIViewController.h"
#include "shell/PointDouble.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

class HttpProcessor;
class MapPoisView;
class MapSearchAroundView;
class MKPolyline;
class QLabel;
class QScrollArea;
class UIButton;
class UITableView;

class RealtimeMapViewController : public BaseUIViewController, public HttpProcessorDelegate, public UITableViewDataSource {
    Q_OBJECT
public:
    // mapType values.
    static constexpr qint64 kMapTypePlan = 0;
    static constexpr qint64 kMapTypeLine = 1;
    static constexpr qint64 kMapTypePlace = 2;
    static constexpr qint64 kMapTypeNearby = 3;
    static constexpr int kAroundRadius = 2000;      // metres, the search around a place
    static constexpr int kNearbyRadius = 1000;      // metres, the stops the nearby map shows
    static constexpr int kPageSize = 20;
    static constexpr int kActionSheetTag = 3102;

    explicit RealtimeMapViewController(QWidget* parent = nullptr);
    ~RealtimeMapViewController() override;

    // --- properties
    qint64 mapType = kMapTypePlan;
    double focusPointLat = 0, focusPointLng = 0;
    QString routeNumber, upperOrDown;
    QStringList stationNames, stationLats, stationLngs;
    QList<PointDouble> nihePoints;
    qint64 selectedStationIndex = -1;
    QList<RTimeBusObj> rTimeBus;
    QList<std::shared_ptr<CustomAnnotation>> realtimeBusArray;
    QVariantList dataList;
    qint64 detail_Transfer_Index = 0;
    std::optional<Transfer> detail_Transfer;
    std::optional<WalkStationParamObj> detail_WalkStationParam;
    std::optional<BusLineStations> busLineStations1, busLineStations2;
    BusLineQueryParam blqp;
    int32_t readRouteFlag = 0;   // the line of the plan whose stops are asked for: 1 or 2 (0: none)
    QList<QList<CLLocationCoordinate2D>> walkRouteResultVector;   // the walks found, as drawn
    QVariantMap poiDict;
    QList<AMapPOI> pois;
    QList<std::shared_ptr<CustomAnnotation>> anns;   // the markers of pois, same order
    QString keyword;
    std::shared_ptr<CustomAnnotation> annForLongPressed;
    std::shared_ptr<MKAnnotation> selectedAnnotation;   // the marker whose callout is open

    // --- outlets
    QPointer<QWidget> mapContainer;
    QPointer<UIButton> showTrafficButton, locateToMeButton, cleanPoisButton, nearByButton, poisButton;
    QPointer<MapSearchAroundView> searchAroundView;
    QPointer<QScrollArea> sv;
    QPointer<QLabel> addressLabel;
    QPointer<UIButton> searchBackToMapButton;
    QPointer<MapPoisView> poisView;
    QPointer<UITableView> poisTable;
    QPointer<QLabel> addressForResultLabel;
    QPointer<UIButton> poisBackToMapButton;

    // --- lifecycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void goBackAction() override;
    [[nodiscard]] bool isShown() const { return m_shown; }

    // --- line map
    void addStationsOnMap();
    void redrawBusInMap(const QList<RTimeBusObj>& buses);
    void receviceNotification(const Notification& notification);

    // --- plan map
    void showTransferInMap();
    // Returns the number of walks asked for.
    int initHcStations();
    void readRouteStations();
    [[nodiscard]] std::optional<BusLineStations> getBusLineStations(const QString& routeNumber,
                                                                   const QString& upperOrDown) const;
    void sendHttp_Read_LF_Stations(const QString& routeNumber, const QString& upperOrDown);
    void walkFrom(const CLLocationCoordinate2D& from, const CLLocationCoordinate2D& to);
    void drawAll();
    void drawHcRouteStationAndLine();
    void draw2RouteStations();
    void draw2HcRouteStationsName();
    void drawRouteStations(const BusLineStations& line, const Transfer& transfer, bool isStartRoute);
    void drawHcRouteStationsName(const BusLineStations& line, const Transfer& transfer, bool isStartRoute);
    void drawRoutePolyline(const BusLineStations& line, const Transfer& transfer, bool isStartRoute);
    void showTransferLine() {}
    void HttpRequestSucess(const HttpReply& reply, const QByteArray& sourceBin, int32_t commandType,
                           HttpProcessor* processor) override;
    void HttpRequestFaild(const HttpReply& reply, HttpProcessor* processor) override {}
    [[nodiscard]] bool isRequestInFlight() const { return !m_stationsRequest.isNull(); }
    [[nodiscard]] int pendingWalks() const { return static_cast<int>(m_walkRequests.size()); }
    // Moves on each time a plan is taken out of dataList; stop lists asked for an earlier one
    // are kept in the cache but not drawn.
    [[nodiscard]] quint64 planGeneration() const { return m_planGeneration; }

    // --- place map, search around, place list
    void addPoiOnMap();
    void nearByAction();
    void buttonAction(const QString& keyword);
    void poisAction();
    void cleanPoisAction();
    void backToMapAction();
    void longpressed(const CLLocationCoordinate2D& coordinate);

    // --- map controls
    void showTrafficAction();
    void locateToMeAction();

    // --- markers and their action sheet
    void clickForAnnotationView(const Notification& notification);
    void annotationViewAction1();
    void actionSheet(UIActionSheet* actionSheet, int buttonIndex) override;
    // The first telephone number of the open marker, trimmed, or empty (no CustomAnnotation
    // open, no number; MapPlaceActions).
    [[nodiscard]] QString formatSelectedAnnTelphone() const;
    // The open marker's title without its "label:" prefix ("1:武林广场" -> "武林广场").
    [[nodiscard]] QString formatSelectedAnnTitle() const;

    // --- MKMapViewDelegate
    MKAnnotationView* viewForAnnotation(MKMapView* mapView, const std::shared_ptr<MKAnnotation>& annotation) override;
    std::shared_ptr<MKOverlayRenderer> rendererForOverlay(MKMapView* mapView,
                                                         const std::shared_ptr<MKOverlay>& overlay) override;
    void didSelectAnnotationView(MKMapView* mapView, MKAnnotationView* view) override;
    void didDeselectAnnotationView(MKMapView* mapView, MKAnnotationView* view) override;
    void calloutAccessoryControlTapped(MKMapView* mapView, MKAnnotationView* view) override;
    void didLongPressAtCoordinate(MKMapView* mapView, const CLLocationCoordinate2D& coordinate) override;
    void didUpdateUserLocation(MKMapView* mapView, const MKUserLocation& userLocation, bool updatingLocation) override;

    // --- MapSearchDelegate
    void onPOISearchDone(const AMapPOISearchBaseRequest& request, const AMapPOISearchResponse& response) override;
    void onRouteSearchDone(const AMapWalkingRouteSearchRequest& request, const AMapRouteSearchResponse& response) override;
    void onReGeocodeSearchDone(const AMapReGeocodeSearchRequest& request, const AMapReGeocodeSearchResponse& response) override;
    void searchRequestDidFail(const QString& error) override;

    // --- place list
    int numberOfRowsInSection(UITableView* tableView, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    double heightForHeaderInSection(UITableView* tableView, int section) override { return 0; }
    void didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildViews();
    void layoutViews();
    // The traffic button shows the map's traffic layer: selected and titled "路况开" while it is on.
    void updateTrafficButton();
    void readIntent();
    void drawMap();
    void addAnnotation(const std::shared_ptr<CustomAnnotation>& annotation);
    void addPolyline(const QList<CLLocationCoordinate2D>& coordinates, const QString& title);
    void fileStations(const BusLineStations& stations, const QString& routeNumber, const QString& upperOrDown);
    void searchAround(const CLLocationCoordinate2D& centre, const QString& keyword, int radius, bool quiet);
    void startNearbySearch();
    void showPlaces(const AMapPOISearchResponse& response);
    void dismissHud();   // the progress indicator, when this screen showed it
    [[nodiscard]] std::optional<CLLocationCoordinate2D> currentPosition() const;
    [[nodiscard]] std::optional<CLLocationCoordinate2D> lineFocus() const;
    void showWholeLine();
    void showWholePlan();
    [[nodiscard]] QList<CLLocationCoordinate2D> planCoordinates() const;
    [[nodiscard]] bool drawsOnMap() const;

    bool m_shown = false;
    bool m_planStarted = false;
    bool m_nearbySearched = false;
    quint64 m_planGeneration = 0;
    QPointer<HttpProcessor> m_stationsRequest;
    QSet<int> m_walkRequests;
    int m_poiRequest = 0;
    bool m_poiQuiet = false;
    bool m_hud = false;
    int m_reGeocodeRequest = 0;
    CLLocationCoordinate2D m_aroundCentre;
    QString m_aroundName;
    QList<std::shared_ptr<CustomAnnotation>> m_planMarkers;
    QList<std::shared_ptr<MKPolyline>> m_planLines;
    QList<std::shared_ptr<CustomAnnotation>> m_lineStations;   // the line map's stop markers
    QList<CLLocationCoordinate2D> m_lineCourse;
    std::weak_ptr<MKAnnotation> m_sheetAnnotation;   // the marker the open action sheet is for
};
