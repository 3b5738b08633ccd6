/*
 * Base behaviour for every shell screen, built on the application object's shared state.
 * Construction takes the application's search service and map view and installs the device-to-map
 * coordinate transform once per process; each viewWillAppear makes the screen current, claims the
 * map and search callbacks, logs the page view and refreshes the back button. Position updates are
 * stored in the application object and start at most one delayed located-city check per run, which
 * reverse-geocodes the position, matches it against the city list and may prompt a city switch.
 * The rest covers settings sheets, the new-version alert, sharing, shifting the screen above the
 * keyboard, bus-arrival reminders and refresh timers.
 */
#include "shell/BaseUIViewController.h"

#include "shell/web/WebPopupContainer.h"

#include "platform/Analytics.h"
#include "platform/BundleInfo.h"
#include "platform/Log.h"
#include "platform/MapSearch.h"
#include "platform/NotificationCenter.h"
#include "platform/PushService.h"
#include "platform/ui/ShareSheet.h"
#include "platform/ui/AudioPlayer.h"
#include "platform/ui/FontScale.h"
#include "platform/ui/KeyboardNotifier.h"
#include "platform/ui/MKAnnotationView.h"
#include "platform/ui/MKMapView.h"
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/URLOpener.h"
#include "shell/AppDelegate.h"
#include "shell/BusArrival.h"
#include "shell/FavouriteLookup.h"
#include "shell/KeyboardTap.h"
#include "platform/GPSAdjust.h"
#include "shell/LocalFiles.h"
#include "shell/SettingsChoices.h"
#include "shell/TransferNames.h"
#include "shell/UIImageCustomMethod.h"
#include "shell/web/WebPopupContainer.h"

#include <QApplication>
#include <QRect>

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

// The delay handed to the timer that starts the located-city reverse geocode, and the radius sent
// with that request.
constexpr double kLocateCityDelay = 10.0;
constexpr int kLocateRadius = 100;
// The animation value passed with each heading rotation of the user-location mark, and the gap
// kept between a focused field's bottom and the keyboard's top.
constexpr double kHeadingAnimation = 0.1;
constexpr int kKeyboardMargin = 8;

// Trims the name, then strips the first suffix in list order that it ends with, and only when
// something is left: "杭州市" gives "杭州", but "市" alone stays "市". Geocoder names and city-list names
// both pass through here, so they are compared in the same form.
QString normalizedCityName(QString name) {
    name = name.trimmed();
    for (const char* suffix : {"特别行政区", "自治州", "地区", "市", "盟"}) {
        const QString s = QString::fromUtf8(suffix);
        if (name.endsWith(s) && name.size() > s.size()) return name.chopped(s.size());
    }
    return name;
}

bool isWebAddress(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// Empty when there is no application object, so callers must accept an empty address.
QString storeAddress() {
    const AppDelegate* app = AppDelegate::app();
    return app ? app->protocolSettings().storeAddressFor(AppDelegate::getConfigOfDefine(QStringLiteral("APP_ID")))
               : QString();
}

// GPSAdjust takes and returns points as (x = longitude, y = latitude), so the coordinate is
// swapped on the way in and on the way out.
CLLocationCoordinate2D deviceToMap(const CLLocationCoordinate2D& device) {
    const QPointF p = GPSAdjust::adjust(QPointF(device.longitude, device.latitude));
    return {p.y(), p.x()};
}

}  // namespace

// The static lambda runs only on the first construction in the process. Each screen shares the
// application's search and map view; both stay null when no application object exists yet, and
// later methods check them for null.
BaseUIViewController::BaseUIViewController(QWidget* parent) : UIViewController(parent) {
    static const bool transformInstalled = [] {
        MKMapView::setLocationTransform(&deviceToMap);   // the map shows positions in its offset system
        return true;
    }();
    (void)transformInstalled;
    if (AppDelegate* app = AppDelegate::app()) {
        search = app->search;
        mapView = app->mapView;
    }
}

