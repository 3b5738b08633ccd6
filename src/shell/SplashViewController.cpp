/*
 * Implements the launch screen that stays at the root of its navigation stack. viewDidLoad builds
 * the launch picture, the advertisement picture over it, the logo strip and a hidden skip button,
 * then on a later turn hands control to CityChange. CityChange calls back through showCityChoice,
 * cityChanged and openMain. openMain or the skip button leads to toMain, which retires the old tab
 * bar, pops back to this screen, pushes a fresh tab bar and schedules popWindow. Notifications
 * registered in observeAll reach receviceNotification, which routes them to CityChange, the
 * history lists, the login state or goHome, all of which work on state held by AppDelegate.
 */
#include "shell/SplashViewController.h"

#include "platform/Analytics.h"
#include "platform/BundleInfo.h"
#include "platform/CrashReporter.h"
#include "platform/HttpExchange.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/PushService.h"
#include "platform/Timer.h"
#include "platform/ui/MKMapView.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITabBarController.h"
#include "platform/ui/UIWindow.h"
#include "protocol/CommandTypes.h"
#include "protocol/CounterParam.h"
#include "protocol/HttpProcessor.h"
#include "shell/AppDelegate.h"
#include "shell/CitySelectorViewController.h"
#include "shell/LaunchArtwork.h"
#include "shell/LocalFiles.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"

#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QNetworkInformation>
#include <QPropertyAnimation>
#include <QResizeEvent>

#include <iterator>

namespace {

// Cap on the advertisement picture's body, 2 × 1024 × 1024 = 2,097,152 bytes, passed to
// HttpExchange as maxBodyBytes.
constexpr qint64 kMaxAdBytes = 2 * 1024 * 1024;
// 10,000 ms, that is 10 s, passed as deadlineMs.
constexpr int kAdTimeoutMs = 10000;   // the whole exchange
// Height of the logo strip at the bottom; the two pictures take the rest, so on a 640-pixel-high
// screen they span 0..520 and the logo spans 520..640.
constexpr int kLogoAreaHeight = 120;

// Compared by value in receviceNotification; kReloadCityResult is also the one observer dropped in
// viewWillDisappear.
const QString kChangeCity = QStringLiteral("changeCity");
const QString kReloadCityResult = QStringLiteral("reloadCityResult");

// Whether obj is root or lies inside it (QObject parents).
bool isInside(const QObject* obj, const QObject* root) {
    // Walks the parent chain upward starting at obj itself, so isInside(root, root) is true and a
    // null obj gives false.
    for (const QObject* o = obj; o; o = o->parent())
        if (o == root) return true;
    return false;
}

// The tab items of ScreenName::kTabs: title and picture names (normal, selected).
struct TabLook {
    const char* title;
    const char* normal;
    const char* selected;
};
// Row i styles ScreenName::kTabs[i]. The static_assert in initMainViewController keeps the two
// arrays the same length, and index 1 ("查询") is the tab each opening selects.
constexpr TabLook kTabLooks[] = {
    {"关注", "common_tabBarGuanzhuNormal", "common_tabBarGuanzhuSelect"},
    {"查询", "common_tabBarSearchNormal", "common_tabBarSearchSelect"},
    {"周边", "common_tabBarZhoubianNormal", "common_tabBarZhoubianSelect"},
    {"更多", "common_tabBarMoreNormal", "common_tabBarMoreSelect"},
};

}  // namespace

// oldCityName is still empty when CityChange is made here; viewDidLoad fills it before calling
// m_cityChange->begin().
SplashViewController::SplashViewController(QWidget* parent)
    : BaseUIViewController(parent), m_cityChange(new CityChange(*this, oldCityName, this)) {
    setObjectName(QStringLiteral("SplashViewController"));
    // As the stack's root this screen has nothing to go back to.
    setBackEnable(false);
}

SplashViewController::~SplashViewController() {
    // The handler is disconnected before the abort, so nothing the abort sends reaches the lambda
    // that draws into this screen while it is being destroyed.
    if (m_adReply) {
        m_adReply->disconnect(this);
        m_adReply->abort();
    }
}

