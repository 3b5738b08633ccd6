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
#include "platform/RunLoop.h"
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
#include "protocol/CommandTypes.h"
#include "protocol/HttpProcessor.h"
#include "protocol/OnlineStationObj.h"
#include "protocol/RoutesVersionAndData.h"
#include "protocol/VersionParamObj.h"
#include "shell/BaseUIViewController.h"
#include "shell/CityList.h"
#include "shell/LocalFiles.h"
#include "shell/DecimalText.h"
#include "shell/LocalLists.h"
#include "shell/CityListRequest.h"
#include "shell/EditionTable.h"
#include "shell/Pinyin.h"
#include "shell/ScreenFactory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

AppDelegate* g_app = nullptr;
std::function<UIViewController*()> g_splashFactory;

// The request context the bus-server requests read, backed by the application object.
class AppRequestContext : public RequestContext {
public:
    explicit AppRequestContext(const AppDelegate& app) : m_app(app) {}
    QVariantMap currentCity() const override { return m_app.currentCity; }
    QVariantMap user() const override { return m_app.user; }
    double currentLatReal() const override { return m_app.currentLatReal; }
    double currentLngReal() const override { return m_app.currentLngReal; }
    QStringList encryptSupportVersions() const override { return m_app.encryptSupportVersions; }
    const ProtocolSettings& protocolSettings() const override { return m_app.protocolSettings(); }
    QString appStoreIdentifier() const override { return AppDelegate::getConfigOfDefine(QStringLiteral("APP_ID")); }

private:
    const AppDelegate& m_app;
};

}  // namespace

AppDelegate::AppDelegate() : m_requestContext(std::make_unique<AppRequestContext>(*this)) {
    g_app = this;
    RequestContext::setCurrent(m_requestContext.get());
}

AppDelegate::~AppDelegate() {
    NotificationCenter::defaultCenter().removeObserver(this);
    if (g_app == this) HttpProcessor::setUpdateAlertHook({});
    if (RequestContext::current() == m_requestContext.get()) RequestContext::setCurrent(nullptr);
    if (g_app == this) g_app = nullptr;
    delete m_cityRequest;
    if (m_stationRequest) m_stationRequest->cancel();
    if (m_routeRequest) m_routeRequest->cancel();
    delete mapView;
    delete window;   // owns the screens; search and player are children of this
}

AppDelegate* AppDelegate::app() { return g_app; }

void AppDelegate::setSplashFactory(std::function<UIViewController*()> factory) { g_splashFactory = std::move(factory); }

// ---------------------------------------------------------------- launch

bool AppDelegate::didFinishLaunchingWithOptions(const QVariantMap& launchOptions) {
    // 1. Progress indicator: dims the screen and takes all touches.
    ProgressHUD::setDefaultMaskType(ProgressHUD::MaskType::Black);
    // 2. Observers.
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(this, QStringLiteral("newsLoaded"), [this](const Notification& n) { commonNotificationAction(n); });
    center.addObserver(this, QStringLiteral("executeRemoteMessage"),
                       [this](const Notification& n) { commonNotificationAction(n); });
    // 3.-4. Empty shared containers.
    isFirstChangeCity = true;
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
    // 6.
    busLineAndStations.clear();
    encryptSupportVersions = QStringList{QStringLiteral("1.0")};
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
        Analytics::shared().setCrashReportEnabled(false);
        setUpShareURL();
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
        mapView = new MKMapView(window->geometry());
        mapView->hide();
    }
    mapView->showsCompass = false;
    mapView->showsScale = false;
    mapView->showsUserLocation = true;
    mapView->logoCenter = QPointF(0, 0);
    mapView->setZoomLevel(15, true);
    // 16.
    locationCityName = QStringLiteral("定位中...");
    // 17.
    initBigBanners();
    reloadCitys();
    setUpJPush(launchOptions);
    startLocation();
    // 18. Launch screen as the root of a navigation controller.
    UIViewController* launch = g_splashFactory ? g_splashFactory() : nullptr;
    if (!launch) launch = new UIViewController();
    splash = launch;
    window->setRootViewController(new UINavigationController(launch));
    // 19.-20.
    initAudioPlayer();
    applicationIconBadgeNumber = 0;
    // 21. A launch from a push message is announced once.
    const QVariantMap payload = launchOptions.value(QLatin1String(kRemoteNotificationKey)).toMap();
    if (!payload.isEmpty())
        center.postNotificationName(QStringLiteral("executeRemoteMessage"), QVariant::fromValue<QObject*>(this),
                                    QVariantMap{{QStringLiteral("message"), payload},
                                                {QStringLiteral("launchType"), 0}});
    return true;
}

