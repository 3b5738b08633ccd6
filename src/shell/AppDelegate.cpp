/*
 * Runs the application object. It owns the window, the map view, the map search, the audio player
 * and the location manager, and it holds the shared lists and the edition settings. City list,
 * local stop and line lists, and news are handed to three helper objects made in the constructor.
 * A file-level pointer set in the constructor makes the instance reachable through app() and the
 * static getConfigOfDefine, and a request context built on it is installed for bus-server
 * requests. didFinishLaunchingWithOptions must run first: it loads the edition table, and the
 * third-party services it starts run only when the running edition is found there.
 */
#include "shell/AppDelegate.h"

#include "platform/Analytics.h"
#include "platform/BundleInfo.h"
#include "platform/CrashReporter.h"
#include "platform/Log.h"
#include "platform/MapGeometry.h"
#include "platform/MapSearch.h"
#include "platform/NotificationCenter.h"
#include "platform/PushService.h"
#include "platform/Resources.h"
#include "platform/ShareService.h"
#include "platform/ui/AudioPlayer.h"
#include "platform/ui/MKMapView.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/URLOpener.h"
#include "protocol/HttpProcessor.h"
#include "shell/CityListSync.h"
#include "shell/DecimalText.h"
#include "shell/EditionTable.h"
#include "shell/LocalListSync.h"
#include "shell/Pinyin.h"
#include "shell/ScreenFactory.h"
#include "shell/news/NewsFeed.h"
#include "shell/ScreenNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// Set by the constructor and cleared only by the destructor of the same instance. While it is
// null, getConfigOfDefine returns empty strings.
AppDelegate* g_app = nullptr;
// Makes the launch screen. When it is unset or returns null, a blank controller is used instead.
std::function<UIViewController*()> g_splashFactory;

// The request context the bus-server requests read, backed by the application object.
class AppRequestContext : public RequestContext {
public:
    // Keeps a reference to the application object, so it must not outlive it; the destructor
    // uninstalls it.
    explicit AppRequestContext(const AppDelegate& app) : m_app(app) {}
    QVariantMap currentCity() const override { return m_app.currentCity; }
    QVariantMap user() const override { return m_app.user; }
    double currentLatReal() const override { return m_app.currentLatReal; }
    double currentLngReal() const override { return m_app.currentLngReal; }
    QStringList encryptSupportVersions() const override { return m_app.encryptSupportVersions; }
    const ProtocolSettings& protocolSettings() const override { return m_app.protocolSettings(); }
    // Goes through the static getConfigOfDefine, so it is empty while no application object is
    // registered.
    QString appStoreIdentifier() const override { return AppDelegate::getConfigOfDefine(QStringLiteral("APP_ID")); }

private:
    const AppDelegate& m_app;
};

}  // namespace

// The helpers receive *this before the body runs. Installing the context makes requests read this
// object's city, user and position from now on.
AppDelegate::AppDelegate()
    : m_requestContext(std::make_unique<AppRequestContext>(*this)),
      m_cityList(std::make_unique<CityListSync>(*this)),
      m_localLists(std::make_unique<LocalListSync>(*this)),
      m_news(std::make_unique<NewsFeed>(*this)) {
    g_app = this;
    RequestContext::setCurrent(m_requestContext.get());
}

// Observers are removed first, so no notification reaches an object that is part way through
// destruction.
AppDelegate::~AppDelegate() {
    NotificationCenter::defaultCenter().removeObserver(this);
    // The hook and the current context are cleared only while they still belong to this instance,
    // so those of another instance are left in place.
    if (g_app == this) HttpProcessor::setUpdateAlertHook({});
    if (RequestContext::current() == m_requestContext.get()) RequestContext::setCurrent(nullptr);
    if (g_app == this) g_app = nullptr;
    m_cityList.reset();     // a download in flight goes
    m_localLists.reset();   // version checks in flight are cancelled
    // The map view has no parent and is deleted explicitly; the window, which owns the screens,
    // goes last.
    delete mapView;
    delete window;   // owns the screens; search and player are children of this
}

AppDelegate* AppDelegate::app() { return g_app; }