// ---------------------------------------------------------------- screen

void SplashViewController::viewDidLoad() {
    BaseUIViewController::viewDidLoad();
    // Observers are registered before the first-city steps run, so a "changeCity" or
    // "reloadCityResult" posted by them already finds this screen.
    observeAll();

    // One launch picture, sized to the window minus the logo strip, serves both the backdrop and
    // the initial loadImage.
    const QPixmap launchPicture = LaunchArtwork::launchPicture(QSize(UIWindow::kWidth, UIWindow::kHeight - kLogoAreaHeight),
                                                               BundleInfo::mainBundle().displayName);
    // What the advertisement fades in over: the launch picture, never the screen's white.
    auto* backdrop = new UIImageView(this);
    backdrop->setObjectName(QStringLiteral("launchBackdrop"));
    backdrop->setAlignment(Qt::AlignCenter);
    backdrop->setImage(launchPicture);
    m_backdrop = backdrop;

    auto* picture = new UIImageView(this);
    picture->setObjectName(QStringLiteral("loadImage"));
    picture->setAlignment(Qt::AlignCenter);
    picture->setImage(launchPicture);
    // The event filter turns a left-button release on this picture into loadingTap.
    picture->installEventFilter(this);
    loadImage = picture;

    auto* logo = new UIImageView(this);
    logo->setObjectName(QStringLiteral("logoImageView"));
    logo->setAlignment(Qt::AlignCenter);
    logo->setImage(LaunchArtwork::logo(BundleInfo::mainBundle().displayName));
    logoImageView = logo;

    auto* skip = new UIButton(QStringLiteral("跳过"), this);
    skip->setObjectName(QStringLiteral("skipButton"));
    skip->setStyleSheet(QStringLiteral("QPushButton { background: rgba(0,0,0,110); color: white; border-radius: 14px;"
                                       " font-size: 13px; }"));
    // Shown only once an advertisement arrives (loadLoadingImage) or a delayed opening is
    // scheduled (openMain).
    skip->hide();
    connect(skip, &QPushButton::clicked, this, [this] { skipAction(); });
    skipButton = skip;
    // Runs after every part exists, so the skip button ends up raised above both pictures.
    layoutParts();

    // Read before begin(), since CityChange was constructed with oldCityName.
    oldCityName = getCityNameFromOldVersion();
    m_cityChange->begin();
    if (UINavigationController* nav = navigationController()) nav->setNavigationBarHidden(true);
    QPointer<SplashViewController> self(this);
    // A zero-second timer defers delayMethod to a later event-loop turn, after viewDidLoad
    // returns; the QPointer stops it if the screen is gone by then.
    Timer::scheduledTimer(this, 0, false, [self] {
        if (self) self->delayMethod();
    });
    // The reachability watch loads a system backend: after the first screen, not before it.
    Timer::scheduledTimer(this, kReachabilityDelay, false, [self] {
        if (self) self->watchReachability();
    });
}

void SplashViewController::viewWillAppear(bool animated) {
    BaseUIViewController::viewWillAppear(animated);
    if (UINavigationController* nav = navigationController()) nav->setNavigationBarHidden(true);
}

void SplashViewController::viewWillDisappear(bool animated) {
    BaseUIViewController::viewWillDisappear(animated);
    // Only the city-list result observer ends here; the other observers registered in observeAll
    // stay while the tab bar covers this screen.
    NotificationCenter::defaultCenter().removeObserver(this, kReloadCityResult);
}

void SplashViewController::didReceiveMemoryWarning() { BaseUIViewController::didReceiveMemoryWarning(); }

void SplashViewController::watchReachability() {
    // An already loaded backend is reused; if none is loaded and loading one with reachability
    // fails, no watch is set up.
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
            [](QNetworkInformation::Reachability reachability) {
                if (reachability == QNetworkInformation::Reachability::Disconnected) Log::line(QStringLiteral("网络不可用"));
            });
}

