/*
 * Runs the line screen: one line direction's stops (or the line a vehicle number is on), its live
 * vehicles and a tips panel, refreshed on a timer. viewDidLoad reads the intent and sends a first
 * user-triggered load; load keeps one request out, stamped with m_generation and its trigger. A
 * reply goes through m_model in applyReply, which posts receviceRealtime back to this screen,
 * whose handler reloads the table and tips. startNewQuery bumps m_generation so replies for a
 * former line, direction or vehicle are dropped, and failures are reported only for user-triggered
 * loads.
 */
#include "realtime/RealtimeViewController.h"

#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Palette.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UINavigationItem.h"
#include "protocol/BusLineDirectionVector.h"
#include "protocol/CommandTypes.h"
#include "protocol/HttpProcessor.h"
#include "realtime/RealtimeItemViewCell.h"
#include "realtime/RealtimeLinePanels.h"
#include "realtime/RealtimeTips.h"
#include "realtime/RouteFavourites.h"
#include "shell/AppDelegate.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"

#include <QPixmap>

#include <algorithm>

namespace {

// Shown in the progress indicator and in failure toasts.
const QString kLoading = QStringLiteral("数据加载中,请稍候...");
const QString kFailed = QStringLiteral("数据加载失败,请稍候再试...");
const QString kNoBusInfo = QStringLiteral("暂无该车辆的运营信息...");
// Fixed heights of the info and tips panels used by layoutViews.
constexpr int kInfoHeight = RealtimeInfoPanel::kHeight;
constexpr int kTipsHeight = RealtimeTipsPanel::kHeight;

}  // namespace

RealtimeViewController::RealtimeViewController(QWidget* parent) : BaseUIViewController(parent) {
    setTitle(QStringLiteral("线路查询"));
}

// Stops the refresh timer and cancels the outstanding request before the screen goes.
RealtimeViewController::~RealtimeViewController() {
    stopTimer();
    cancelRequest();
}

// Section 0 at the model's selected stop; nullopt while no stops are loaded.
std::optional<IndexPath> RealtimeViewController::selectedIndexPath() const {
    if (!m_model.hasStations()) return std::nullopt;
    return IndexPath{0, m_model.selectedIndex()};
}

// False when there is no application object.
bool RealtimeViewController::isAddFavMode() const {
    const AppDelegate* app = AppDelegate::app();
    return app && app->isAddFav;
}

// Builds the intent that opens this screen on a line direction; readAllStation is true so the
// first load asks for the whole stop list, and the selected station name is only added when not
// empty.
QVariantMap RealtimeViewController::lineIntent(const QString& routeNumber, const QString& upperOrDown,
                                              const QString& stationName) {
    BusLineDirectionObj direction;
    direction.routeNumber = routeNumber;
    direction.upperOrDown = upperOrDown;
    direction.stationName = stationName;
    direction.readAllStation = true;
    QVariantMap in{{LineIntent::kBusLineDirectionObj, QVariant::fromValue(direction)}};
    if (!stationName.isEmpty()) in.insert(LineIntent::kSelectedStationName, stationName);
    return in;
}

// ---------------------------------------------------------------- lifecycle