// Takes effect only when set before didFinishLaunchingWithOptions, which calls it once.
void AppDelegate::setSplashFactory(std::function<UIViewController*()> factory) { g_splashFactory = std::move(factory); }

// ---------------------------------------------------------------- launch

bool AppDelegate::didFinishLaunchingWithOptions(const QVariantMap& launchOptions) {
    // 1. Progress indicator: dims the screen and takes all touches.
    ProgressHUD::setDefaultMaskType(ProgressHUD::MaskType::Black);
    // 2. Observers.
    auto& center = NotificationCenter::defaultCenter();
    // Both names are handled by commonNotificationAction, which acts only on
    // "executeRemoteMessage".
    center.addObserver(this, QStringLiteral("newsLoaded"), [this](const Notification& n) { commonNotificationAction(n); });
    center.addObserver(this, QStringLiteral("executeRemoteMessage"),
                       [this](const Notification& n) { commonNotificationAction(n); });
    // 3.-4. Empty shared containers.
    isFirstChangeCity = true;
    // Every shared container is cleared, so a second launch call starts from empty lists.
    cities.clear();
    localStations.clear();
    localRoutes.clear();
    routeFav.clear();
    tranFav.clear();
    mapFav.clear();
    historyOfQuery.clear();
    historyOfTransfer.clear();
    historyOfBusnumber.clear();
    startPoint.clear();
    endPoint.clear();
    newsOfTextNews.clear();
    newsOfBigBanner.clear();
    newsOfSmallBanner.clear();
    newsOfPopWindow.clear();
    popHistory.clear();
    configs.clear();
    configsOfDefine.clear();
    // 5. Edition table.
    initConfigsOfDefine();
    // 6. The lines kept for the map, and the encryption versions the bus server may use.
    busLineAndStations.clear();
    // Only version "1.0" is offered to the bus server.
    encryptSupportVersions = QStringList{QStringLiteral("1.0")};
    // The protocol settings are loaded from the default file only while none are set (empty
    // signText). A load failure keeps the current settings and logs either the error or that there
    // is no file.
    if (m_protocolSettings.signText.isEmpty()) {
        QString error;
        const QString path = ProtocolSettings::defaultPath();
        if (auto loaded = path.isEmpty() ? std::nullopt : ProtocolSettings::load(path, &error))
            m_protocolSettings = *loaded;
        else
            Log::line(QStringLiteral("protocol settings not loaded: %1").arg(path.isEmpty() ? QStringLiteral("no file") : error));
    }
    // The request pipeline's alert for a server that speaks an unsupported version.
    QPointer<AppDelegate> self(this);
    // The hook holds a QPointer, so an alert requested after this object is gone is dropped.
    HttpProcessor::setUpdateAlertHook([self](const HttpProcessor::UpdateAlert& alert) {
        if (self) self->showUpdateAlert(alert);
    });
    // 7. Window.
    if (!window) window = new UIWindow();
    window->setStyleSheet(QLatin1String(kWindowStyleSheet));
    window->makeKeyAndVisible();
    // 8. Status bar (system version 7 or later everywhere this runs).
    statusBarStyle = 0;
    // 9.-13. Services, each with the edition's key; none is started without one.
    if (m_editionKnown) {
        Analytics::shared().startWithAppkey(getConfigOfDefine(QStringLiteral("UMENGKEY")), 1, QString());
        // Analytics' own crash reports are turned off; crashes go to the crash reporter started
        // below.
        Analytics::shared().setCrashReportEnabled(false);
        setUpShareURL();
        // An exception from the crash reporter is only logged, so launch goes on.
        try {
            CrashReporter::shared().startWithAppId(getConfigOfDefine(QStringLiteral("BUGLY_ID")));
        } catch (const std::exception& e) {
            Log::line(QString::fromUtf8(e.what()));
        }
        Analytics::shared().setAppVersion(BundleInfo::mainBundle().shortVersion);
        MKMapView::setApiKey(getConfigOfDefine(QStringLiteral("AMAPKEY")));
        MapSearch::setApiKey(getConfigOfDefine(QStringLiteral("AMAPKEY")));
    }
    // 14.-15. The one map search object and the one map view.
    if (!search) search = new MapSearch(this);
    if (!mapView) {
        // The single map view takes the window's size and stays hidden until a screen shows it.
        mapView = new MKMapView(window->geometry());
        mapView->hide();
    }
    // These settings are applied on every launch call, including to a reused map view.
    mapView->showsCompass = false;
    mapView->showsScale = false;
    mapView->showsUserLocation = true;
    mapView->logoCenter = QPointF(0, 0);
    mapView->setZoomLevel(15, true);
    // 16. The located city's name until the position is known.
    locationCityName = QStringLiteral("定位中...");
    // 17. The banners, the city list's download, push registration and location.
    initBigBanners();
    // Push registration is skipped inside setUpJPush without a known edition. Location starts only
    // when it is allowed.
    reloadCitys();
    setUpJPush(launchOptions);
    startLocation();
    // 18. Launch screen as the root of a navigation controller.
    UIViewController* launch = g_splashFactory ? g_splashFactory() : nullptr;
    if (!launch) launch = new UIViewController();   // tests that launch the application object alone
    splash = launch;
    window->setRootViewController(new UINavigationController(launch));
    // 19.-20. The arrival reminder's sound, and no badge.
    initAudioPlayer();
    applicationIconBadgeNumber = 0;
    // 21. A launch from a push message is announced once.
    const QVariantMap payload = launchOptions.value(QLatin1String(kRemoteNotificationKey)).toMap();
    // A launch from a push message posts launchType 0, while messages received while running post
    // 1. The observer registered above routes it to commonNotificationAction.
    if (!payload.isEmpty())
        center.postNotificationName(QStringLiteral("executeRemoteMessage"), QVariant::fromValue<QObject*>(this),
                                    QVariantMap{{QStringLiteral("message"), payload},
                                                {QStringLiteral("launchType"), 0}});
    // Launch always reports success, even when the edition is unknown.
    return true;
}