void SplashViewController::observeAll() {
    auto& center = NotificationCenter::defaultCenter();
    // "favObserver" and "showAllDataflow" are registered too, but receviceNotification does
    // nothing for them.
    for (const char* name : {"changeCity", "reloadCityResult", "loadLaunchImage", "historyObserver", "loginSuccess",
                             "logoutSuccess", "goHome", "favObserver", "showAllDataflow"})
        center.addObserver(this, QString::fromLatin1(name), [this](const Notification& n) { receviceNotification(n); });
}

void SplashViewController::layoutParts() {
    // Before the first layout the widget may have no size, so the window's constants stand in.
    const int w = width() > 0 ? width() : UIWindow::kWidth;
    const int h = height() > 0 ? height() : UIWindow::kHeight;
    if (m_backdrop) m_backdrop->setGeometry(0, 0, w, h - kLogoAreaHeight);
    if (loadImage) loadImage->setGeometry(0, 0, w, h - kLogoAreaHeight);
    if (logoImageView) logoImageView->setGeometry(0, h - kLogoAreaHeight, w, kLogoAreaHeight);
    if (skipButton) {
        // 72 pixels in from the right edge with a 56-pixel width leaves a 16-pixel margin; on a
        // 375-wide screen the button spans 303..359.
        skipButton->setGeometry(w - 72, 28, 56, 28);
        skipButton->raise();
    }
}

bool SplashViewController::eventFilter(QObject* watched, QEvent* event) {
    // Only a left-button release on loadImage is consumed; every other event goes to the base
    // filter.
    if (watched == loadImage && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        loadingTap();
        return true;
    }
    return BaseUIViewController::eventFilter(watched, event);
}

void SplashViewController::resizeEvent(QResizeEvent* event) {
    BaseUIViewController::resizeEvent(event);
    layoutParts();
}

// ---------------------------------------------------------------- first city

void SplashViewController::delayMethod() { m_cityChange->delayMethod(); }

void SplashViewController::showCityChoice(bool downloadFailed) {
    UINavigationController* nav = navigationController();
    if (!nav) return;
    nav->setNavigationBarHidden(false);
    // Runs on the chooser before it is shown; returns false when the screen is not a
    // BaseUIViewController.
    const auto noBack = [](UIViewController* screen) {
        auto* base = qobject_cast<BaseUIViewController*>(screen);
        if (base) base->setBackEnable(false);   // nothing to go back to before a city is chosen
        return base != nullptr;
    };
    // The chooser is pushed without animation over this screen, with the navigation bar shown for
    // it.
    UIViewController* chooser =
        ScreenFactory::open(ScreenName::kCitySelector, nav, {.hidesBottomBar = false, .animated = false, .prepare = noBack});
    if (!chooser) return;
    dropLaunchPictures();   // covered until the tab bar replaces the chooser
    if (downloadFailed) Toast::show(chooser, QStringLiteral("数据加载失败,请稍候再试..."), Toast::kLong);
}

// ---------------------------------------------------------------- notifications

void SplashViewController::receviceNotification(const Notification& notification) {
    const QString& name = notification.name;
    if (name == kChangeCity) {
        // Each notification's object is converted to the shape its handler takes; an object of
        // another type converts to an empty map or string.
        m_cityChange->change(notification.object.toMap());
    } else if (name == kReloadCityResult) {
        // Any object other than the text "0" counts as success: "1" gives true, "0" gives false,
        // and a missing object converts to an empty string, so it gives true.
        m_cityChange->cityListArrived(notification.object.toString() != QLatin1String("0"));
    } else if (name == QLatin1String("loadLaunchImage")) {
        // An advertisement is taken only while no tab bar has opened (main is null).
        if (beforeFirstOpening() && notification.object.canConvert<NewsItemObj>())
            loadLoadingImage(notification.object.value<NewsItemObj>());
    } else if (name == QLatin1String("historyObserver")) {
        addHistory(notification.object.toMap());
    } else if (name == QLatin1String("loginSuccess")) {
        loggedIn(notification.object);
    } else if (name == QLatin1String("logoutSuccess")) {
        loggedOut();
    } else if (name == QLatin1String("goHome")) {
        goHome();
    }
    // "favObserver" and "showAllDataflow": nothing posts them.
}