void RealtimeViewController::viewDidLoad() {
    // Intent values are taken only when present and convertible; buildViews runs before the
    // observers and the first load, since their handlers fill the views.
    BaseUIViewController::viewDidLoad();
    const QVariant direction = intent.value(LineIntent::kBusLineDirectionObj);
    if (direction.canConvert<BusLineDirectionObj>()) busLineDirectionObj = direction.value<BusLineDirectionObj>();
    if (intent.contains(LineIntent::kSelectedStationName))
        selectedStationName = intent.value(LineIntent::kSelectedStationName).toString();
    if (intent.contains(LineIntent::kShowType)) showType = intent.value(LineIntent::kShowType).toLongLong();
    const QVariant vehicle = intent.value(LineIntent::kBusSearchParamObj);
    if (vehicle.canConvert<BusSearchParamObj>()) busSearchParamObj = vehicle.value<BusSearchParamObj>();
    buildViews();
    auto& center = NotificationCenter::defaultCenter();
    // Every listed notification goes to receviceNotification, which tells them apart by name.
    for (const char* name : {"notifyChanged", "stopTimer", "changeQueryParam", "receviceRealtime", "rateChanged"})
        center.addObserver(this, QLatin1String(name), [this](const Notification& n) { receviceNotification(n); });
    updateReminderButton();
    if (changeDirectionButton) changeDirectionButton->setVisible(!isBusNumberMode());

    // With no route from the intent, the line comes from busLineQueryParam.
    if (!isBusNumberMode() && busLineDirectionObj.routeNumber.trimmed().isEmpty() && busLineQueryParam) {
        busLineDirectionObj.routeNumber = busLineQueryParam->routeNumber;
        busLineDirectionObj.upperOrDown = busLineQueryParam->upperOrDown;
        busLineDirectionObj.stationName = busLineQueryParam->stationName;
    }
    // The stop to select once stops arrive: the intent's selected station, else the direction's
    // station name.
    m_wantedStation = selectedStationName.isEmpty() ? busLineDirectionObj.stationName : selectedStationName;
    busLineDirectionObj.readAllStation = true;
    showProgress(kLoading);
    load(Trigger::User);
}

// Coming back from this screen's own map keeps the timer that ran meanwhile and only restarts it
// if gone. Otherwise an already loaded screen refreshes at once when nothing is out; before the
// first reply m_loaded is false, so viewDidLoad's load is not doubled.
void RealtimeViewController::viewWillAppear(bool animated) {
    BaseUIViewController::viewWillAppear(animated);
    if (goToMap) {
        // Back from this screen's own map: its refresh went on meanwhile.
        goToMap = false;
        if (!timer) startTimer();
        return;
    }
    if (m_loaded && !m_request) load(Trigger::Timer);
    startTimer();
}

// The timer keeps running while this screen's own map is on top.
void RealtimeViewController::viewWillDisappear(bool animated) {
    BaseUIViewController::viewWillDisappear(animated);
    hideProgress();   // the reply, when it comes, leaves the indicator to whoever shows one then
    if (!goToMap) stopTimer();
}

// m_showsProgress lets hideProgress dismiss only an indicator this screen showed.
void RealtimeViewController::showProgress(const QString& text) {
    ProgressHUD::showWithStatus(text);
    m_showsProgress = true;
}

void RealtimeViewController::hideProgress() {
    if (!m_showsProgress) return;
    m_showsProgress = false;
    ProgressHUD::dismiss();
}

// Also called for rateChanged, which replaces the running timer.
void RealtimeViewController::startTimer() {
    startRefreshTimer(timer, [this] { loadRealData(); });   // none for "手动刷新"
}

// The pointer is cleared so the `!timer` checks elsewhere see no timer.
void RealtimeViewController::stopTimer() {
    if (timer) timer->invalidate();
    timer = nullptr;
}

// ---------------------------------------------------------------- requests

void RealtimeViewController::loadRealData() {
    if (m_request) return;   // the one out answers first
    load(Trigger::Timer);
}

// Cleared in every case so loadRealData may send again.
void RealtimeViewController::cancelRequest() {
    if (m_request) m_request->cancel();
    m_request = nullptr;
}

// Cancels whatever is out first. A blank vehicle number or route sends nothing. readAllStation is
// forced on while the model has no stops, so after applyReply sets it false, later refreshes only
// ask for the whole list again if the stops are lost.
void RealtimeViewController::load(Trigger trigger) {
    cancelRequest();
    HttpProcessor* processor = nullptr;
    if (isBusNumberMode()) {
        if (busSearchParamObj.busNumber.trimmed().isEmpty()) return;
        processor = new HttpProcessor(busSearchParamObj, CommandType::kBusNumber, this);
    } else {
        if (busLineDirectionObj.routeNumber.trimmed().isEmpty()) return;
        BusLineDirectionVector vector;
        BusLineDirectionObj asked = busLineDirectionObj;
        asked.readAllStation = asked.readAllStation || !m_model.hasStations();
        vector.busLineDirections.append(asked);
        vector.stationName = asked.stationName;
        processor = new HttpProcessor(vector, CommandType::kLineRealtime, this);
    }
    processor->expectReply<RouteRTimeInfoVector>();
    // Generation and trigger travel with the request and are checked in both reply handlers.
    processor->setRequestParam(QVariantMap{{QStringLiteral("generation"), m_generation},
                                           {QStringLiteral("trigger"), static_cast<int>(trigger)}});
    m_request = processor;
    processor->beginRequest();
}

