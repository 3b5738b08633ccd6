#pragma once
// The common base of every screen: back navigation, page-view reporting, the shared map view
// and map search (re-pointed to the screen at each appearance), the device position (the only
// writer of the current position), the located-city prompt, the settings sheets, keyboard
// handling, the share sheet, the new-version alert, and helpers later screens use.
//
// Main thread only. Replies and timers a screen starts are tied to it: search replies go to
// the screen that asked and are dropped once it is gone; the located-city timer is a child of
// the screen.
#include "platform/MapSearchDelegate.h"
#include "platform/Notification.h"
#include "platform/Timer.h"
#include "platform/ui/MKMapViewDelegate.h"
#include "platform/ui/UIActionSheetDelegate.h"
#include "platform/ui/UITableViewDelegate.h"
#include "platform/ui/UITextFieldDelegate.h"
#include "platform/ui/UIViewController.h"
#include "protocol/RTimeBusObj.h"
#include "protocol/RouteRTimeInfoObj.h"
#include "protocol/Transfer.h"
#include "shell/RTimeLineObj.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class MapSearch;
class MKMapView;
class KeyboardTap;
class QObject;

class BaseUIViewController : public UIViewController,
                             public MKMapViewDelegate,
                             public MapSearchDelegate,
                             public UIActionSheetDelegate,
                             public UITextFieldDelegate,
                             public UITableViewDelegate {
    Q_OBJECT
public:
    explicit BaseUIViewController(QWidget* parent = nullptr);
    ~BaseUIViewController() override;

    // --- properties
    QPointer<MapSearch> search;      // the application's one search object
    QPointer<MKMapView> mapView;     // the application's one map view
    QVariantMap intent;              // parameters set by the screen that opens this one
    bool backEnable = true;          // false: no back navigation (the launch screen)
    void setBackEnable(bool enable) { backEnable = enable; }
    bool autoKeyboardTop = false;    // the screen moves up so the keyboard does not cover the field
    QPointer<UIViewController> popToViewController;   // where goBackAction returns to
    QVariantMap cityDict;            // the located city the prompt offers
    QString lastNotifyBusNumber;
    qint64 lastNotifyStationOrder = -1;

    // --- appearance and navigation
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // The appearance's shared part: this screen is AppDelegate::currentView and the delegate of
    // the shared map view and search object. Also for a screen that is uncovered again.
    void becomeCurrentScreen();
    void viewWillDisappear(bool animated) override;
    // Back to popToViewController when it is on the stack, else one screen back, else (as the
    // root of a presented stack) dismissal.
    virtual void goBackAction();
    // Observer of "cityLocate"; no effect here, screens override.
    virtual void commonNotificationAction(const Notification& notification);
    // The name page views are reported under: the screen's class name.
    [[nodiscard]] virtual QString pageName() const;

    // --- map and search
    // Puts the shared map view into container (this screen's view when null), filling it. It
    // is taken out again when this screen goes.
    void attachMapView(QWidget* container = nullptr);
    void annotationViewAction();     // posts "clickAnnButtonAction"
    void clearMapView();             // annotations, overlays, and the delegate if it is this screen
    void clearSearch();              // the search delegate if it is this screen
    void districtSearch(const QString& keywords);
    void startRequestLocateCity();
    void didUpdateUserLocation(MKMapView* mapView, const MKUserLocation& userLocation, bool updatingLocation) override;
    void onDistrictSearchDone(const AMapDistrictSearchRequest& request, const AMapDistrictSearchResponse& response) override;
    void onReGeocodeSearchDone(const AMapReGeocodeSearchRequest& request, const AMapReGeocodeSearchResponse& response) override;
    void searchRequestDidFail(const QString& error) override;
    // A query-home-like screen whose start field is empty answers true: a new position then
    // posts "receviceText" with myPositionPoint().
    [[nodiscard]] virtual bool wantsMyPositionAsStart() const { return false; }
    // Whether this screen shows the located-city prompt (the city choice screen does not).
    [[nodiscard]] virtual bool offersLocatedCityPrompt() const { return true; }
    // {"name": "我的位置", "lat": "", "lng": "", "tag": "1"}
    [[nodiscard]] static QVariantMap myPositionPoint();
    // Text that is empty after trimming white space and line ends.
    [[nodiscard]] static bool isBlankText(const QString& text);
    // Whether this screen is still on its navigation controller's stack.
    [[nodiscard]] bool isInNavigationStack() const;
    // Replaces the timer in `slot` (a member of this screen) by one repeating `tick` at the
    // person's refresh rate (none when refreshing is off). It ends by itself, emptying the slot,
    // once the screen has left its navigation stack.
    void startRefreshTimer(QPointer<Timer>& slot, std::function<void()> tick);
    // The city of the list that a reverse-geocoded address lies in: a county-level city of the
    // list (not "bigcity") named by the address's district, else the list city named by the
    // address's city (the province for a municipality). Empty when none is listed.
    [[nodiscard]] static QVariantMap locatedCity(const QVariantList& cities, const AMapAddressComponent& address);
    // Schedules the run's one located-city check on this screen when it offers the prompt and
    // no screen has scheduled it yet.
    void scheduleLocatedCityCheck();
    // The located-city timer is waiting.
    [[nodiscard]] bool isLocateCityScheduled() const { return m_locateCityTimer && m_locateCityTimer->isValid(); }

    // --- settings sheets (tags 1 rate, 2 reminder, 3 font size)
    void showRateConfigActionSheet();
    void showNotifyConfigActionSheet();
    void showAppFontSizeConfigActionSheet();
    void actionSheet(UIActionSheet* actionSheet, int buttonIndex) override;

    // --- version and sharing
    // The new-version alert when versionInfo announces a newer "vercode" than this build's and
    // than the one recorded with "以后再说". "现在更新" opens the store page, "以后再说" records it.
    void checkAppVersionAndAlert(const QVariantMap& versionInfo);
    // The share sheet (ShareSheet: copy the link, mail it, cancel). An empty or "undefined"
    // content or address is replaced by the recommendation text or the download address; an
    // address that is not http(s) too.
    void shareWithSubject(const QString& subject, const QString& content, const QString& url);
    // The share result (the web page screen answers its page's "shareCallback").
    virtual void shareDidFinish(const QString& platform, bool success);
    [[nodiscard]] static QString recommendationText();

    // --- keyboard
    void setUpForDismissKeyboard();
    void tapAnywhereToDismissKeyboard();
    void keyBoardWillShow(const Notification& notification);
    void keyBoardWillHide(const Notification& notification);
    // A tap while the keyboard showed is over: ends editing when it was in the screen outside
    // a text input; the screen comes down once the keyboard has gone.
    void keyboardTapEnded(bool dismiss);
    bool textFieldShouldReturn(UITextField* textField) override;
    [[nodiscard]] int keyboardShift() const { return m_keyboardShift; }

    // --- tables that use the base as delegate
    double heightForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override { return 48.0; }

    // --- helpers
    [[nodiscard]] static QString getStartChangeStationName(const Transfer& transfer);
    [[nodiscard]] static QString getEndChangeStationName(const Transfer& transfer);
    [[nodiscard]] static QString getStartRouteNumber(const Transfer& transfer);
    [[nodiscard]] static QString getEndRouteNumber(const Transfer& transfer);
    [[nodiscard]] static QString getRouteNumberFrmOldRoute(const QString& oldRoute);
    [[nodiscard]] static QImage imageWithColor(const QColor& color, QSizeF size);
    [[nodiscard]] static RTimeLineObj parseNearAndNextBusByStation(const RouteRTimeInfoObj& info);
    static void paixu(QList<RTimeBusObj>& buses);
    [[nodiscard]] static QStringList splitString(const QString& text, const QString& separator);
    [[nodiscard]] qint64 isExistSameTranFavStart(const QVariantMap& start, const QVariantMap& end) const;
    [[nodiscard]] qint64 isExistSameRouteFav(const QString& routeNumber, const QString& upperOrDown,
                                             const QString& stationName) const;
    // The current position is known (valid and not the 0,0 of "not yet").
    [[nodiscard]] bool isCurrentLngLat() const;
    // The arrival reminder (BusArrival::reminderDue against the setting "notify"): plays the
    // reminder sound once per vehicle and stop. Returns whether it rang.
    bool notifyByBusNumber(const QString& busNumber, qint64 busIndex, qint64 stationOrder);

private:
    void updateBackButton();
    void restoreKeyboardShift();

    QPointer<Timer> m_locateCityTimer;
    QPointer<KeyboardTap> m_keyboardTap;
    int m_keyboardShift = 0;
    QPoint m_restPosition;
    bool m_ownsBackItem = false;
    QSet<QString> m_reminded;        // "busNumber|stationOrder" already rung for
};