BaseUIViewController::~BaseUIViewController() {
    // A check this screen scheduled and never ran goes to the next screen that offers it.
    if (isLocateCityScheduled())
        if (AppDelegate* app = AppDelegate::app()) app->hasTipChangeCity = false;
    // The shared map view belongs to the application object: take it out before this view goes.
    if (mapView && isAncestorOf(mapView)) {
        // Unparenting keeps Qt's deletion of this widget's children from destroying the map that
        // other screens still use.
        mapView->hide();
        mapView->setParent(nullptr);
    }
    // Delegates are cleared only while they still point here, so a screen that has since taken
    // them over keeps its callbacks.
    if (mapView && mapView->delegate() == static_cast<MKMapViewDelegate*>(this)) mapView->setDelegate(nullptr);
    if (search && search->delegate() == static_cast<MapSearchDelegate*>(this)) search->setDelegate(nullptr);
}

// ---------------------------------------------------------------- appearance and navigation

void BaseUIViewController::viewDidLoad() {
    // onReGeocodeSearchDone posts cityLocate with the located name. The base handler does nothing;
    // a subclass overrides it to react.
    UIViewController::viewDidLoad();
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("cityLocate"),
                                                    [this](const Notification& n) { commonNotificationAction(n); });
    setUpForDismissKeyboard();
}

// The last screen to call this receives the map and search callbacks; viewWillAppear calls it each
// time a screen appears.
void BaseUIViewController::becomeCurrentScreen() {
    if (AppDelegate* app = AppDelegate::app()) app->currentView = this;
    if (mapView) mapView->setDelegate(this);
    if (search) search->setDelegate(this);
}

void BaseUIViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    AppDelegate* app = AppDelegate::app();
    // The shared map view takes this screen's size when it is in this screen or in none: a
    // screen shown over another one (a pop-up notice) leaves the map of the one under it alone.
    if (mapView && (!mapView->parentWidget() || isAncestorOf(mapView))) mapView->setFrame(rect());
    // Delegation is taken after the map is resized, so callbacks reach the screen that now shows
    // it.
    becomeCurrentScreen();
    const QString page = pageName();
    // pageName() gives the same name here and in viewWillDisappear, so the start and stop records
    // of each page view pair up.
    PushService::shared().startLogPageView(page);
    Analytics::shared().beginLogPageView(page);
    // The font size is pushed to FontScale only when it differs from the application's setting.
    if (app && FontScale::appFontSize() != app->appFontSize) FontScale::setAppFontSize(static_cast<int>(app->appFontSize));
    updateBackButton();
    // A position reported while an earlier screen (one without the prompt) was shown.
    if (mapView && mapView->userLocation().location) scheduleLocatedCityCheck();
}

void BaseUIViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    const QString page = pageName();
    PushService::shared().stopLogPageView(page);
    Analytics::shared().endLogPageView(page);
    restoreKeyboardShift();
}

// typeid of *this names the most-derived class. Its demangled name is cut after the last "::", so
// "shell::RouteViewController" gives "RouteViewController"; when demangling fails, the mangled
// name is used whole.
QString BaseUIViewController::pageName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
    const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
    return colons >= 0 ? name.mid(colons + 2) : name;
}

// With backEnable false, the back button is hidden. This screen installs its own "返回" item only
// when it is not the bottom of the navigation stack and the left slot is empty or already holds
// its own item. It removes only its own item, so a left item set by a subclass is never touched.
// The QPointer turns a tap after the screen is gone into a no-op.
void BaseUIViewController::updateBackButton() {
    UINavigationItem* item = navigationItem();
    UINavigationController* nav = navigationController();
    const bool canGoBack = backEnable && nav && nav->viewControllers().indexOf(this) > 0;
    item->setHidesBackButton(!backEnable);
    if (canGoBack && (item->leftBarButtonItem().isNull() || m_ownsBackItem)) {
        QPointer<BaseUIViewController> self(this);
        UIBarButtonItem back = UIBarButtonItem::withTitle(QStringLiteral("‹ 返回"), [self] {
            if (self) self->goBackAction();
        });
        back.objectName = QStringLiteral("backButton");
        item->setLeftBarButtonItem(back);
        m_ownsBackItem = true;
    } else if (!canGoBack && m_ownsBackItem) {
        item->clearLeftBarButtonItem();
        m_ownsBackItem = false;
    }
}