void AppDelegate::initConfigsOfDefine() {
    const EditionTable::Loaded loaded = EditionTable::load();
    for (const QString& e : loaded.errors) Log::line(e);
    for (const QString& name : loaded.order) configsOfDefine.insert(name, loaded.rows.value(name));
    const QString name = BundleInfo::mainBundle().displayName;
    m_editionKnown = configsOfDefine.contains(name);
    if (!m_editionKnown)
        Log::line(QStringLiteral("error: the edition \"%1\" is not in the edition table; services are not started")
                      .arg(name));
}

QString AppDelegate::getConfigOfDefine(const QString& key) {
    const AppDelegate* a = app();
    if (!a) return {};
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
    PushService::shared().handleRemoteNotification(payload);
}

void AppDelegate::didReceiveRemoteNotification(const QVariantMap& payload, const std::function<void(int)>& completion) {
    didReceiveRemoteNotification(payload);
    if (completion) completion(0);
}

bool AppDelegate::handleOpenURL(const QUrl& url) { return ShareService::shared().handleOpenURL(url); }

bool AppDelegate::openURL(const QUrl& url, const QString&, const QVariant&) {
    return ShareService::shared().handleOpenURL(url);
}

void AppDelegate::setUpJPush(const QVariantMap& launchOptions) {
    if (!m_editionKnown) return;
    PushService::shared().registerForRemoteNotificationTypes(1 | 2 | 4, {});
    PushService::shared().setupWithOption(launchOptions, getConfigOfDefine(QStringLiteral("JPUSHKEY")),
                                          QStringLiteral("Appstore"), true);
}

void AppDelegate::initAudioPlayer() {
    AudioPlayer::setSessionCategory(QStringLiteral("playback"), 1);
    QString path = Resources::filePath(QStringLiteral("sounds/gps.m4a"));
    if (!QFileInfo(path).isFile()) {
        Log::line(QStringLiteral("reminder sound sounds/gps.m4a not found; the reminder is silent"));
        path.clear();
    }
    delete audioPlayer;
    audioPlayer = new AudioPlayer(path, this);
    audioPlayer->volume = 1.0;
    audioPlayer->numberOfLoops = 6;
}

void AppDelegate::startLocation() {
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
    const QStringView all(text);
    points.reserve(all.count(QLatin1Char(';')) + 1);
    qsizetype start = 0;
    while (start <= all.size()) {
        qsizetype end = all.indexOf(QLatin1Char(';'), start);
        if (end < 0) end = all.size();
        const QStringView pair = all.sliced(start, end - start);
        start = end + 1;
        const qsizetype comma = pair.indexOf(QLatin1Char(','));
        if (pair.isEmpty() || comma < 0 || pair.indexOf(QLatin1Char(','), comma + 1) >= 0) continue;
        const auto lat = DecimalText::parse(pair.first(comma));
        const auto lng = DecimalText::parse(pair.sliced(comma + 1));
        if (!lat || !lng || !std::isfinite(*lat) || !std::isfinite(*lng)) continue;
        if (std::fabs(*lat) > 90.0 || std::fabs(*lng) > 180.0) continue;
        points.append(PointDouble{*lng, *lat});
    }
    return points;
}

