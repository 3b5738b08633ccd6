#pragma once
// The application object: runs the launch sequence, owns the window, the map view and the map
// search object, and holds the state that screens share (city, user, settings, favourites and
// histories of the current city, local stop and line lists, news lists, edition table,
// position). Screens reach it through AppDelegate::app(). It supplies the bus-server request
// context (RequestContext) and receives the platform's push and address callbacks.
//
// Main thread only. Created by main() (one at a time; app() is the latest alive), lives until
// the program ends. Requests it starts are children of it or hold it weakly.
#include "platform/LocationManager.h"
#include "protocol/HttpProcessor.h"
#include "protocol/HttpProcessorDelegate.h"
#include "protocol/NewsItemObj.h"
#include "protocol/ProtocolSettings.h"
#include "protocol/RequestContext.h"
#include "protocol/BusLineStations.h"
#include "protocol/ZhanZhanSearchResultObj.h"
#include "shell/LocalRouteObj.h"
#include "shell/LocalStationObj.h"
#include "shell/PointDouble.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class AudioPlayer;
class CityListSync;
class HttpProcessor;
class LocalListSync;
class MapSearch;
class MKMapView;
class NewsFeed;
class UIViewController;
class UIWindow;
struct Notification;

class AppDelegate : public QObject, public HttpProcessorDelegate, public LocationManagerDelegate {
    Q_OBJECT
public:
    AppDelegate();
    ~AppDelegate() override;

    // The one application object (null before main() made it and after it is gone).
    [[nodiscard]] static AppDelegate* app();

    // --- window and screens
    // The window's style sheet; it reaches every widget of every screen.
    static constexpr char kWindowStyleSheet[] = "background: white;";
    QPointer<UIWindow> window;
    QPointer<UIViewController> splash;
    QPointer<UIViewController> currentView;   // the screen shown last (not owned)
    QPointer<UIViewController> queryView;     // the query home screen (not owned)

    // --- city, user, settings
    QVariantList cities;            // city dictionaries
    QVariantMap currentCity;        // empty until a city is chosen
    QString locationCityName;
    bool isFirstChangeCity = true;
    bool hasTipChangeCity = false;
    double currentLat = 0, currentLng = 0;           // map coordinates
    double currentLatReal = 0, currentLngReal = 0;   // device coordinates
    QPointer<QObject> userLocationAnnotationView;
    QVariantMap user;               // empty when nobody is signed in
    QVariantMap configs;            // settings dictionary (file "config")
    qint64 rate = 10, notify = 0, appFontSize = 0, vercode = 0;
    QVariantMap versionInfo;        // empty until a city list arrived
    bool hasNewVersion = false;
    QVariantMap configsOfDefine;    // display name -> edition row
    QStringList encryptSupportVersions{QStringLiteral("1.0")};

    // --- local lists of the current city
    QList<LocalStationObj> localStations;
    QString localStationVersion;
    QList<LocalRouteObj> localRoutes;
    QString localRouteVersion;
    QList<BusLineStations> busLineAndStations;

    // --- favourites and histories of the current city (dictionaries of texts)
    QVariantList routeFav, tranFav, mapFav;
    QVariantList historyOfQuery, historyOfTransfer, historyOfBusnumber;
    QVariantMap startPoint, endPoint;
    std::optional<ZhanZhanSearchResultObj> zhanZhanSearchResultObj;
    bool isAddFav = false;

    // --- news
    QList<NewsItemObj> newsOfTextNews, newsOfBigBanner, newsOfSmallBanner, newsOfPopWindow;
    QVariantList popHistory;
    std::optional<NewsItemObj> exceptionItem;
    QPointer<QWidget> bigADImageFlowView, smallADImageFlowView;
    QList<NewsItemObj> bigImages, smallImages;   // the items the two banner views show
    // Reloads the news of one source (quanGuo: the nationwide server, else the current city's):
    // that source's items leave all four lists and the exception item, then commands 153 (news)
    // and 154 (banners) go out; each reply files its items (NewsRouting) beside the other
    // source's. "newsLoaded" follows each of the two, failed or not; a reply of an earlier
    // reload or city is dropped. The launch advertisement is posted with "loadLaunchImage"
    // before the first opening of the main screen.
    void reloadNewsForQuanGuo(bool quanGuo);
    // A tap on list[row] (news list, banners, launch advertisement, pop-up): sign-in check,
    // click report (156 with the item's ID and the list's slot, to the item's server), then the
    // action of its imgtype. controller: the screen to push onto (null: currentView).
    void actionForNews(QList<NewsItemObj>& list, int row, UIViewController* controller);
    // The slot code of a list, by identity: 20 pop-up, 3 text news, 2 big, 1 small banners, 5 other.
    [[nodiscard]] int slotForList(const QList<NewsItemObj>& list) const;
    // The paged banner view of the big banners in view (made on first use).
    QWidget* showBigADForView(QWidget* view);
    // Requests of the news reloads still out.
    [[nodiscard]] int pendingNewsRequests() const;

    // --- shared platform objects
    QPointer<MKMapView> mapView;
    QPointer<MapSearch> search;
    QPointer<AudioPlayer> audioPlayer;
    int applicationIconBadgeNumber = 0;
    int statusBarStyle = 0;