// The order is: pop to popToViewController when it is set, not this screen, and still in the
// stack; otherwise pop one level; otherwise dismiss a presented navigation controller. With stack
// [A, B, C] and popToViewController A, going back from C returns straight to A.
void BaseUIViewController::goBackAction() {
    UINavigationController* nav = navigationController();
    if (!backEnable || !nav) return;
    const QList<UIViewController*> stack = nav->viewControllers();
    if (popToViewController && popToViewController != this && stack.contains(popToViewController.data()))
        nav->popToViewController(popToViewController, true);
    else if (stack.size() > 1)
        nav->popViewControllerAnimated(true);
    else if (nav->presentingViewController())
        nav->dismissViewController(true);
}

// A hook for the cityLocate notification; subclasses override it.
void BaseUIViewController::commonNotificationAction(const Notification&) {}

// ---------------------------------------------------------------- map and search

void BaseUIViewController::attachMapView(QWidget* container) {
    // Reparenting pulls the shared map out of whichever screen held it. It then fills the host,
    // and lower() keeps the host's own widgets drawn above it.
    if (!mapView) return;
    QWidget* host = container ? container : this;
    mapView->setParent(host);
    mapView->setFrame(host->rect());
    mapView->lower();
    mapView->show();
}

void BaseUIViewController::annotationViewAction() {
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("clickAnnButtonAction"));
}

// The map is shared, so this empties the annotations and overlays that every screen sees.
void BaseUIViewController::clearMapView() {
    if (!mapView) return;
    mapView->removeAnnotations(mapView->annotations());
    mapView->removeOverlays(mapView->overlays());
    if (mapView->delegate() == static_cast<MKMapViewDelegate*>(this)) mapView->setDelegate(nullptr);
}

void BaseUIViewController::clearSearch() {
    if (search && search->delegate() == static_cast<MapSearchDelegate*>(this)) search->setDelegate(nullptr);
}

// This screen becomes the delegate before the request, so onDistrictSearchDone lands here and
// centres on the first district returned.
void BaseUIViewController::districtSearch(const QString& keywords) {
    if (!search) return;
    search->setDelegate(this);
    AMapDistrictSearchRequest request;
    request.keywords = keywords;
    request.requireExtension = false;
    search->AMapDistrictSearch(request);
}

void BaseUIViewController::onDistrictSearchDone(const AMapDistrictSearchRequest&, const AMapDistrictSearchResponse& response) {
    if (response.districts.isEmpty() || !mapView) return;
    mapView->setCenterCoordinate(response.districts.first().center, true);
}

// It uses the map-system coordinates that didUpdateUserLocation stored, and does nothing without a
// search service or application object.
void BaseUIViewController::startRequestLocateCity() {
    const AppDelegate* app = AppDelegate::app();
    if (!search || !app) return;
    search->setDelegate(this);
    AMapReGeocodeSearchRequest request;
    request.location = {app->currentLat, app->currentLng};
    request.radius = kLocateRadius;
    request.requireExtension = false;
    search->AMapReGoecodeSearch(request);
}

void BaseUIViewController::searchRequestDidFail(const QString& error) { Log::line(error); }

// With updatingLocation false, only the heading changed. The mark is rotated by the true heading
// minus the map's rotation, in radians: heading 90 with the map turned 30 gives 60°, about 1.047.
// A negative heading is skipped.
void BaseUIViewController::didUpdateUserLocation(MKMapView* view, const MKUserLocation& userLocation, bool updatingLocation) {
    AppDelegate* app = AppDelegate::app();
    if (!app) return;
    if (!updatingLocation) {
        auto* mark = qobject_cast<MKAnnotationView*>(app->userLocationAnnotationView.data());
        if (!mark || !userLocation.heading || userLocation.heading->trueHeading < 0) return;
        const double rotation = view ? view->rotationDegree() : 0.0;
        mark->setRotation((userLocation.heading->trueHeading - rotation) * M_PI / 180.0, kHeadingAnimation);
        return;
    }
    // A position that is missing or does not convert ends the handling.
    if (!userLocation.location || !CLLocationCoordinate2DIsValid(*userLocation.location)) return;
    // The reported position is in the map's offset system; it is stored as currentLat/Lng, and its
    // un-adjusted device form as the Real pair.
    const CLLocationCoordinate2D map = *userLocation.location;
    const CLLocationCoordinate2D device = GPSAdjust::unAdjustCoordinate(map);
    if (!CLLocationCoordinate2DIsValid(device)) return;
    app->currentLat = map.latitude;
    app->currentLng = map.longitude;
    app->currentLatReal = device.latitude;
    app->currentLngReal = device.longitude;

    // Screens that want "my position" as a route start get the placeholder point with empty
    // coordinates.
    if (wantsMyPositionAsStart())
        NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("receviceText"), myPositionPoint());

    scheduleLocatedCityCheck();
}

