/*
 * Runs the stop screen. It asks for the lines serving a stop, either by name or by tag identifier,
 * hands the reply to StationLinesModel, and while the screen is visible polls live arrivals on a
 * timer, reloading the table from the model. Only one request is tracked, in m_request. Each new
 * lines query raises m_generation, and a reply is dropped when its processor or generation no
 * longer matches. Rows let the user follow or unfollow a line at the stop and turn it to its other
 * direction. The bottom bar offers nearby stops to query instead, and choosing a row either opens
 * the line or hands it back to the line screen.
 */
#include "query/StationResultViewController.h"

#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Palette.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UINavigationItem.h"
#include "protocol/CommandTypes.h"
#include "protocol/GeneralParam.h"
#include "protocol/HttpProcessor.h"
#include "query/QueryOpeners.h"
#include "query/StationForNearListViewCell.h"
#include "realtime/RouteFavourites.h"
#include "shell/AppDelegate.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"

#include <QHBoxLayout>
#include <QPair>

#include <algorithm>

namespace {
const QString kLoading = QStringLiteral("数据加载中,请稍候...");
const QString kFailed = QStringLiteral("数据加载失败,请稍候再试...");
constexpr int kBarHeight = 44;
}  // namespace

StationResultViewController::StationResultViewController(QWidget* parent) : BaseUIViewController(parent) {}

// The timer is stopped first, so no tick can send a fresh request once the current one is
// cancelled.
StationResultViewController::~StationResultViewController() {
    stopTimer();
    cancelRequest();
}

// ---------------------------------------------------------------- lifecycle

void StationResultViewController::viewDidLoad() {
    BaseUIViewController::viewDidLoad();
    // Each intent key is read only when present; otherwise the field keeps its default.
    const QVariant handed = intent.value(StationIntent::kBusLineQueryParam);
    if (handed.canConvert<BusLineQueryParam>()) busLineQueryParam = handed.value<BusLineQueryParam>();
    if (intent.contains(StationIntent::kNFCTagID)) NFCTagID = intent.value(StationIntent::kNFCTagID).toString();
    if (intent.contains(StationIntent::kShowType)) showType = intent.value(StationIntent::kShowType).toLongLong();
    if (intent.contains(StationIntent::kCanQueryRealtime))
        canQueryRealtime = intent.value(StationIntent::kCanQueryRealtime).toBool();
    buildViews();
    // The query goes by tag when showType is 2, or when a tag is given without a stop name;
    // otherwise it goes by the stop name.
    if (showType == 2 || (!NFCTagID.trimmed().isEmpty() && busLineQueryParam.stationName.trimmed().isEmpty()))
        startQueryNFCTagID();
    else
        startQueryRouteByStation();
}

void StationResultViewController::viewWillAppear(bool animated) {
    BaseUIViewController::viewWillAppear(animated);
    // startReadRealtime returns early until the lines are known. A lines reply that arrives later
    // starts the poll itself.
    startReadRealtime();
}

void StationResultViewController::viewWillDisappear(bool animated) {
    BaseUIViewController::viewWillDisappear(animated);
    stopTimer();
    // Only a live poll is cancelled. A lines query still in flight is left to finish, so the rows
    // are ready when the screen comes back.
    if (m_request && m_request->cmdType() == CommandType::kStationRealtime) cancelRequest();
    hideProgress();   // a lines reply that comes later leaves the indicator alone
}

void StationResultViewController::showProgress() {
    ProgressHUD::showWithStatus(kLoading);
    m_showsProgress = true;
}

void StationResultViewController::hideProgress() {
    // The flag makes sure this screen dismisses only an indicator it showed itself.
    if (!m_showsProgress) return;
    m_showsProgress = false;
    ProgressHUD::dismiss();
}

void StationResultViewController::stopTimer() {
    if (timer) timer->invalidate();
    timer = nullptr;
}

void StationResultViewController::cancelRequest() {
    if (m_request) m_request->cancel();
    m_request = nullptr;
}

// ---------------------------------------------------------------- requests

void StationResultViewController::send(const ISerializeObject& record, int32_t command) {
    auto* processor = new HttpProcessor(record, command, this);
    if (command == CommandType::kStationRealtime) processor->expectReply<RouteRTimeInfoVector>();
    else processor->expectReply<BusLineQueryResultVer2>();
    // The generation travels with the request, so a reply can be checked against the query that is
    // current.
    processor->setRequestParam(m_generation);
    // Only one request slot exists, and a new send replaces m_request without cancelling the old
    // one. The query starters cancel first, and readRTimeBus sends only when the slot is empty.
    m_request = processor;
    processor->beginRequest();
}