void SplashViewController::cityChanged(const QVariantMap& city) {
    // Order of a city change: the visit report, push tags with the new city name, then the
    // district search for that city.
    sendUserVisitCount();
    setUpPushAliasAndTags();
    districtSearch(city.value(QStringLiteral("cityname")).toString());
}

void SplashViewController::openMain(double delaySeconds) {
    // Zero or negative opens the tab bar at once, without the skip button; otherwise a pending
    // opening is replaced, so only the latest delay counts.
    if (delaySeconds <= 0) {
        toMain();
        return;
    }
    if (timer) timer->invalidate();
    if (skipButton) {
        skipButton->show();
        skipButton->raise();
    }
    QPointer<SplashViewController> self(this);
    timer = Timer::scheduledTimer(this, delaySeconds, false, [self] {
        if (self) self->toMain();
    });
}

void SplashViewController::addHistory(const QVariantMap& entry) {
    AppDelegate* app = AppDelegate::app();
    if (!app || entry.isEmpty()) return;
    // Entries with a non-blank "busnumber" go to the bus number history, all others to the query
    // history.
    const QString busNumber = entry.value(QStringLiteral("busnumber")).toString().trimmed();
    const bool isBusNumber = !busNumber.isEmpty();
    QVariantList& list = isBusNumber ? app->historyOfBusnumber : app->historyOfQuery;
    // The newest first; an equal earlier entry moves up instead of repeating.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        // Walking backwards lets removeAt drop matches without skipping the entry after them.
        // Example: bus numbers ["5", "12"] and a new entry " 12 " remove "12" by its trimmed text,
        // then the new entry is prepended, giving [" 12 ", "5"].
        const QVariantMap old = list[i].toMap();
        if (isBusNumber ? old.value(QStringLiteral("busnumber")).toString().trimmed() == busNumber : old == entry)
            list.removeAt(i);
    }
    // With 30 entries already kept, the 31st added pushes the oldest out before the list is saved
    // to its file.
    list.prepend(entry);
    while (list.size() > kHistoryLimit) list.removeLast();
    LocalFiles::saveCityList(*app, isBusNumber ? LocalFiles::kHistoryBusnumber : LocalFiles::kHistoryQuery, list);
}

void SplashViewController::loggedIn(const QVariant& object) {
    AppDelegate* app = AppDelegate::app();
    if (!app) return;
    // The user is reread from the stored file; with none stored it becomes an empty map, which
    // popWindow treats as signed out.
    app->user = LocalFiles::loadUser().value_or(QVariantMap{});
    const QString mobile = app->user.value(QStringLiteral("mobile")).toString();
    if (!mobile.isEmpty()) Analytics::shared().profileSignInWithPUID(mobile);
    CrashReporter::shared().setUserIdentifier(mobile);
    setUpPushAliasAndTags();

    // Only a valid http or https address in the object's "redirect" opens a web page, on the
    // navigation stack of the current screen or, when there is none, of this one.
    const QUrl redirect(object.toMap().value(QStringLiteral("redirect")).toString(), QUrl::StrictMode);
    if (!redirect.isValid() || (redirect.scheme() != QLatin1String("http") && redirect.scheme() != QLatin1String("https")))
        return;
    UIViewController* from = app->currentView ? app->currentView.data() : this;
    ScreenFactory::open(ScreenName::kWeb, from->navigationController(), {.intent = {{WebIntent::kIndexUrl, redirect.toString()}}});
}

void SplashViewController::loggedOut() {
    AppDelegate* app = AppDelegate::app();
    if (!app) return;
    // The cleared user leaves the push alias empty in setUpPushAliasAndTags.
    app->user.clear();
    Analytics::shared().profileSignOff();
    CrashReporter::shared().setUserIdentifier({});
    setUpPushAliasAndTags();
}