QList<std::pair<QString, QVariant>> AppDelegate::sortMutableDictionary(const QVariantMap& dict) {
    QList<std::pair<QString, QVariant>> out;
    out.reserve(dict.size());
    for (auto it = dict.cbegin(); it != dict.cend(); ++it) out.append({it.key(), it.value()});
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return QString::compare(a.first, b.first) < 0; });
    return out;
}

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
    if (notification.name != QLatin1String("executeRemoteMessage")) return;   // "newsLoaded": nothing more here
    const QVariantMap message = notification.userInfo.value(QStringLiteral("message")).toMap();
    if (message.isEmpty()) return;
    const QString type = message.value(QStringLiteral("notifytype")).toString();
    const QVariant aps = message.value(QStringLiteral("aps"));
    QString text = aps.toMap().value(QStringLiteral("alert")).toString();
    if (text.isEmpty()) text = aps.toMap().value(QStringLiteral("alert")).toMap().value(QStringLiteral("body")).toString();

    if (type == QLatin1String("1")) {
        // A reply to the user's feedback.
        showAlert({}, QStringLiteral("您有一条新消息，是否现在查看？"), {QStringLiteral("否"), QStringLiteral("是")},
                  [this](int button) {
                      if (button != 1) return;
                      UIViewController* feedback = ScreenFactory::make(QStringLiteral("FeedbackViewController"));
                      UINavigationController* nav = currentView ? currentView->navigationController() : nullptr;
                      if (!feedback) return;
                      if (!nav) {
                          delete feedback;
                          return;
                      }
                      feedback->setTitle(QStringLiteral("意见反馈"));
                      feedback->setHidesBottomBarWhenPushed(true);
                      nav->pushViewController(feedback, true);
                  });
    } else if (type == QLatin1String("2")) {
        // A new version of the application.
        bool ok = false;
        const qint64 announced = message.value(QStringLiteral("VersionCode")).toString().toLongLong(&ok);
        const qint64 running = BundleInfo::mainBundle().buildVersion.toLongLong();
        if (ok && announced > running)
            showAlert(QStringLiteral("发现新版本"),
                      QStringLiteral("%1已经有新版本了，是否现在升级？").arg(BundleInfo::mainBundle().displayName),
                      {QStringLiteral("否"), QStringLiteral("是")}, [this](int button) {
                          if (button == 1) openAppStore();
                      });
    } else if (!text.isEmpty()) {
        showAlert({}, QStringLiteral("推送的内容：%1").arg(text), {QStringLiteral("是")},
                  [](int) { Log::line(QStringLiteral("click0")); });
    }
    applicationIconBadgeNumber = 0;
}

void AppDelegate::checkVersionOnce() {
    if (m_versionChecked || versionInfo.isEmpty()) return;
    m_versionChecked = true;
    // What "以后再说" recorded in an earlier run; the settings are loaded later, at the city change.
    if (configs.isEmpty()) LocalFiles::reloadConfigs(*this);
    QPointer<AppDelegate> self(this);
    RunLoop::post(this, [self] {
        if (!self) return;
        auto* screen = qobject_cast<BaseUIViewController*>(self->currentView.data());
        if (!screen) screen = qobject_cast<BaseUIViewController*>(self->splash.data());
        if (screen) screen->checkAppVersionAndAlert(self->versionInfo);
    });
}

void AppDelegate::showUpdateAlert(const HttpProcessor::UpdateAlert& alert) {
    if (m_updateAlertShown) return;   // once per run, however many requests met the old version
    m_updateAlertShown = true;
    const QString address = alert.storeAddress;
    showAlert({}, alert.message, {alert.cancelTitle, alert.confirmTitle}, [address](int button) {
        if (button == 1 && !address.isEmpty()) URLOpener::openURL(QUrl(address));
    });
}

void AppDelegate::showAlert(const QString& title, const QString& message, const QStringList& buttons,
                            std::function<void(int)> action) {
    auto* alert = new UIAlertView(title, message, nullptr, buttons.value(0), buttons.mid(1));
    alert->setHandler(this, std::move(action));
    alert->show();
}

void AppDelegate::openAppStore() {
    const QString address = m_protocolSettings.storeAddressFor(getConfigOfDefine(QStringLiteral("APP_ID")));
    if (!address.isEmpty()) URLOpener::openURL(QUrl(address));
}

// ---------------------------------------------------------------- city list

QUrl AppDelegate::cityListUrl() const {
    const QString address =
        configsOfDefine.value(BundleInfo::mainBundle().displayName).toMap().value(QStringLiteral("CITYS_FILE_URL")).toString();
    if (address.isEmpty()) return {};
    QUrl url(address, QUrl::StrictMode);
    if (!cityListHost.isEmpty()) {
        const QUrl host(QStringLiteral("http://") + cityListHost, QUrl::StrictMode);
        if (!host.isValid() || host.host().isEmpty() || !host.path().isEmpty() || !host.userInfo().isEmpty()) {
            Log::line(QStringLiteral("city list host setting is not a host[:port]; ignored"));
        } else {
            url.setHost(host.host());
            if (host.port() > 0) url.setPort(host.port());
        }
    }
    return url;
}