void StationResultViewController::startQueryNFCTagID() {
    stopTimer();
    cancelRequest();
    // Raising the generation makes any reply from an earlier query fail the check in the reply
    // handlers.
    ++m_generation;
    // While the lines are unknown, readRTimeBus and startReadRealtime do nothing.
    m_linesKnown = false;
    showProgress();
    GeneralParam param;
    param.str1 = NFCTagID.trimmed();
    send(param, CommandType::kStationByTag);
}

void StationResultViewController::startQueryRouteByStation() {
    stopTimer();
    cancelRequest();
    ++m_generation;
    m_linesKnown = false;
    updateTitle();
    showProgress();
    send(busLineQueryParam, CommandType::kLinesAtStation);
}

void StationResultViewController::startReadRealtime() {
    stopTimer();
    // Nothing to ask for until the stop's lines are known.
    if (!m_linesKnown || m_model.tmpBldv().busLineDirections.isEmpty()) return;
    // Keeps the timer in timer, so stopTimer can invalidate it.
    startRefreshTimer(timer, [this] { readRTimeBus(); });
    readRTimeBus();   // at once, then on the timer
}

void StationResultViewController::readRTimeBus() {
    // Skipped while any request is in flight, including a lines query, so a tick never displaces
    // it.
    if (!m_linesKnown || m_model.tmpBldv().busLineDirections.isEmpty() || m_request) return;
    send(m_model.tmpBldv(), CommandType::kStationRealtime);
}

void StationResultViewController::HttpRequestSucess(const HttpReply&, const QByteArray&, int32_t commandType,
                                                    HttpProcessor* processor) {
    // Replies from processors that were cancelled or replaced are ignored.
    if (processor != m_request) return;
    m_request = nullptr;
    if (processor->requestParam().toULongLong() != m_generation) return;   // an earlier stop
    if (commandType == CommandType::kStationRealtime) {
        const auto* reply = processor->reply<RouteRTimeInfoVector>();
        if (!reply) return;
        routeRTimeInfoVector = *reply;
        m_model.applyRealtime(*reply);
        // The table is redrawn even when no item matched, because the stored reply has changed.
        if (stationResultTable) stationResultTable->reloadData();
        return;
    }
    hideProgress();
    const auto* lines = processor->reply<BusLineQueryResultVer2>();
    if (!lines) {
        Toast::show(this, kFailed, Toast::kLong);
        return;
    }
    orderResult(*lines);
    // The poll starts only if the screen is visible or about to be. Otherwise viewWillAppear
    // starts it later.
    if (isAppeared() || appearance() == Appearance::Appearing) startReadRealtime();
}

void StationResultViewController::HttpRequestFaild(const HttpReply& reply, HttpProcessor* processor) {
    if (processor != m_request) return;
    m_request = nullptr;
    if (processor->requestParam().toULongLong() != m_generation) return;
    Log::line(QStringLiteral("lines at a stop: %1").arg(QString::fromLatin1(toString(reply.failure))));
    // A failed live refresh stays silent; the next tick tries again.
    if (processor->cmdType() == CommandType::kStationRealtime) return;   // the refresh fails without a word
    hideProgress();
    Toast::show(this, kFailed, Toast::kLong);
}

void StationResultViewController::orderResult(const BusLineQueryResultVer2& reply) {
    // A tag query with no stop name passes an empty name, so the model takes the stop's name from
    // the lines.
    const QString station = showType == 2 && busLineQueryParam.stationName.trimmed().isEmpty()
                                ? QString()
                                : busLineQueryParam.stationName;
    // The guarded pointer lets the predicate check on each call that the screen still exists.
    const QPointer<StationResultViewController> self(this);
    m_model.setLines(reply, station, [self](const BusLineVerObj& l) {
        return self && self->isExistSameRouteFav(l.busName, l.upperOrDown, self->m_model.stationName()) >= 0;
    });
    // A stop found by its identifier is named by its lines.
    if (busLineQueryParam.stationName.trimmed().isEmpty()) busLineQueryParam.stationName = m_model.stationName();
    // Marking the lines known before any restart of the poll is what lets readRTimeBus send.
    m_linesKnown = true;
    updateTitle();
    if (stationResultTable) stationResultTable->reloadData();
}

// ---------------------------------------------------------------- actions