void AppDelegate::initConfigsOfDefine() {
    // Load errors are logged and the rows that did load are still used, inserted in the table's
    // order under their edition names.
    const EditionTable::Loaded loaded = EditionTable::load();
    for (const QString& e : loaded.errors) Log::line(e);
    for (const QString& name : loaded.order) configsOfDefine.insert(name, loaded.rows.value(name));
    const QString name = BundleInfo::mainBundle().displayName;
    // The edition is the bundle's display name and must match a row name exactly.
    m_editionKnown = configsOfDefine.contains(name);
    if (!m_editionKnown)
        Log::line(QStringLiteral("error: the edition \"%1\" is not in the edition table; services are not started")
                      .arg(name));
}

QString AppDelegate::getConfigOfDefine(const QString& key) {
    const AppDelegate* a = app();
    if (!a) return {};
    // Reads the edition's row, then the key. An unknown edition or key gives an empty string.
    return a->configsOfDefine.value(BundleInfo::mainBundle().displayName).toMap().value(key).toString();
}

// ---------------------------------------------------------------- lifecycle and push

void AppDelegate::applicationDidBecomeActive() { applicationIconBadgeNumber = 0; }

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& token) {
    PushService::shared().registerDeviceToken(token);
}

void AppDelegate::didReceiveRemoteNotification(const QVariantMap& payload) {
    NotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("executeRemoteMessage"), QVariant::fromValue<QObject*>(this),
        QVariantMap{{QStringLiteral("message"), payload}, {QStringLiteral("launchType"), 1}});
    // Observers are told first, then the push service gets the payload.
    PushService::shared().handleRemoteNotification(payload);
}

void AppDelegate::didReceiveRemoteNotification(const QVariantMap& payload, const std::function<void(int)>& completion) {
    didReceiveRemoteNotification(payload);
    // The completion, when given, is called with 0 after the message has been handled.
    if (completion) completion(0);
}

// Both URL entry points go to the share service, and its answer is whether the URL was handled.
bool AppDelegate::handleOpenURL(const QUrl& url) { return ShareService::shared().handleOpenURL(url); }

bool AppDelegate::openURL(const QUrl& url, const QString&, const QVariant&) {
    return ShareService::shared().handleOpenURL(url);
}