void AppDelegate::loadSavedCities() {
    QVariantList list;
    for (const QVariant& v : LocalFiles::loadList(QString::fromLatin1(LocalFiles::kCities)))
        if (auto city = CityList::checkedCity(v.toMap())) list.append(*city);
    cities = list;
}

void AppDelegate::reloadCitys() {
    if (cities.isEmpty()) loadSavedCities();
    Log::line(QStringLiteral("加载城市配置列表"));
    delete m_cityRequest;   // a newer request supersedes one in flight
    QPointer<AppDelegate> self(this);
    auto* request = new CityListRequest(
        cityListUrl(), this, [self](const QByteArray& body) { if (self) self->requestFinished(body); },
        [self](const QString& message) { if (self) self->requestFailed(message); });
    m_cityRequest = request;
    request->start();
}

void AppDelegate::requestFinished(const QByteArray& body) {
    QString error;
    // The chosen city stays marked: the current one, or before the first city change of a run
    // the one the saved list marks.
    QString selected = currentCity.value(QStringLiteral("citycode")).toString();
    for (qsizetype i = 0; selected.isEmpty() && i < cities.size(); ++i)
        if (cities.at(i).toMap().value(QStringLiteral("selected")).toString() == QLatin1String("1"))
            selected = cities.at(i).toMap().value(QStringLiteral("citycode")).toString();
    const auto parsed = CityList::parse(body, selected, &error);
    if (!parsed) {
        requestFailed(error);
        return;
    }
    for (const QString& why : parsed->dropped) Log::line(QStringLiteral("city list: dropped %1").arg(why));
    if (parsed->cities.isEmpty()) {
        requestFailed(QStringLiteral("city list holds no usable city"));
        return;
    }
    cities = parsed->cities;
    versionInfo = parsed->versionInfo;
    checkVersionOnce();
    LocalFiles::saveList(QString::fromLatin1(LocalFiles::kCities), cities);
    Log::line(QStringLiteral("城市列表获取成功"));
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("reloadCityResult"), QStringLiteral("1"));
}

void AppDelegate::requestFailed(const QString& statusMessage) {
    Log::line(statusMessage);
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("reloadCityResult"), QStringLiteral("0"));
    Log::line(QStringLiteral("城市列表获取失败"));
}

void AppDelegate::setCities(const QVariantList& list) {
    QVariantList checked;
    for (const QVariant& v : list)
        if (auto city = CityList::checkedCity(v.toMap())) checked.append(*city);
    cities = checked;
    LocalFiles::saveList(QString::fromLatin1(LocalFiles::kCities), cities);
}

// ---------------------------------------------------------------- local stop and line lists

void AppDelegate::loadLocalData() {
    checkServerStationData();
    checkServerRouteData();
}

void AppDelegate::checkServerStationData() {
    if (m_stationRequest) m_stationRequest->cancel();
    const QString code = currentCity.value(QStringLiteral("citycode")).toString();
    if (!CityList::isSafeCityCode(code)) {
        localStations.clear();
        localStationVersion.clear();
        announceLocalListsChanged();
        return;
    }
    LocalLists::Stations saved = LocalLists::loadStations(code);
    localStations = std::move(saved.stations);
    localStationVersion = saved.version;
    announceLocalListsChanged();

    VersionParamObj param;
    param.stationVersion = localStationVersion;
    auto* processor = new HttpProcessor(param, CommandType::kStationVersion, this);
    processor->setRequestParam(code);
    processor->expectReply<OnlineStationObj>();
    m_stationRequest = processor;
    processor->beginRequest();
}

void AppDelegate::checkServerRouteData() {
    if (m_routeRequest) m_routeRequest->cancel();
    const QString code = currentCity.value(QStringLiteral("citycode")).toString();
    if (!CityList::isSafeCityCode(code)) {
        localRoutes.clear();
        localRouteVersion.clear();
        announceLocalListsChanged();
        return;
    }
    LocalLists::Routes saved = LocalLists::loadRoutes(code, currentCity.value(QStringLiteral("cityname")).toString());
    localRoutes = std::move(saved.routes);
    localRouteVersion = saved.version;
    announceLocalListsChanged();

    VersionParamObj param;
    param.iPhoneVersion = BundleInfo::mainBundle().buildVersion;
    const QString mobile = user.value(QStringLiteral("mobile")).toString();
    if (!mobile.isEmpty()) param.userPhone = mobile;
    param.stationVersion = localRouteVersion;
    auto* processor = new HttpProcessor(param, CommandType::kRouteVersion, this);
    processor->setRequestParam(code);
    processor->expectReply<RoutesVersionAndData>();
    m_routeRequest = processor;
    processor->beginRequest();
}