// The flag is set before the timer starts, so every later call in the run returns early. Only the
// destructor of the scheduling screen clears it again, and only when that check never ran.
void BaseUIViewController::scheduleLocatedCityCheck() {
    AppDelegate* app = AppDelegate::app();
    // The run's one check belongs to the first screen that can offer the prompt.
    if (!app || app->hasTipChangeCity || !offersLocatedCityPrompt()) return;
    app->hasTipChangeCity = true;
    QPointer<BaseUIViewController> self(this);
    m_locateCityTimer = Timer::scheduledTimer(this, kLocateCityDelay, false, [self] {
        if (self) self->startRequestLocateCity();
    });
}

// The coordinates are left empty, and tag "1" marks the entry as the device position.
QVariantMap BaseUIViewController::myPositionPoint() {
    return {{QStringLiteral("name"), QStringLiteral("我的位置")},
            {QStringLiteral("lat"), QString()},
            {QStringLiteral("lng"), QString()},
            {QStringLiteral("tag"), QStringLiteral("1")}};
}

bool BaseUIViewController::isBlankText(const QString& text) { return text.trimmed().isEmpty(); }

// First the district is matched against rows whose bigcity is not "1"; then the city, or the
// province when the city is empty, is matched against every row. For example, district "昆山市"
// matches a "昆山" row before city "苏州" is tried. It returns an empty map when nothing matches.
QVariantMap BaseUIViewController::locatedCity(const QVariantList& cities, const AMapAddressComponent& address) {
    const QString district = normalizedCityName(address.district);
    const QString city = normalizedCityName(address.city.isEmpty() ? address.province : address.city);
    if (!district.isEmpty()) {
        for (const QVariant& v : cities) {
            const QVariantMap c = v.toMap();
            if (c.value(QStringLiteral("bigcity")).toString() != QLatin1String("1") &&
                normalizedCityName(c.value(QStringLiteral("cityname")).toString()) == district)
                return c;
        }
    }
    if (city.isEmpty()) return {};
    for (const QVariant& v : cities) {
        const QVariantMap c = v.toMap();
        if (normalizedCityName(c.value(QStringLiteral("cityname")).toString()) == city) return c;
    }
    return {};
}

// The application's located name is the matched row's cityname or, failing that, the geocoder's
// city or province; cityLocate is posted even for a city outside the list.
void BaseUIViewController::onReGeocodeSearchDone(const AMapReGeocodeSearchRequest&,
                                                 const AMapReGeocodeSearchResponse& response) {
    AppDelegate* app = AppDelegate::app();
    if (!app) return;
    const AMapAddressComponent& address = response.regeocode.addressComponent;
    const QVariantMap city = locatedCity(app->cities, address);
    const QString addressCity = address.city.isEmpty() ? address.province : address.city;
    if (city.isEmpty() && addressCity.isEmpty()) {
        Log::line(QStringLiteral("located city unknown"));
        return;
    }
    const QString name = city.isEmpty() ? addressCity : city.value(QStringLiteral("cityname")).toString();
    app->locationCityName = name;
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("cityLocate"), name);

    // A prompt appears only for a listed city, on a screen that offers it, and only when its
    // citycode differs from the current city's.
    if (city.isEmpty() || !offersLocatedCityPrompt()) return;
    if (city.value(QStringLiteral("citycode")) == app->currentCity.value(QStringLiteral("citycode"))) return;
    cityDict = city;
    auto* alert = new UIAlertView(QString(), QStringLiteral("是否切换到定位的城市：%1").arg(name), nullptr,
                                  QStringLiteral("否"), {QStringLiteral("是")});
    // The handler captures a copy, so it switches to the city that was prompted even if cityDict
    // changes before the answer.
    const QVariantMap chosen = cityDict;
    alert->setHandler(app, [chosen](int button) {
        AppDelegate* a = AppDelegate::app();
        // Only button 1, "是", switches; cancel and anything else just log.
        if (button != 1 || !a) {
            Log::line(QStringLiteral("click0"));
            return;
        }
        a->isFirstChangeCity = false;
        NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("changeCity"), chosen);
    });
    // One modal at a time: a pop-up notice on show goes first.
    WebPopupContainer::whenClosed(alert, [alert] { alert->show(); });
}