void AppDelegate::setUpJPush(const QVariantMap& launchOptions) {
    if (!m_editionKnown) return;
    PushService::shared().registerForRemoteNotificationTypes(1 | 2 | 4, {});
    // Push is set up only for a known edition, with that edition's key.
    PushService::shared().setupWithOption(launchOptions, getConfigOfDefine(QStringLiteral("JPUSHKEY")),
                                          QStringLiteral("Appstore"), true);
}

void AppDelegate::initAudioPlayer() {
    AudioPlayer::setSessionCategory(QStringLiteral("playback"), 1);
    QString path = Resources::filePath(QStringLiteral("sounds/gps.m4a"));
    // When sounds/gps.m4a is not a file, the player is created with an empty path.
    if (!QFileInfo(path).isFile()) {
        Log::line(QStringLiteral("reminder sound sounds/gps.m4a not found; the reminder is silent"));
        path.clear();
    }
    // Any earlier player is deleted before the new one is made, so repeated calls keep a single
    // player.
    delete audioPlayer;
    audioPlayer = new AudioPlayer(path, this);
    audioPlayer->volume = 1.0;
    audioPlayer->numberOfLoops = 6;
}

void AppDelegate::startLocation() {
    // When location services are off, denied or restricted, only a toast is shown and no manager
    // is made. Otherwise the manager is created once and reused.
    if (!LocationManager::locationServicesEnabled() ||
        LocationManager::authorizationStatus() == LocationManager::Denied ||
        LocationManager::authorizationStatus() == LocationManager::Restricted) {
        Toast::show(window, QStringLiteral("尚未允许定位，建议开启定位"), Toast::kLong);
        return;
    }
    if (!m_locationManager) m_locationManager = new LocationManager(this);
    m_locationManager->setDelegate(this, this);
    m_locationManager->distanceFilter = 10;
    m_locationManager->desiredAccuracy = 10;
    m_locationManager->startUpdatingLocation();
}

void AppDelegate::locationManagerDidUpdateLocation(double, double) {
    // The position reaches the screens through the map view's user-location callback.
}

void AppDelegate::setUpShareURL(const QString& url) {
    // Sharing is set up only for a known edition, with its analytics, QQ and WeChat keys and the
    // given address.
    if (!m_editionKnown) return;
    auto& share = ShareService::shared();
    share.setAppKey(getConfigOfDefine(QStringLiteral("UMENGKEY")));
    share.setQQData(getConfigOfDefine(QStringLiteral("SHARE_QQ_QZONE_ID")),
                    getConfigOfDefine(QStringLiteral("SHARE_QQ_QZONE_KEY")), url);
    share.setWXAppId(getConfigOfDefine(QStringLiteral("SHARE_WECHAT_ID")),
                     getConfigOfDefine(QStringLiteral("SHARE_WECHAT_KEY")), url);
}

// ---------------------------------------------------------------- helpers

QList<PointDouble> AppDelegate::getNiHePointsFrmStr(const QString& text) {
    // "lat,lng;lat,lng;...": x takes the longitude, y the latitude. Pairs that do not read as
    // two finite numbers in range are skipped. Read in place, number by number.
    QList<PointDouble> points;
    // Worked example: "39.9,116.4;bad;40,200;41,117" gives (116.4, 39.9) and (117, 41). "bad" has
    // no comma and 200 is out of range. The loop runs while start <= size so the pair after the
    // last ';' is read; a trailing ';' or empty text yields an empty slice, which is skipped.
    const QStringView all(text);
    // The number of ';' plus one is an upper bound on the pairs.
    points.reserve(all.count(QLatin1Char(';')) + 1);
    qsizetype start = 0;
    while (start <= all.size()) {
        qsizetype end = all.indexOf(QLatin1Char(';'), start);
        if (end < 0) end = all.size();
        const QStringView pair = all.sliced(start, end - start);
        start = end + 1;
        const qsizetype comma = pair.indexOf(QLatin1Char(','));
        // A pair needs exactly one comma, so "1,2,3" is skipped.
        if (pair.isEmpty() || comma < 0 || pair.indexOf(QLatin1Char(','), comma + 1) >= 0) continue;
        const auto lat = DecimalText::parse(pair.first(comma));
        const auto lng = DecimalText::parse(pair.sliced(comma + 1));
        if (!lat || !lng || !std::isfinite(*lat) || !std::isfinite(*lng)) continue;
        // The bounds are inclusive: a latitude of 90 or a longitude of 180 is kept.
        if (std::fabs(*lat) > 90.0 || std::fabs(*lng) > 180.0) continue;
        points.append(PointDouble{*lng, *lat});
    }
    return points;
}