void RealtimeViewController::HttpRequestSucess(const HttpReply&, const QByteArray&, int32_t,
                                               HttpProcessor* processor) {
    if (processor != m_request) return;   // an earlier line, direction or vehicle
    // Cleared before the generation check, so a stale reply still frees the slot for the next
    // load.
    m_request = nullptr;
    const QVariantMap param = processor->requestParam().toMap();
    // A reply asked before startNewQuery bumped the generation is dropped.
    if (param.value(QStringLiteral("generation")).toULongLong() != m_generation) return;
    const auto trigger = static_cast<Trigger>(param.value(QStringLiteral("trigger")).toInt());
    // Only user loads showed the indicator.
    if (trigger == Trigger::User) hideProgress();
    // The processor decoded the reply before this call (expectReply).
    if (const auto* reply = processor->reply<RouteRTimeInfoVector>()) applyReply(*reply, trigger);
}

// Mirrors HttpRequestSucess for failures: only the current request of the current generation is
// reported.
void RealtimeViewController::HttpRequestFaild(const HttpReply& reply, HttpProcessor* processor) {
    if (processor != m_request) return;
    m_request = nullptr;
    const QVariantMap param = processor->requestParam().toMap();
    if (param.value(QStringLiteral("generation")).toULongLong() != m_generation) return;
    const auto trigger = static_cast<Trigger>(param.value(QStringLiteral("trigger")).toInt());
    if (trigger == Trigger::User) hideProgress();
    Log::line(QStringLiteral("live arrivals: %1").arg(QString::fromLatin1(toString(reply.failure))));
    // A failed vehicle query with no stops on show closes the screen.
    const bool vehicle = processor->cmdType() == CommandType::kBusNumber;
    reportFailure(vehicle ? kNoBusInfo : kFailed, trigger, vehicle && !m_model.hasStations());
}

// Applies a reply payload that comes outside the request flow, as a Timer trigger, so any failure
// stays silent; a payload that does not decode is only logged.
void RealtimeViewController::showReplyPayload(const QByteArray& payload) {
    try {
        applyReply(RouteRTimeInfoVector::deserialize(payload), Trigger::Timer);
    } catch (const std::exception&) {
        Log::line(QStringLiteral("live arrivals: a reply that does not decode"));
    }
}

// Timer failures stay silent; otherwise the toast appears, and when close is set the timer stops
// and the screen pops itself if it is on top.
void RealtimeViewController::reportFailure(const QString& message, Trigger trigger, bool close) {
    if (trigger == Trigger::Timer) return;   // a refresh fails without a word
    if (!isAppeared() && appearance() != Appearance::Appearing) return;   // covered meanwhile: nothing to say
    // A direction that could not be shown: the request goes back to the one on show.
    if (m_model.hasStations() && !isBusNumberMode()) {
        busLineDirectionObj.routeNumber = m_model.routeName();
        busLineDirectionObj.upperOrDown = m_model.upperOrDown();
        busLineDirectionObj.stationName = m_model.selectedStationName();
        // The stops on show already match, so the next request need not ask for all of them.
        busLineDirectionObj.readAllStation = false;
    }
    Toast::show(this, message, Toast::kLong);
    if (close) {
        stopTimer();
        if (UINavigationController* nav = navigationController(); nav && nav->topViewController() == this)
            nav->popViewControllerAnimated(true);
    }
}