// ---------------------------------------------------------------- settings sheets

void BaseUIViewController::showRateConfigActionSheet() {
    // The three sheet methods differ only in tag; this screen is the sheet's delegate, so
    // actionSheet applies the choice.
    if (const AppDelegate* app = AppDelegate::app()) {
        UIActionSheet* sheet = SettingsChoices::makeSheet(SettingsChoices::kRateTag, *app);
        sheet->setDelegate(this);
        sheet->showInView(nullptr);
    }
}

void BaseUIViewController::showNotifyConfigActionSheet() {
    if (const AppDelegate* app = AppDelegate::app()) {
        UIActionSheet* sheet = SettingsChoices::makeSheet(SettingsChoices::kNotifyTag, *app);
        sheet->setDelegate(this);
        sheet->showInView(nullptr);
    }
}

void BaseUIViewController::showAppFontSizeConfigActionSheet() {
    if (const AppDelegate* app = AppDelegate::app()) {
        UIActionSheet* sheet = SettingsChoices::makeSheet(SettingsChoices::kFontTag, *app);
        sheet->setDelegate(this);
        sheet->showInView(nullptr);
    }
}

// Cancel changes nothing; the sheet's tag tells SettingsChoices which setting the index belongs
// to.
void BaseUIViewController::actionSheet(UIActionSheet* sheet, int buttonIndex) {
    AppDelegate* app = AppDelegate::app();
    if (!sheet || !app || buttonIndex == sheet->cancelButtonIndex()) return;
    SettingsChoices::apply(*app, sheet->tag(), buttonIndex);
}

// ---------------------------------------------------------------- version and sharing

void BaseUIViewController::checkAppVersionAndAlert(const QVariantMap& versionInfo) {
    AppDelegate* app = AppDelegate::app();
    if (!app) return;
    bool ok = false;
    const qint64 announced = versionInfo.value(QStringLiteral("vercode")).toString().toLongLong(&ok);
    const qint64 running = BundleInfo::mainBundle().buildVersion.toLongLong();
    if (!ok || announced <= running || announced <= app->vercode) return;
    auto* alert = new UIAlertView(QStringLiteral("发现新版本"), versionInfo.value(QStringLiteral("summary")).toString(),
                                  nullptr, QStringLiteral("以后再说"), {QStringLiteral("现在更新")});
    alert->setHandler(app, [announced](int button) {
        AppDelegate* a = AppDelegate::app();
        if (!a) return;
        // "现在更新" opens the store address when one exists and records nothing.
        if (button == 1) {
            const QString address = storeAddress();
            if (!address.isEmpty()) URLOpener::openURL(QUrl(address));
            return;
        }
        // "以后再说" records the vercode from versionInfo when it parses, else the announced one, and
        // saves it, so that version is not offered again.
        bool known = false;
        const qint64 recorded = a->versionInfo.value(QStringLiteral("vercode")).toString().toLongLong(&known);
        a->vercode = known ? recorded : announced;
        a->configs.insert(QStringLiteral("vercode"), a->vercode);
        LocalFiles::saveConfigs(*a);
    });
    alert->show();
}

// %1 appears twice and both take the display name; %2 takes the store address.
QString BaseUIViewController::recommendationText() {
    const QString name = BundleInfo::mainBundle().displayName;
    return QStringLiteral("我正在用%1查公交，车辆到站实时可查。推荐你也试试%1，下载地址：%2").arg(name, storeAddress());
}