void SplashViewController::goHome() {
    UINavigationController* nav = navigationController();
    if (!main || !nav) return;
    // The tab bar is brought to the top of the root stack first, then the selected tab's own stack
    // is emptied down to its root, then the second tab is selected.
    if (nav->topViewController() != main) nav->popToViewController(main, false);
    if (auto* tab = qobject_cast<UINavigationController*>(main->selectedViewController()))
        tab->popToRootViewControllerAnimated(false);
    main->setSelectedIndex(1);
}

// ---------------------------------------------------------------- the main tab bar

UITabBarController* SplashViewController::initMainViewController() {
    AppDelegate* app = AppDelegate::app();
    // A newer version announced with the city list marks the More tab.
    bool hasNew = false;
    if (app) {
        bool ok = false;
        // Example: a "vercode" of "120" against a build version of 118 marks the More tab; a
        // non-numeric vercode fails the parse and marks nothing, and a non-numeric build version
        // reads as 0.
        const qint64 announced = app->versionInfo.value(QStringLiteral("vercode")).toString().toLongLong(&ok);
        hasNew = ok && announced > BundleInfo::mainBundle().buildVersion.toLongLong();
        // Written back on every call, so it also turns false when no newer version is announced.
        app->hasNewVersion = hasNew;
    }
    auto* tabs = new UITabBarController();
    tabs->setObjectName(QStringLiteral("mainTabBar"));
    QList<UIViewController*> stacks;
    static_assert(std::size(kTabLooks) == std::size(ScreenName::kTabs));
    for (size_t i = 0; i < std::size(ScreenName::kTabs); ++i) {
        const TabLook& look = kTabLooks[i];
        // The program registers every tab (a name nobody registered is logged and left out).
        UIViewController* screen = ScreenFactory::create(ScreenName::kTabs[i]);
        if (!screen) continue;
        // Each tab screen gets its own navigation stack, which carries the tab item.
        auto* stack = new UINavigationController(screen);
        UITabBarItem item{QString::fromUtf8(look.title), QString::fromLatin1(look.normal), QString::fromLatin1(look.selected), {}};
        if (ScreenName::kTabs[i] == ScreenName::kMoreTab && hasNew) {
            item.imageName = QStringLiteral("common_tabBarMoreHasNewNormal");
            item.selectedImageName = QStringLiteral("common_tabBarMoreHasNewSelect");
        }
        stack->setTabBarItem(item);
        stacks << stack;
    }
    tabs->setViewControllers(stacks);
    return tabs;
}

void SplashViewController::retireMain() {
    // No tab bar yet means nothing to retire.
    if (!main) return;
    // The old tab bar's observers and timers end now, not when it is deleted on a later turn.
    // The shared map view may sit inside one of its screens: it belongs to the application.
    const AppDelegate* app = AppDelegate::app();
    const QObject* sharedMap = app ? app->mapView.data() : nullptr;
    auto& center = NotificationCenter::defaultCenter();
    center.removeObserver(main);
    // findChildren searches recursively, so screens and timers nested in the tabs' stacks are
    // reached too; the shared map and everything inside it are skipped.
    for (QObject* o : main->findChildren<QObject*>()) {
        if (sharedMap && isInside(o, sharedMap)) continue;
        center.removeObserver(o);
        if (auto* t = qobject_cast<Timer*>(o)) t->invalidate();
    }
    // main stays null until toMain sets the new tab bar.
    main = nullptr;
}