// Builds the model's context from this screen's request state and hands it the reply; only an
// applied reply changes the screen. When stops were reloaded, the direction the model now shows
// becomes the one asked for, which may differ from the one requested.
void RealtimeViewController::applyReply(const RouteRTimeInfoVector& reply, Trigger trigger) {
    const AppDelegate* app = AppDelegate::app();
    RealtimeLineModel::Context context;
    context.mode = isBusNumberMode() ? RealtimeLineModel::Mode::BusNumber : RealtimeLineModel::Mode::Line;
    context.routeNumber = busLineDirectionObj.routeNumber;
    context.upperOrDown = busLineDirectionObj.upperOrDown;
    context.wantedStation = m_wantedStation;
    context.busNumber = busSearchParamObj.busNumber;
    // QPointF takes longitude as x and latitude as y.
    if (app && isCurrentLngLat()) context.position = QPointF(app->currentLng, app->currentLat);
    const RealtimeLineModel::Outcome outcome = m_model.apply(reply, context);
    if (outcome.result != RealtimeLineModel::Result::Applied) {
        Log::line(QStringLiteral("live arrivals not applied: ") + outcome.message);
        reportFailure(outcome.message, trigger, !m_model.hasStations());
        return;
    }
    routeRTimeInfoVector = reply;
    m_loaded = true;
    // No related routes in the reply leaves an empty list.
    m_related = m_model.info().stationRelatedRouteBeanVector.value_or(StationRelatedRouteBeanVector{});
    if (outcome.stationsReloaded) {
        // The wanted stop has been used for this stop list and is not applied again.
        m_wantedStation.clear();
        busLineDirectionObj.routeNumber = m_model.routeName();
        busLineDirectionObj.upperOrDown = m_model.upperOrDown();
        busLineDirectionObj.readAllStation = false;
        updateInfo();
        if (!outcome.toast.isEmpty()) Toast::show(this, outcome.toast, Toast::kLong);
    }
    selectedStationName = m_model.selectedStationName();
    busLineDirectionObj.stationName = selectedStationName;
    if (isBusNumberMode()) {
        busSearchParamObj.isFirstSearch = false;
        // The vehicle-number history notification goes out once per screen.
        if (!m_historyPosted) {
            m_historyPosted = true;
            NotificationCenter::defaultCenter().postNotificationName(
                QStringLiteral("historyObserver"),
                QVariantMap{{QStringLiteral("type"), QStringLiteral("5")},
                            {QStringLiteral("busnumber"), busSearchParamObj.busNumber.trimmed()}});
        }
    }
    // No reminder check while picking a stop to follow.
    if (!isAddFavMode()) checkReminder();
    // The sender entry lets this screen's handler react only to its own post; other listeners get
    // the vehicle list with route and direction.
    NotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("receviceRealtime"), QVariant::fromValue(m_model.rTimeBus()),
        {{QStringLiteral("routeNumber"), m_model.routeName()},
         {QStringLiteral("upperOrDown"), m_model.upperOrDown()},
         {QStringLiteral("sender"), QVariant::fromValue<QObject*>(this)}});
    // Only a new stop list scrolls, keeping the selected stop in the middle.
    if (outcome.stationsReloaded && stationsTable)
        stationsTable->scrollToRowAtIndexPath(IndexPath{0, m_model.selectedIndex()}, UITableView::ScrollPosition::Middle,
                                              false);
}

// Example: selected stop 7 with the nearest vehicle 3 stops away calls notifyByBusNumber with that
// number, 4 and 7.
void RealtimeViewController::checkReminder() {
    const auto candidate = findNearBus(m_model.rTimeBus(), m_model.selectedIndex());
    if (!candidate) return;
    notifyByBusNumber(candidate->value(QStringLiteral("BusNumber")).toString(),
                      candidate->value(QStringLiteral("BusIndex")).toLongLong(),
                      candidate->value(QStringLiteral("StationOrder")).toLongLong());
}