// Copies the map into key-value pairs ordered by QString::compare, which is case-sensitive; the
// stable sort keeps the map's order for equal keys.
QList<std::pair<QString, QVariant>> AppDelegate::sortMutableDictionary(const QVariantMap& dict) {
    QList<std::pair<QString, QVariant>> out;
    out.reserve(dict.size());
    for (auto it = dict.cbegin(); it != dict.cend(); ++it) out.append({it.key(), it.value()});
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return QString::compare(a.first, b.first) < 0; });
    return out;
}

// Any exception or non-finite distance gives 0. Otherwise the metres are truncated toward zero, so
// 1234.9 gives 1234.
qint64 AppDelegate::calcDistanceWith2PointP1Lat(double p1Lat, double p1Lng, double p2Lat, double p2Lng) {
    try {
        const MKMapPoint a = MapGeometry::MKMapPointForCoordinate(p1Lat, p1Lng);
        const MKMapPoint b = MapGeometry::MKMapPointForCoordinate(p2Lat, p2Lng);
        const double metres = MapGeometry::MKMetersBetweenMapPoints(a, b);
        if (!std::isfinite(metres)) return 0;
        return static_cast<qint64>(std::trunc(metres));
    } catch (const std::exception&) {
        return 0;
    }
}

QString AppDelegate::string2Pinyin(const QString& text) { return Pinyin::initials(text); }

// ---------------------------------------------------------------- notifications and alerts

void AppDelegate::commonNotificationAction(const Notification& notification) {
    // Only "executeRemoteMessage" goes further.
    if (notification.name != QLatin1String("executeRemoteMessage")) return;   // "newsLoaded": nothing more here
    const QVariantMap message = notification.userInfo.value(QStringLiteral("message")).toMap();
    // An empty message changes nothing, not even the badge.
    if (message.isEmpty()) return;
    const QString type = message.value(QStringLiteral("notifytype")).toString();
    const QVariant aps = message.value(QStringLiteral("aps"));
    // "alert" may be a string or a map holding "body"; the map's body is read only when the string
    // form is empty.
    QString text = aps.toMap().value(QStringLiteral("alert")).toString();
    if (text.isEmpty()) text = aps.toMap().value(QStringLiteral("alert")).toMap().value(QStringLiteral("body")).toString();

    // Type "1" shows a two-button alert. The second button opens the feedback screen on the
    // current view's navigation controller, or with none when no view is current.
    if (type == QLatin1String("1")) {
        // A reply to the user's feedback.
        showAlert({}, QStringLiteral("您有一条新消息，是否现在查看？"), {QStringLiteral("否"), QStringLiteral("是")},
                  [this](int button) {
                      if (button != 1) return;
                      ScreenFactory::open(ScreenName::kFeedback,
                                          currentView ? currentView->navigationController() : nullptr,
                                          {.prepare = [](UIViewController* feedback) {
                                              feedback->setTitle(QStringLiteral("意见反馈"));
                                              return true;
                                          }});
                  });
    } else if (type == QLatin1String("2")) {
        // A new version of the application.
        bool ok = false;
        // VersionCode is read from its string form. When it is not numeric or not above the build
        // version, no alert is shown; for example, 105 against a build of 104 alerts, while "abc"
        // does not. A build version that is not numeric reads as 0.
        const qint64 announced = message.value(QStringLiteral("VersionCode")).toString().toLongLong(&ok);
        const qint64 running = BundleInfo::mainBundle().buildVersion.toLongLong();
        if (ok && announced > running)
            showAlert(QStringLiteral("发现新版本"),
                      QStringLiteral("%1已经有新版本了，是否现在升级？").arg(BundleInfo::mainBundle().displayName),
                      {QStringLiteral("否"), QStringLiteral("是")}, [this](int button) {
                          if (button == 1) openAppStore();
                      });
    } else if (!text.isEmpty()) {
        // Any other type shows the pushed text only when there is some.
        showAlert({}, QStringLiteral("推送的内容：%1").arg(text), {QStringLiteral("是")},
                  [](int) { Log::line(QStringLiteral("click0")); });
    }
    // The badge is cleared for every non-empty message, whatever its type.
    applicationIconBadgeNumber = 0;
}