void BaseUIViewController::shareWithSubject(const QString& subject, const QString& content, const QString& url) {
    // Blank text and the literal "undefined" count as not given, which selects the fallbacks.
    const auto given = [](const QString& text) { return !text.trimmed().isEmpty() && text != QLatin1String("undefined"); };
    ShareService::ShareContent share;
    share.title = given(subject) ? subject : BundleInfo::mainBundle().displayName;
    share.text = given(content) ? content : recommendationText();
    // A link is kept only when it is an http(s) address with a host; otherwise the store address
    // is shared.
    share.url = given(url) && isWebAddress(url) ? url : storeAddress();
    share.imageName = QStringLiteral("logo");
    share.platforms = {QLatin1String(ShareSheet::kCopyLink), QLatin1String(ShareSheet::kEmail)};
    // The application object gets the final link before the sheet opens.
    if (AppDelegate* app = AppDelegate::app()) app->setUpShareURL(share.url);
    QPointer<BaseUIViewController> self(this);
    ShareSheet::present(share, this, [self](const QString& platform, bool success) {
        if (self) self->shareDidFinish(platform, success);
    });
}

void BaseUIViewController::shareDidFinish(const QString& platform, bool) {
    Log::line(QStringLiteral("share to sns name is %1").arg(platform));
}

// ---------------------------------------------------------------- keyboard

void BaseUIViewController::setUpForDismissKeyboard() {
    // Called from viewDidLoad, so each screen watches keyboard show and hide once.
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(this, QStringLiteral("UIKeyboardWillShowNotification"),
                       [this](const Notification& n) { keyBoardWillShow(n); });
    center.addObserver(this, QStringLiteral("UIKeyboardWillHideNotification"),
                       [this](const Notification& n) { keyBoardWillHide(n); });
}

void BaseUIViewController::tapAnywhereToDismissKeyboard() { endEditing(true); }

// It acts only while the screen is visible and appearing or appeared. The rest position is taken
// only when unshifted, and adding the current shift back measures from that rest. Window height
// 800 with a 300 keyboard puts the top at 500; a field bottom at 540 gives 540 + 8 − 500 = 48. The
// result is clamped to [0, 300].
void BaseUIViewController::keyBoardWillShow(const Notification& notification) {
    if (!isVisible() || (appearance() != Appearance::Appeared && appearance() != Appearance::Appearing)) return;
    if (!m_keyboardTap) m_keyboardTap = new KeyboardTap(this);
    if (!autoKeyboardTop) return;
    const QRect keyboard = notification.userInfo.value(QStringLiteral("UIKeyboardFrameEndUserInfoKey")).toRect();
    QWidget* field = QApplication::focusWidget();
    if (!field || !isAncestorOf(field) || keyboard.isEmpty()) return;
    if (m_keyboardShift == 0) m_restPosition = pos();
    // How far the field's bottom lies below the keyboard's top, in window coordinates.
    const int fieldBottom = field->mapTo(window(), QPoint(0, field->height())).y() + m_keyboardShift;
    const int keyboardTop = window()->height() - keyboard.height();
    const int shift = std::clamp(fieldBottom + kKeyboardMargin - keyboardTop, 0, keyboard.height());
    m_keyboardShift = shift;
    move(m_restPosition.x(), m_restPosition.y() - shift);
}

// If a press took focus, for example on a button, the tap object keeps the shift until the press
// ends.
void BaseUIViewController::keyBoardWillHide(const Notification&) {
    // Focus taken by a press (a button): the screen stays up until the tap is over.
    if (m_keyboardTap && QGuiApplication::mouseButtons() != Qt::NoButton) {
        m_keyboardTap->holdUntilRelease();
        return;
    }
    delete m_keyboardTap;
    restoreKeyboardShift();
}

// If the keyboard is showing again, for example because focus moved to another field, the tap and
// the shift stay.
void BaseUIViewController::keyboardTapEnded(bool dismiss) {
    if (dismiss) tapAnywhereToDismissKeyboard();
    if (KeyboardNotifier::isKeyboardShown()) return;
    delete m_keyboardTap;
    restoreKeyboardShift();
}

// It moves back to the position saved when the first shift was made.
void BaseUIViewController::restoreKeyboardShift() {
    if (m_keyboardShift == 0) return;
    move(m_restPosition);
    m_keyboardShift = 0;
}

bool BaseUIViewController::textFieldShouldReturn(UITextField* textField) {
    if (textField) textField->resignFirstResponder();
    return true;
}

// ---------------------------------------------------------------- helpers