void RealtimeViewController::receviceNotification(const Notification& n) {
    if (n.name == QLatin1String("stopTimer")) {
        Log::line(QStringLiteral("收到请求关闭刷新的广播"));
        stopTimer();
    } else if (n.name == QLatin1String("notifyChanged")) {
        updateReminderButton();
    } else if (n.name == QLatin1String("rateChanged")) {
        // Restarts only a running timer, so a screen without one stays without.
        if (timer) startTimer();
    } else if (n.name == QLatin1String("receviceRealtime")) {
        // Only this screen's own post reloads its table and tips.
        if (n.userInfo.value(QStringLiteral("sender")).value<QObject*>() != this) return;
        if (stationsTable) stationsTable->reloadData();
        showTips();
    } else if (n.name == QLatin1String("changeQueryParam")) {
        // Only the line screen whose stop screen asks takes the new line.
        if (!m_stationScreen || n.userInfo.value(QStringLiteral("sender")).value<QObject*>() != m_stationScreen.data())
            return;
        const auto direction = n.object.value<BusLineDirectionObj>();
        if (direction.routeNumber.trimmed().isEmpty()) return;
        // Back to line mode, with the new direction's whole stop list asked for.
        showType = 0;
        busLineDirectionObj = direction;
        busLineDirectionObj.readAllStation = true;
        m_wantedStation = direction.stationName;
        startNewQuery(QStringLiteral("搜索中,请稍候..."));
    }
}

// The generation bump comes first, so any reply stamped with the old one is dropped.
void RealtimeViewController::startNewQuery(const QString& hudText) {
    ++m_generation;
    cancelRequest();
    if (changeDirectionButton) changeDirectionButton->setVisible(!isBusNumberMode());
    showProgress(hudText);
    load(Trigger::User);
}

// A different, non-empty direction of the same route from the application object's local routes;
// otherwise "0" gives "1", "1" gives "2" and anything else, such as "2", gives "1".
QString RealtimeViewController::otherDirection(const QString& routeNumber, const QString& upperOrDown) {
    if (const AppDelegate* app = AppDelegate::app())
        for (const LocalRouteObj& r : app->localRoutes)
            if (r.routeNumber == routeNumber && !r.upperOrDown.isEmpty() && r.upperOrDown != upperOrDown)
                return r.upperOrDown;
    if (upperOrDown == QLatin1String("0")) return QStringLiteral("1");
    return upperOrDown == QLatin1String("1") ? QStringLiteral("2") : QStringLiteral("1");
}

void RealtimeViewController::changeDirectionAction() {
    if (isBusNumberMode() || busLineDirectionObj.routeNumber.trimmed().isEmpty()) return;
    busLineDirectionObj.upperOrDown = otherDirection(busLineDirectionObj.routeNumber, busLineDirectionObj.upperOrDown);
    busLineDirectionObj.readAllStation = true;
    busSearchParamObj.isFirstSearch = true;
    // The selected stop is handed to the model as wantedStation for the new direction.
    m_wantedStation = m_model.selectedStationName();
    startNewQuery(kLoading);
}

void RealtimeViewController::updateReminderButton() {
    const AppDelegate* app = AppDelegate::app();
    const qint64 notify = app ? app->notify : 0;
    QPointer<RealtimeViewController> self(this);
    // The image name carries the notify setting, e.g. notify 2 gives "ico_naoling2"; without an
    // application object it is 0.
    UIBarButtonItem item = UIBarButtonItem::withImage(QString::asprintf("ico_naoling%lld", static_cast<long long>(notify)), {},
                                                      [self] {
                                                          if (self) self->rightButtonAction();
                                                      });
    item.size = QSize(30, 30);
    navigationItem()->setRightBarButtonItem(item);
}

void RealtimeViewController::rightButtonAction() { showNotifyConfigActionSheet(); }

// ---------------------------------------------------------------- row buttons

void RealtimeViewController::stationButtonAction(int row) {
    if (row < 0 || row >= m_model.names().size()) return;
    BusLineQueryParam param;
    param.stationName = m_model.names()[row];
    ScreenFactory::open(ScreenName::kStationResult, navigationController(),
                        {.intent = {{StationIntent::kBusLineQueryParam, QVariant::fromValue(param)}},
                         .prepare = [this](UIViewController* screen) {
                             m_stationScreen = screen;
                             return true;
                         }});
}