void SplashViewController::toMain() {
    // Stops a pending first opening so its timer cannot run toMain a second time.
    if (timer) {
        timer->invalidate();
        timer = nullptr;
    }
    UINavigationController* nav = navigationController();
    AppDelegate* app = AppDelegate::app();
    // The pending timer is already cleared when this returns early.
    if (!nav || !app) return;
    // Retiring before the pop stops the old tab bar's timers and observers before it leaves the
    // stack.
    retireMain();
    nav->popToViewController(this, false);   // the old tab bar, or a city choice left above
    UITabBarController* tabs = initMainViewController();
    // Each opening, the first or one after a city change, starts on the second tab.
    tabs->setSelectedIndex(1);
    main = tabs;
    nav->setNavigationBarHidden(true);
    nav->pushViewController(tabs, false);
    if (skipButton) skipButton->hide();
    // The tab bar covers the launch screen for good: its pictures' memory goes.
    dropLaunchPictures();

    // CityChange learns of the opening before the pop-up timer is set.
    m_cityChange->mainOpened();
    QPointer<SplashViewController> self(this);
    // popWindow runs kPopWindowDelay (10 s) after this opening, guarded by the QPointer.
    Timer::scheduledTimer(this, kPopWindowDelay, false, [self] {
        if (self) self->popWindow();
    });
}

void SplashViewController::dropLaunchPictures() {
    // Clearing the images frees the pixmaps; the widgets themselves stay.
    if (m_backdrop) m_backdrop->setImage({});
    if (loadImage) loadImage->setImage({});
}

void SplashViewController::skipAction() { toMain(); }

void SplashViewController::loadingTap() {
    if (!loadNewItem) return;   // the launch picture alone is not a link
    // The item is copied before toMain; after the tab bar opens, the advertisement goes through
    // actionForNews as index 0 of a one-item list, on the top screen of the selected tab's stack.
    QList<NewsItemObj> launch{*loadNewItem};
    toMain();
    AppDelegate* app = AppDelegate::app();
    UIViewController* shown = main ? main->selectedViewController() : nullptr;
    if (auto* stack = qobject_cast<UINavigationController*>(shown)) shown = stack->topViewController();
    if (app && shown) app->actionForNews(launch, 0, shown);
}

// ---------------------------------------------------------------- city change steps

void SplashViewController::sendUserVisitCount() {
    AppDelegate* app = AppDelegate::app();
    CounterParam param;
    param.visitType = kVisitType;
    // The processor is a child of this screen and starts at once; m_visitReports counts requests
    // begun, not answers received.
    auto* processor = new HttpProcessor(param, CommandType::kVisit, this);
    processor->beginRequest();
    ++m_visitReports;
    // The crash reporter's user is the signed-in mobile number, or empty when there is no
    // AppDelegate.
    CrashReporter::shared().setUserIdentifier(app ? app->user.value(QStringLiteral("mobile")).toString() : QString());
}

void SplashViewController::setUpPushAliasAndTags() {
    const AppDelegate* app = AppDelegate::app();
    if (!app) return;
    QStringList tags;
    const QString cityName = app->currentCity.value(QStringLiteral("cityname")).toString();
    // The city name is the only tag, and no tag is sent while no city is set; the alias is the
    // mobile number, empty when signed out.
    if (!cityName.isEmpty()) tags << cityName;
    const QString alias = app->user.value(QStringLiteral("mobile")).toString();
    PushService::shared().setTags(tags, alias, this, [](int code, const QStringList& tags, const QString& alias) {
        // The alias is the mobile number and the registration the device token: only whether
        // each is set goes to the log.
        const auto setOrNone = [](bool set) { return set ? QStringLiteral("set") : QStringLiteral("none"); };
        Log::line(QStringLiteral("push tags and alias: code %1, tags %2, alias %3, registration %4")
                      .arg(code)
                      .arg(tags.join(QLatin1Char(',')), setOrNone(!alias.isEmpty()),
                           setOrNone(!PushService::shared().deviceToken.isEmpty())));
    });
}

void SplashViewController::saveSelectedCity(const QVariantMap& city) { CityChange::saveSelectedCity(city); }