    // --- start-up
    // The edition row of the display name was found, so its services were started at launch
    // (false: reported at start-up, and no service is started with an empty key).
    [[nodiscard]] bool editionKnown() const { return m_editionKnown; }
    // Launch sequence. launchOptions may hold "UIApplicationLaunchOptionsRemoteNotificationKey".
    bool didFinishLaunchingWithOptions(const QVariantMap& launchOptions);
    static constexpr char kRemoteNotificationKey[] = "UIApplicationLaunchOptionsRemoteNotificationKey";

    // Makes the launch screen (default: a plain screen until the launch screen is registered).
    static void setSplashFactory(std::function<UIViewController*()> factory);

    // --- lifecycle and platform callbacks
    // The five lifecycle operations: nothing on the desktop calls them.
    void applicationDidBecomeActive();
    void applicationWillResignActive() {}
    void applicationDidEnterBackground() {}
    void applicationWillEnterForeground() {}
    void applicationWillTerminate() {}
    void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& token);
    void didReceiveRemoteNotification(const QVariantMap& payload);
    // Calls completion with 0 (new data).
    void didReceiveRemoteNotification(const QVariantMap& payload, const std::function<void(int)>& completion);
    bool handleOpenURL(const QUrl& url);
    bool openURL(const QUrl& url, const QString& sourceApplication, const QVariant& annotation);

    void setUpJPush(const QVariantMap& launchOptions);
    void initAudioPlayer();
    void startLocation();
    void setUpShareURL(const QString& url = {});
    void commonNotificationAction(const Notification& notification);
    void initBigBanners();

    // --- edition table
    void initConfigsOfDefine();
    // The value under key in the row of the display name; empty when either is unknown.
    [[nodiscard]] static QString getConfigOfDefine(const QString& key);

    // --- city list
    // "host" or "host:port" that replaces the host of the edition's city-list address
    // (empty: the address as the edition settings give it).
    QString cityListHost;
    void reloadCitys();
    void requestFinished(const QByteArray& body);
    void requestFailed(const QString& statusMessage);
    // Whole-list replacement of the city list with its file (dictionaries checked first).
    void setCities(const QVariantList& list);
    // The address reloadCitys fetches (invalid when the edition has none).
    [[nodiscard]] QUrl cityListUrl() const;

    // --- local stop and line lists
    // Posted (no object) each time localStations or localRoutes is replaced; screens that show
    // them reload.
    static constexpr char kLocalListsChanged[] = "localListsChanged";
    void loadLocalData();
    void checkServerStationData();
    void checkServerRouteData();
    [[nodiscard]] static QString string2Pinyin(const QString& text);
    // Whether a stop or line version check of loadLocalData is still waiting for its reply.
    [[nodiscard]] bool isCheckingLocalData() const;

    // --- bus-server replies of the application object's own requests
    void HttpRequestSucess(const HttpReply& reply, const QByteArray& sourceBin, int32_t commandType,
                           HttpProcessor* processor) override;
    void HttpRequestFaild(const HttpReply& reply, HttpProcessor* processor) override;

    // --- helpers
    [[nodiscard]] static QList<PointDouble> getNiHePointsFrmStr(const QString& text);
    [[nodiscard]] static QList<std::pair<QString, QVariant>> sortMutableDictionary(const QVariantMap& dict);
    [[nodiscard]] static qint64 calcDistanceWith2PointP1Lat(double p1Lat, double p1Lng, double p2Lat, double p2Lng);
    // Whether a text is a web address: "http://" or "https://" (lower case) and no line break.
    [[nodiscard]] static bool isURL(const QString& text);
    // The query parameters of an address, name to value (raw, not percent-decoded); empty
    // without a "?". A value keeps any "=" it holds; the fragment is not part of the query.
    [[nodiscard]] static QVariantMap parseDictWithURL(const QString& url);

    // --- bus-server request context (installed while this object lives)
    [[nodiscard]] const ProtocolSettings& protocolSettings() const { return m_protocolSettings; }
    void setProtocolSettings(const ProtocolSettings& settings) { m_protocolSettings = settings; }

    // --- LocationManagerDelegate
    void locationManagerDidUpdateLocation(double latitude, double longitude) override;

private:
    // buttons[0] is the cancel button (index 0); action gets the chosen index.
    void showAlert(const QString& title, const QString& message, const QStringList& buttons,
                   std::function<void(int)> action);
    void openAppStore();
    // The alert of a server that speaks an unsupported version, once per run.
    void showUpdateAlert(const HttpProcessor::UpdateAlert& alert);

    bool m_editionKnown = false;
    bool m_updateAlertShown = false;
    ProtocolSettings m_protocolSettings;
    std::unique_ptr<RequestContext> m_requestContext;
    // The workflows on the state above: the city list's download, the local lists' version
    // checks, the news.
    std::unique_ptr<CityListSync> m_cityList;
    std::unique_ptr<LocalListSync> m_localLists;
    std::unique_ptr<NewsFeed> m_news;
    LocationManager* m_locationManager = nullptr;
};