void RealtimeViewController::goToMapButtonAction(int row) {
    if (row < 0 || row >= m_model.names().size()) return;
    // Map type 1 with the model's stops, vehicles and shape points; the focus is the row's stop,
    // its position texts read through float.
    const QVariantMap in{
        {MapIntent::kMapType, 1},
        {MapIntent::kRTimeBus, QVariant::fromValue(m_model.rTimeBus())},
        {MapIntent::kRouteNumber, busLineDirectionObj.routeNumber},
        {MapIntent::kUpperOrDown, busLineDirectionObj.upperOrDown},
        {MapIntent::kStationNames, m_model.names()},
        {MapIntent::kStationLats, m_model.lats()},
        {MapIntent::kStationLngs, m_model.lngs()},
        {MapIntent::kNihePoints, QVariant::fromValue(m_model.nihePoints())},
        {MapIntent::kFocusPointLat, static_cast<double>(m_model.lats()[row].toFloat())},
        {MapIntent::kFocusPointLng, static_cast<double>(m_model.lngs()[row].toFloat())},
        {MapIntent::kSelectedStationIndex, row},
    };
    goToMap = true;   // before the push, which makes this screen disappear
    // A screen that did not open resets goToMap, so viewWillDisappear stops the timer as usual.
    if (!ScreenFactory::open(ScreenName::kRealtimeMap, navigationController(), {.intent = in, .hidesBottomBar = false}))
        goToMap = false;
}

// Toggles following the row's stop; a new entry records the first and last stop names and the row
// as text. The row is reloaded either way to show the new button state.
void RealtimeViewController::favButtonAction(int row) {
    AppDelegate* app = AppDelegate::app();
    if (!app || row < 0 || row >= m_model.names().size()) return;
    const QString station = m_model.names()[row];
    const QString route = m_model.routeName(), direction = m_model.upperOrDown();
    if (isExistSameRouteFav(route, direction, station) >= 0) {
        if (RouteFavourites::unfollow(*app, route, direction, station))
            Toast::show(this, QStringLiteral("已取消关注该站点"), Toast::kShort);
    } else if (RouteFavourites::follow(*app, RouteFavourites::entry(route, direction, station, m_model.names().first(),
                                                                    m_model.names().last(), QString::number(row)))) {
        Toast::show(this, QStringLiteral("关注站点成功"), Toast::kShort);
    }
    if (stationsTable) stationsTable->reloadRowsAtIndexPaths({IndexPath{0, row}});
}

// ---------------------------------------------------------------- tips and rows

QList<QVariantMap> RealtimeViewController::getNearAndNextBus(const QList<RTimeBusObj>& buses, qint64 stationIndex,
                                                             qint64 limitCount, const QStringList& lats,
                                                             const QStringList& lngs) {
    return RealtimeTips::getNearAndNextBus(buses, stationIndex, limitCount, lats, lngs);
}

std::optional<QVariantMap> RealtimeViewController::findNearBus(const QList<RTimeBusObj>& buses, qint64 stationIndex) {
    return RealtimeTips::findNearBus(buses, stationIndex);
}

void RealtimeViewController::checkBusInfoForStation(int32_t stationIndex, int32_t* arrived, int32_t* coming) const {
    RealtimeTips::checkBusInfoForStation(m_model.rTimeBus(), stationIndex, arrived, coming);
}

// Up to two vehicles before the selected stop; with none, the waiting label shows instead of both
// tips.
void RealtimeViewController::showTips() {
    if (!tipsView) return;
    const QList<QVariantMap> near = m_model.hasStations()
                                        ? RealtimeTips::getNearAndNextBus(m_model.rTimeBus(), m_model.selectedIndex(), 2,
                                                                          m_model.geometry(), m_model.lats(), m_model.lngs())
                                        : QList<QVariantMap>{};
    tipsNoneLabel1->setVisible(near.isEmpty());
    tipsNoneLabel1->setText(near.isEmpty() ? QStringLiteral("等待发车...") : QString());
    tips1View->setVisible(!near.isEmpty());
    tips2View->setVisible(near.size() > 1);
    if (!near.isEmpty()) showTips1(near[0]);
    if (near.size() > 1) showTips2(near[1]);
}