void SplashViewController::loadLoadingImage(const NewsItemObj& item) {
    // Stored before any download, so a tap opens the advertisement even if its picture never
    // loads.
    loadNewItem = item;
    if (skipButton) {
        skipButton->show();
        skipButton->raise();
    }
    if (!loadImage) return;
    // The launch picture stays until the advertisement's picture is there; it fades in over it.
    auto showPicture = [this](const QPixmap& pixmap) {
        if (!loadImage || pixmap.isNull()) return;
        // The picture's opacity goes from 0 to 1 over 1000 ms with an InQuad curve; the animation
        // is owned by the effect and deletes itself when it stops.
        auto* effect = new QGraphicsOpacityEffect(loadImage);
        effect->setOpacity(0);
        loadImage->setGraphicsEffect(effect);
        // KeepAspectRatioByExpanding fills the whole picture area and crops the overflow.
        loadImage->setImage(pixmap.scaled(loadImage->size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        auto* animation = new QPropertyAnimation(effect, "opacity", effect);
        animation->setObjectName(QStringLiteral("ShowArrow"));
        animation->setDuration(1000);
        animation->setEasingCurve(QEasingCurve::InQuad);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    };
    const QUrl address(item.imgdata.trimmed(), QUrl::StrictMode);
    // Only http and https picture addresses are fetched; anything else is logged and dropped,
    // leaving the launch picture.
    if (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")) {
        Log::line(QStringLiteral("launch advertisement without a picture address"));
        return;
    }
    // A newer advertisement aborts the earlier exchange; disconnecting first keeps its handler
    // from drawing the older picture.
    if (m_adReply) {
        m_adReply->disconnect(this);
        m_adReply->abort();
        m_adReply->deleteLater();
    }
    HttpExchange::Request request;
    request.url = address;
    request.maxBodyBytes = kMaxAdBytes;
    request.deadlineMs = kAdTimeoutMs;
    request.maxRedirects = HttpExchange::kMaxRedirects;
    auto* reply = new HttpExchange(request, this);
    m_adReply = reply;
    connect(reply, &HttpExchange::finished, this, [reply, showPicture] {
        // Deleted on a later turn whatever the outcome.
        reply->deleteLater();
        // A transport failure or any status outside 200..299, for example 304 or 404, leaves the
        // launch picture in place.
        if (reply->failure() != HttpExchange::Failure::None || reply->status() < 200 || reply->status() > 299) {
            Log::line(QStringLiteral("launch advertisement picture not loaded"));
            return;
        }
        QPixmap pixmap;
        // Bytes that are not a readable image are dropped without a log line.
        if (!pixmap.loadFromData(reply->body())) return;
        showPicture(pixmap);
    });
    reply->start();
}

void SplashViewController::reloadConfigs() {
    // Each reload wrapper does nothing while no AppDelegate exists.
    if (AppDelegate* app = AppDelegate::app()) LocalFiles::reloadConfigs(*app);
}

void SplashViewController::reloadHistory() {
    if (AppDelegate* app = AppDelegate::app()) LocalFiles::reloadHistory(*app);
}

void SplashViewController::reloadFav() {
    if (AppDelegate* app = AppDelegate::app()) LocalFiles::reloadFav(*app);
}

void SplashViewController::reloadPopHistory() {
    if (AppDelegate* app = AppDelegate::app()) LocalFiles::reloadPopHistory(*app);
}

// ---------------------------------------------------------------- state

bool SplashViewController::isShowingMain() const {
    const UINavigationController* nav = navigationController();
    // True only while the current tab bar is on top; a screen pushed over it makes this false.
    return nav && main && nav->topViewController() == main;
}

bool SplashViewController::isShowingCityChoice() const {
    const UINavigationController* nav = navigationController();
    // True when the top of the stack is the city chooser, whether opened by showCityChoice or left
    // above this screen.
    return nav && qobject_cast<CitySelectorViewController*>(nav->topViewController());
}

// ---------------------------------------------------------------- previous version

QString SplashViewController::getDataFilePath(const QString& name) { return LocalFiles::getDataFilePath(name); }

// These static helpers pass straight through to LocalFiles.
QVariant SplashViewController::getSettingValueForKey(const QString& key) { return LocalFiles::getSettingValueForKey(key); }

QString SplashViewController::getCityNameFromOldVersion() { return LocalFiles::getCityNameFromOldVersion(); }

bool SplashViewController::deleteDataFile() { return LocalFiles::deleteDataFile(); }