void AppDelegate::announceLocalListsChanged() {
    NotificationCenter::defaultCenter().postNotificationName(QLatin1String(kLocalListsChanged));
}

bool AppDelegate::isCheckingLocalData() const { return m_stationRequest || m_routeRequest; }

void AppDelegate::forgetRequest(HttpProcessor* processor) {
    if (processor && processor == m_stationRequest) m_stationRequest = nullptr;
    if (processor && processor == m_routeRequest) m_routeRequest = nullptr;
}

bool AppDelegate::belongsToCurrentCity(HttpProcessor* processor) const {
    return processor && processor->requestParam().toString() == currentCity.value(QStringLiteral("citycode")).toString();
}

void AppDelegate::HttpRequestSucess(const HttpReply& reply, const QByteArray&, int32_t commandType,
                                    HttpProcessor* processor) {
    forgetRequest(processor);
    if (commandType == CommandType::kStationVersion) handleStationReply(reply, processor);
    else if (commandType == CommandType::kRouteVersion) handleRouteReply(reply, processor);
    else if (commandType == CommandType::kNewsList || commandType == CommandType::kBannerList)
        handleNewsReply(processor, true);
}

void AppDelegate::HttpRequestFaild(const HttpReply& reply, HttpProcessor* processor) {
    forgetRequest(processor);
    if (!processor) return;
    if (processor->cmdType() == CommandType::kNewsList || processor->cmdType() == CommandType::kBannerList) {
        handleNewsReply(processor, false);
        return;
    }
    if (processor->cmdType() == CommandType::kStationVersion || processor->cmdType() == CommandType::kRouteVersion)
        Log::line(QStringLiteral("数据异常: %1").arg(QString::fromLatin1(toString(reply.failure))));
}

void AppDelegate::handleStationReply(const HttpReply&, HttpProcessor* processor) {
    const OnlineStationObj* obj = processor ? processor->reply<OnlineStationObj>() : nullptr;
    if (!obj) {
        Log::line(QStringLiteral("数据异常"));
        return;
    }
    if (!belongsToCurrentCity(processor)) {
        Log::line(QStringLiteral("stop list reply of an earlier city dropped"));
        return;
    }
    const QString code = processor->requestParam().toString();
    if (obj->stationVersion.isEmpty() || obj->stationVersion == localStationVersion) return;
    LocalLists::Stations fresh = LocalLists::stationsFromNames(obj->stations, code);
    if (fresh.stations.isEmpty()) return;   // never replace a list with nothing
    fresh.version = obj->stationVersion;
    LocalLists::saveStations(code, fresh);
    localStations = std::move(fresh.stations);
    localStationVersion = fresh.version;
    announceLocalListsChanged();
}

void AppDelegate::handleRouteReply(const HttpReply&, HttpProcessor* processor) {
    const RoutesVersionAndData* obj = processor ? processor->reply<RoutesVersionAndData>() : nullptr;
    if (!obj) {
        Log::line(QStringLiteral("数据异常"));
        return;
    }
    if (!belongsToCurrentCity(processor)) {
        Log::line(QStringLiteral("line list reply of an earlier city dropped"));
        return;
    }
    const QString code = processor->requestParam().toString();
    if (obj->routesVersion.isEmpty() || obj->routesVersion == localRouteVersion) return;
    LocalLists::Routes fresh = LocalLists::routesFromLines(obj->busLineQueryResultVer2.lines, code,
                                                           currentCity.value(QStringLiteral("cityname")).toString());
    if (fresh.routes.isEmpty()) return;
    fresh.version = obj->routesVersion;
    LocalLists::saveRoutes(code, fresh);
    localRoutes = std::move(fresh.routes);
    localRouteVersion = fresh.version;
    announceLocalListsChanged();
}