void RealtimeViewController::showTips1(const QVariantMap& bus) {
    const RealtimeTips::TipTexts t = RealtimeTips::tipTexts(bus);
    tips1Label1->setText(t.busNumber);
    tips1Label2->setText(t.where);
    tips1Label3->setText(t.when);
    tips1Label4->setText(t.distance);
}

void RealtimeViewController::showTips2(const QVariantMap& bus) {
    const RealtimeTips::TipTexts t = RealtimeTips::tipTexts(bus);
    tips2Label1->setText(t.busNumber);
    tips2Label2->setText(t.where);
    tips2Label3->setText(t.when);
    tips2Label4->setText(t.distance);
}

// One row per stop.
int RealtimeViewController::numberOfRowsInSection(UITableView*, int) { return static_cast<int>(m_model.names().size()); }

// A new cell is wired once; its buttons report their tag as the row, and the QPointer makes taps
// after the screen is gone do nothing. Reused cells keep their wiring and are refilled below.
UITableViewCell* RealtimeViewController::cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    auto* cell = qobject_cast<RealtimeItemViewCell*>(
        tableView->dequeueReusableCellWithIdentifier(QString::fromLatin1(RealtimeItemViewCell::kReuseIdentifier)));
    if (!cell) {
        cell = new RealtimeItemViewCell();
        const QPointer<RealtimeViewController> self(this);
        const auto wire = [self](UIButton* button, void (RealtimeViewController::*action)(int)) {
            QObject::connect(button, &QPushButton::clicked, button, [self, button, action] {
                if (self) (self.data()->*action)(button->tag());
            });
        };
        wire(cell->searchButton, &RealtimeViewController::searchButtonAction);
        wire(cell->stationButton, &RealtimeViewController::stationButtonAction);
        wire(cell->goToMapButton, &RealtimeViewController::goToMapButtonAction);
        wire(cell->favButton, &RealtimeViewController::favButtonAction);
    }
    showRealtimeInTableViewCell(indexPath.row, cell);
    return cell;
}

void RealtimeViewController::showRealtimeInTableViewCell(int order, RealtimeItemViewCell* cell) {
    const int count = static_cast<int>(m_model.names().size());
    cell->setRow(order);
    cell->stationNameLabel->setText(m_model.names().value(order));
    // Stop numbers shown from 1.
    cell->orderLabel->setText(QString::asprintf("%ld", static_cast<long>(order + 1)));
    // Only the selected row is expanded, and none while picking a stop to follow.
    cell->setExpanded(order == m_model.selectedIndex() && !isAddFavMode());
    cell->setLineEnds(order == 0, order == count - 1);
    int32_t arrived = 0, coming = 0;
    checkBusInfoForStation(order, &arrived, &coming);
    cell->setBusCounts(arrived, coming);
    const bool followed = isExistSameRouteFav(m_model.routeName(), m_model.upperOrDown(), m_model.names().value(order)) >= 0;
    cell->favButton->setImageNamed(followed ? QStringLiteral("ico_guanzhu_del") : QStringLiteral("ico_guanzhu_add"));
    cell->favButton->setText(followed ? QStringLiteral("取消关注") : QStringLiteral("关注"));
    cell->favButton->setSelected(followed);
}

// Matches the expanded row chosen in showRealtimeInTableViewCell.
double RealtimeViewController::heightForRowAtIndexPath(UITableView*, const IndexPath& indexPath) {
    if (!isAddFavMode() && indexPath.row == m_model.selectedIndex()) return RealtimeItemViewCell::kSelectedRowHeight;
    return RealtimeItemViewCell::kRowHeight;
}