QString BaseUIViewController::getStartChangeStationName(const Transfer& t) { return TransferNames::getStartChangeStationName(t); }
// Each helper in this block forwards unchanged to TransferNames, UIImageCustomMethod, BusArrival
// or FavouriteLookup, using the application's favourites.
QString BaseUIViewController::getEndChangeStationName(const Transfer& t) { return TransferNames::getEndChangeStationName(t); }
QString BaseUIViewController::getStartRouteNumber(const Transfer& t) { return TransferNames::getStartRouteNumber(t); }
QString BaseUIViewController::getEndRouteNumber(const Transfer& t) { return TransferNames::getEndRouteNumber(t); }
QString BaseUIViewController::getRouteNumberFrmOldRoute(const QString& text) { return TransferNames::getRouteNumberFrmOldRoute(text); }

QImage BaseUIViewController::imageWithColor(const QColor& color, QSizeF size) {
    return UIImageCustomMethod::imageWithColor(color, size);
}

RTimeLineObj BaseUIViewController::parseNearAndNextBusByStation(const RouteRTimeInfoObj& info) {
    return BusArrival::parseNearAndNextBusByStation(info);
}

void BaseUIViewController::paixu(QList<RTimeBusObj>& buses) { BusArrival::paixu(buses); }

QStringList BaseUIViewController::splitString(const QString& text, const QString& separator) {
    return BusArrival::splitString(text, separator);
}

// It returns -1 when there is no application object; otherwise it returns FavouriteLookup's
// answer.
qint64 BaseUIViewController::isExistSameTranFavStart(const QVariantMap& start, const QVariantMap& end) const {
    const AppDelegate* app = AppDelegate::app();
    return app ? FavouriteLookup::isExistSameTranFavStart(app->tranFav, start, end) : -1;
}

qint64 BaseUIViewController::isExistSameRouteFav(const QString& routeNumber, const QString& upperOrDown,
                                                 const QString& stationName) const {
    const AppDelegate* app = AppDelegate::app();
    return app ? FavouriteLookup::isExistSameRouteFav(app->routeFav, routeNumber, upperOrDown, stationName) : -1;
}

// Exactly (0, 0) counts as no position, as does an invalid coordinate.
bool BaseUIViewController::isCurrentLngLat() const {
    const AppDelegate* app = AppDelegate::app();
    if (!app) return false;
    const CLLocationCoordinate2D c{app->currentLat, app->currentLng};
    return CLLocationCoordinate2DIsValid(c) && !(c.latitude == 0.0 && c.longitude == 0.0);
}

// Keyed as number|order, for example "A123|5", each bus and station pair reminds at most once per
// screen. The sound plays only when BusArrival says a reminder is due.
bool BaseUIViewController::notifyByBusNumber(const QString& busNumber, qint64 busIndex, qint64 stationOrder) {
    AppDelegate* app = AppDelegate::app();
    if (!app || busNumber.trimmed().isEmpty() || !BusArrival::reminderDue(app->notify, busIndex, stationOrder))
        return false;
    const QString key = busNumber + QLatin1Char('|') + QString::number(stationOrder);
    if (m_reminded.contains(key)) return false;
    m_reminded.insert(key);
    lastNotifyBusNumber = busNumber;
    lastNotifyStationOrder = stationOrder;
    if (app->audioPlayer) app->audioPlayer->play();
    return true;
}

bool BaseUIViewController::isInNavigationStack() const {
    const UINavigationController* nav = navigationController();
    return nav && nav->viewControllers().contains(const_cast<BaseUIViewController*>(this));
}

// Any timer already in the slot is stopped first. The interval comes from the refresh rate, 10
// without an application object, and no timer starts when there is no interval. Each tick stops
// the timer once the screen leaves the navigation stack. The slot must belong to this screen,
// which also parents the timer.
void BaseUIViewController::startRefreshTimer(QPointer<Timer>& slot, std::function<void()> tick) {
    if (slot) slot->invalidate();
    slot = nullptr;
    const AppDelegate* app = AppDelegate::app();
    const auto interval = SettingsChoices::refreshInterval(app ? app->rate : 10);
    if (!interval) return;
    const QPointer<BaseUIViewController> self(this);
    QPointer<Timer>* held = &slot;   // the timer is this screen's, so the slot outlives its ticks
    slot = Timer::scheduledTimer(this, *interval, true, [self, held, tick = std::move(tick)] {
        if (!self) return;
        if (!self->isInNavigationStack()) {
            if (*held) (*held)->invalidate();
            *held = nullptr;
            return;
        }
        tick();
    });
}