bool StationResultViewController::changeRouteDirectionAction(int section) {
    if (!m_model.changeRouteDirection(section)) {
        Toast::show(this, QStringLiteral("该线路反向不经过此站点"), Toast::kShort);
        return false;
    }
    if (stationResultTable) stationResultTable->reloadData();
    if (isAppeared()) {   // the turned line's arrival at once
        // Only a live poll is cancelled before asking at once. If a lines query is in flight,
        // readRTimeBus does nothing.
        if (m_request && m_request->cmdType() == CommandType::kStationRealtime) cancelRequest();
        readRTimeBus();
    }
    return true;
}

void StationResultViewController::switchAction(int section) {
    m_model.switchShow(section);
    if (stationResultTable) stationResultTable->reloadData();
}

void StationResultViewController::handleSwipeFrom(int section) { changeRouteDirectionAction(section); }

bool StationResultViewController::addFavWithRouteNumber(const QString& routeNumber, const QString& direction,
                                                        const QString& from, const QString& to,
                                                        const QString& stationName) {
    AppDelegate* app = AppDelegate::app();
    // Returns false when there is no application object.
    return app && RouteFavourites::follow(*app, RouteFavourites::entry(routeNumber, direction, stationName, from, to));
}

void StationResultViewController::addOrRemoveFavWithRouteNumberAction(int section) {
    AppDelegate* app = AppDelegate::app();
    if (!app || section < 0 || section >= m_model.count()) return;
    const BusLineVerObj& l = m_model.tmpLines().lines[section];
    const QString station = m_model.stationName();
    // This toggles: an existing follow for the line, direction and stop is removed; otherwise one
    // is added.
    if (isExistSameRouteFav(l.busName, l.upperOrDown, station) >= 0) {
        if (RouteFavourites::unfollow(*app, l.busName, l.upperOrDown, station))
            Toast::show(this, QStringLiteral("成功取消关注站点"), Toast::kShort);
    } else if (addFavWithRouteNumber(l.busName, l.upperOrDown, l.from, l.to, station)) {
        Toast::show(this, QStringLiteral("关注站点成功"), Toast::kShort);
    }
    // Only this section is reloaded, so its follow button shows the new state.
    if (stationResultTable) stationResultTable->reloadSections({section});
}

QList<QPair<QString, qint64>> StationResultViewController::nearStationsByDistance() const {
    const AppDelegate* app = AppDelegate::app();
    QList<QPair<QString, qint64>> out;
    for (const Merchant& m : nearStations) {
        const QString name = m.name.trimmed();
        // Blank names and the stop already on screen are left out.
        if (name.isEmpty() || name == m_model.stationName()) continue;
        bool okLat = false, okLng = false;
        const double lat = m.poiy.toDouble(&okLat), lng = m.poix.toDouble(&okLng);
        // Both device coordinates: the place search's and the device's own.
        const qint64 metres = okLat && okLng && app
                                  ? AppDelegate::calcDistanceWith2PointP1Lat(app->currentLatReal, app->currentLngReal, lat, lng)
                                  : 0;
        out.append({name, metres});
    }
    // The sort is stable, so stops at equal distance keep their list order.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return out;
}

void StationResultViewController::notAtStationAction() {
    const QList<QPair<QString, qint64>> stops = nearStationsByDistance();
    if (stops.isEmpty()) {
        Toast::show(this, QStringLiteral("附近没有更多站点..."), Toast::kShort);
        return;
    }
    Log::line(QStringLiteral("重新排序~~~"));
    auto* sheet = new UIActionSheet();
    for (const auto& [name, metres] : stops)
        sheet->addButtonWithTitle(QStringLiteral("%1 | %2米").arg(name).arg(metres));
    sheet->setCancelButtonIndex(sheet->addButtonWithTitle(QStringLiteral("返回")));
    // stops is captured by value, so each index maps to the list that was shown, even if
    // nearStations changes.
    sheet->setHandler(this, [this, stops](int index) {
        if (index < 0 || index >= stops.size()) return;
        busLineQueryParam.stationName = stops[index].first;
        routeRTimeInfoVector = RouteRTimeInfoVector{};
        // The rows are emptied at once, so the old stop's lines do not stay on screen while the
        // new query runs.
        m_model.clear();
        if (stationResultTable) stationResultTable->reloadData();
        startQueryRouteByStation();
    });
    sheet->showInView(nullptr);
}