// A row the model refuses to select does nothing. While picking a stop to follow, the stop is
// followed only if not already, the picking ends and the screen goes back to the root.
void RealtimeViewController::didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    if (!m_model.selectStation(indexPath.row)) return;
    AppDelegate* app = AppDelegate::app();
    if (app && app->isAddFav) {
        // Picking a stop to follow ends here.
        const QString station = m_model.names()[indexPath.row];
        if (isExistSameRouteFav(m_model.routeName(), m_model.upperOrDown(), station) < 0) favButtonAction(indexPath.row);
        app->isAddFav = false;
        stopTimer();
        if (UINavigationController* nav = navigationController()) nav->popToRootViewControllerAnimated(true);
        return;
    }
    selectedStationName = m_model.selectedStationName();
    busLineDirectionObj.stationName = selectedStationName;
    tableView->reloadData();
    showTips();
    checkReminder();
    if (!timer) loadRealData();   // no refresh timer: a tap asks again
}

// ---------------------------------------------------------------- views

void RealtimeViewController::updateInfo() {
    // Labels are filled only once buildViews has made them.
    setTitle(m_model.title(isBusNumberMode() ? RealtimeLineModel::Mode::BusNumber : RealtimeLineModel::Mode::Line,
                           busSearchParamObj.busNumber.trimmed()));
    if (!fromtoLabel) return;
    fromtoLabel->setText(m_model.fromtoText());
    startEndLabel->setText(m_model.startEndText());
    commonLabel->setText(m_model.commonText());
    planLabel->setText(m_model.planText());
}

void RealtimeViewController::buildViews() {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    // The panels own their widgets; this screen keeps pointers to them for updates.
    auto* info = new RealtimeInfoPanel(this);
    infoUIView = info;
    fromtoLabel = info->fromtoLabel;
    startEndLabel = info->startEndLabel;
    commonLabel = info->commonLabel;
    planLabel = info->planLabel;
    planTextLabel = info->planTextLabel;
    changeDirectionButton = info->changeDirectionButton;
    connect(changeDirectionButton, &QPushButton::clicked, this, [this] { changeDirectionAction(); });

    splitHImage = new UIImageView(this);
    splitHImage->setObjectName(QStringLiteral("splitHImage"));
    splitHImage->setScaledContents(true);
    // A 2×2 pixmap in the divider colour, stretched by setScaledContents into the one-pixel line.
    QPixmap line(2, 2);
    line.fill(ui::palette::divider);
    splitHImage->setImage(line);

    stationsTable = new UITableView(this);
    stationsTable->setObjectName(QStringLiteral("stationsTable"));
    stationsTable->setSeparatorStyle(UITableView::SeparatorStyle::None);
    stationsTable->setDataSource(this);
    stationsTable->setDelegate(this);

    auto* tips = new RealtimeTipsPanel(this);
    tipsView = tips;
    tips1View = tips->tips1View;
    tips2View = tips->tips2View;
    tipsNoneLabel1 = tips->tipsNoneLabel1;
    tips1Label1 = tips->tips1Label1, tips1Label2 = tips->tips1Label2;
    tips1Label3 = tips->tips1Label3, tips1Label4 = tips->tips1Label4;
    tips2Label1 = tips->tips2Label1, tips2Label2 = tips->tips2Label2;
    tips2Label3 = tips->tips2Label3, tips2Label4 = tips->tips2Label4;
    // Called with an empty model, so the waiting label shows until the first reply.
    showTips();
    layoutViews();
}

void RealtimeViewController::resizeEvent(QResizeEvent* event) {
    BaseUIViewController::resizeEvent(event);
    layoutViews();
}

// Info panel on top, a one-pixel divider, the table in between and the tips panel at the bottom;
// std::max keeps sizes and positions from going negative in a small window.
void RealtimeViewController::layoutViews() {
    if (!stationsTable) return;
    const int w = width(), h = height();
    infoUIView->setGeometry(0, 0, w, kInfoHeight);
    splitHImage->setGeometry(0, kInfoHeight, w, 1);
    stationsTable->setGeometry(0, kInfoHeight + 1, w, std::max(0, h - kInfoHeight - 1 - kTipsHeight));
    tipsView->setGeometry(0, std::max(0, h - kTipsHeight), w, kTipsHeight);
}