void AppDelegate::showUpdateAlert(const HttpProcessor::UpdateAlert& alert) {
    if (m_updateAlertShown) return;   // once per run, however many requests met the old version
    m_updateAlertShown = true;
    const QString address = alert.storeAddress;
    // The store address is copied into the handler, so the handler does not depend on the alert
    // object. An empty address opens nothing.
    showAlert({}, alert.message, {alert.cancelTitle, alert.confirmTitle}, [address](int button) {
        if (button == 1 && !address.isEmpty()) URLOpener::openURL(QUrl(address));
    });
}

void AppDelegate::showAlert(const QString& title, const QString& message, const QStringList& buttons,
                            std::function<void(int)> action) {
    // The first button label is the cancel title and the rest are the other buttons; the handlers
    // above treat index 1 as the second button.
    auto* alert = new UIAlertView(title, message, nullptr, buttons.value(0), buttons.mid(1));
    alert->setHandler(this, std::move(action));
    alert->show();
}

void AppDelegate::openAppStore() {
    // The protocol settings build the store address from APP_ID. An empty result opens nothing.
    const QString address = m_protocolSettings.storeAddressFor(getConfigOfDefine(QStringLiteral("APP_ID")));
    if (!address.isEmpty()) URLOpener::openURL(QUrl(address));
}

// ---------------------------------------------------------------- city list

QUrl AppDelegate::cityListUrl() const { return m_cityList->url(); }

// The download and its replies belong to the city list helper; the three methods below forward its
// request callbacks and the list to it.
void AppDelegate::reloadCitys() { m_cityList->reload(); }

void AppDelegate::requestFinished(const QByteArray& body) { m_cityList->finished(body); }

void AppDelegate::requestFailed(const QString& statusMessage) { m_cityList->failed(statusMessage); }

void AppDelegate::setCities(const QVariantList& list) { m_cityList->setCities(list); }

// ---------------------------------------------------------------- local stop and line lists

void AppDelegate::loadLocalData() {
    // Stops are checked before lines.
    checkServerStationData();
    checkServerRouteData();
}

void AppDelegate::checkServerStationData() { m_localLists->checkStations(); }

void AppDelegate::checkServerRouteData() { m_localLists->checkRoutes(); }

bool AppDelegate::isCheckingLocalData() const { return m_localLists->isChecking(); }

// ---------------------------------------------------------------- news

void AppDelegate::reloadNewsForQuanGuo(bool quanGuo) { m_news->reload(quanGuo); }

int AppDelegate::pendingNewsRequests() const { return m_news->pendingRequests(); }

void AppDelegate::initBigBanners() { m_news->initBigBanners(); }

QWidget* AppDelegate::showBigADForView(QWidget* view) { return m_news->showBigADForView(view); }

int AppDelegate::slotForList(const QList<NewsItemObj>& list) const { return m_news->slotForList(list); }

void AppDelegate::actionForNews(QList<NewsItemObj>& list, int row, UIViewController* controller) {
    m_news->actionForNews(list, row, controller);
}

// ---------------------------------------------------------------- bus-server replies

void AppDelegate::HttpRequestSucess(const HttpReply& reply, const QByteArray&, int32_t commandType,
                                    HttpProcessor* processor) {
    // Replies are routed by command type: local lists are tested first, then news. Other command
    // types are ignored.
    if (LocalListSync::handles(commandType)) m_localLists->replied(reply, commandType, processor);
    else if (NewsFeed::handles(commandType)) m_news->replied(processor, true);
}

// The processor is needed to learn the command type, so a failure without one is dropped. Here
// news is tested before the local lists.
void AppDelegate::HttpRequestFaild(const HttpReply& reply, HttpProcessor* processor) {
    if (!processor) return;
    if (NewsFeed::handles(processor->cmdType())) m_news->replied(processor, false);
    else if (LocalListSync::handles(processor->cmdType())) m_localLists->failed(reply, processor);
}