void StationResultViewController::didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section < 0 || indexPath.section >= m_model.count()) return;
    const BusLineVerObj& l = m_model.tmpLines().lines[indexPath.section];
    BusLineDirectionObj direction;
    direction.routeNumber = l.busName;
    direction.upperOrDown = l.upperOrDown;
    direction.stationName = m_model.stationName();
    direction.readAllStation = true;
    UINavigationController* nav = navigationController();
    if (!nav) return;
    // When canQueryRealtime is set, the line screen opens. Otherwise the chosen direction is
    // posted with this screen as sender and the screen is popped.
    if (canQueryRealtime) {
        QueryOpeners::openLine(nav, direction.routeNumber, direction.upperOrDown, m_model.stationName());
        return;
    }
    // Opened from a line screen's stop: the line goes back to it.
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("changeQueryParam"),
                                                             QVariant::fromValue(direction),
                                                             {{QStringLiteral("sender"), QVariant::fromValue<QObject*>(this)}});
    nav->popViewControllerAnimated(true);
}

// ---------------------------------------------------------------- table

int StationResultViewController::numberOfSectionsInTableView(UITableView*) { return m_model.count(); }

UITableViewCell* StationResultViewController::cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    // The buttons are connected only when a cell is created. Each handler reads the button's tag
    // at click time, so a reused cell acts on the section last set through setSection.
    auto* cell = qobject_cast<StationForNearListViewCell*>(
        tableView->dequeueReusableCellWithIdentifier(QString::fromLatin1(StationForNearListViewCell::kReuseIdentifier)));
    if (!cell) {
        cell = new StationForNearListViewCell();
        const QPointer<StationResultViewController> self(this);
        UIButton* fav = cell->favButton;
        UIButton* turn = cell->closeButton;
        connect(fav, &QPushButton::clicked, fav, [self, fav] {
            if (self) self->addOrRemoveFavWithRouteNumberAction(fav->tag());
        });
        connect(turn, &QPushButton::clicked, turn, [self, turn] {
            if (self) self->handleSwipeFrom(turn->tag());
        });
    }
    const int section = indexPath.section;
    // value() returns a default line for a section out of range, instead of reading past the end.
    const BusLineVerObj l = m_model.tmpLines().lines.value(section);
    cell->setSection(section);
    cell->routeNOlabel->setText(m_model.routeText(section));
    cell->endStationLabel->setText(m_model.endStationText(section));
    cell->realtimeLabel->setText(m_model.realtimeText(section));
    // The follow state is looked up again on every draw, so reloading a section is enough to
    // refresh the button.
    cell->setFollowed(isExistSameRouteFav(l.busName, l.upperOrDown, m_model.stationName()) >= 0);
    return cell;
}

// ---------------------------------------------------------------- views

void StationResultViewController::updateTitle() {
    // Until the lines arrive, the model has no stop name, so the query's name is shown.
    const QString name = m_model.stationName().isEmpty() ? busLineQueryParam.stationName.trimmed() : m_model.stationName();
    setTitle(name);
    if (titleLabel) titleLabel->setText(name);
    if (notAtStationButton) notAtStationButton->setText(QStringLiteral("不在 %1 ?").arg(name));
}

void StationResultViewController::buildViews() {
    ui::palette::fillBackground(this, ui::palette::groupedBackground);
    titleLabel = new QLabel(this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->hide();   // the bar shows the title
    stationResultTable = new UITableView(this);
    stationResultTable->setObjectName(QStringLiteral("stationResultTable"));
    stationResultTable->setDataSource(this);
    stationResultTable->setDelegate(this);
    notAtStationView = new QWidget(this);
    notAtStationView->setObjectName(QStringLiteral("notAtStationView"));
    notAtStationView->setAutoFillBackground(true);
    QPalette barPal = notAtStationView->palette();
    barPal.setColor(QPalette::Window, Qt::white);
    notAtStationView->setPalette(barPal);
    notAtStationButton = new UIButton(notAtStationView);
    notAtStationButton->setObjectName(QStringLiteral("notAtStationButton"));
    connect(notAtStationButton, &QPushButton::clicked, this, [this] { notAtStationAction(); });
    auto* row = new QHBoxLayout(notAtStationView);
    row->setContentsMargins(12, 4, 12, 4);
    row->addWidget(notAtStationButton);
    // The bar is shown only when nearStations is not empty when the views are built.
    notAtStationView->setVisible(!nearStations.isEmpty());
    updateTitle();
    layoutViews();
}

void StationResultViewController::resizeEvent(QResizeEvent* event) {
    BaseUIViewController::resizeEvent(event);
    layoutViews();
}

void StationResultViewController::layoutViews() {
    if (!stationResultTable) return;
    // When the bar is hidden, the table takes the full height.
    const int bar = notAtStationView && !notAtStationView->isHidden() ? kBarHeight : 0;
    // Clamped to 0 so a very short screen never gets a negative height.
    stationResultTable->setGeometry(0, 0, width(), std::max(0, height() - bar));
    if (notAtStationView) notAtStationView->setGeometry(0, height() - bar, width(), bar);
}
