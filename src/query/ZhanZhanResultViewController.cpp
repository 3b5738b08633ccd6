/*
 * Shows the transfer plans between two points as table sections: one summary row per plan, then
 * one row for each line ridden (one or two), each with its live nearest bus and an on/off switch.
 * showTransfersByStart clears all results, moves m_generation on and sends the search. The search
 * reply builds dataArray, and while the screen is shown a timer sends line-realtime requests for
 * the lines still switched on. Every request carries the generation as its parameter, and a reply
 * from an earlier generation is dropped. The start and end points are copied to the application
 * object, with map coordinates derived from the reply when a point has none.
 */
#include "query/ZhanZhanResultViewController.h"

#include "platform/Clock.h"
#include "platform/GPSAdjust.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Labels.h"
#include "platform/ui/Palette.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UISwitch.h"
#include "protocol/CommandTypes.h"
#include "protocol/HttpProcessor.h"
#include "query/QueryOpeners.h"
#include "query/StationItemViewCell.h"
#include "query/ZhanZhanResultDetailViewController.h"
#include "query/ZhanZhanResultItemViewCell.h"
#include "realtime/JourneyFavourites.h"
#include "shell/AppDelegate.h"
#include "shell/JourneyRows.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"
#include "shell/TransferNames.h"

#include <QGridLayout>

#include <algorithm>

namespace {
const QString kLoading = QStringLiteral("数据加载中,请稍候...");
const QString kFailed = QStringLiteral("数据加载失败,请稍候再试...");
const QString kNothing = QStringLiteral("未搜索到相关结果");
const QString kNoPosition = QStringLiteral("未能获取到您的位置，可能您不允许获取位置");
// The height of the white points bar. The table starts directly below it.
constexpr int kBarHeight = 64;
constexpr int kLinesPerPlan = 2;

// Each plan row keeps its Transfer under "TransferVector". A row without it yields a
// default-constructed Transfer.
Transfer transferOf(const QVariant& row) { return row.toMap().value(QStringLiteral("TransferVector")).value<Transfer>(); }
}  // namespace

ZhanZhanResultViewController::ZhanZhanResultViewController(QWidget* parent) : BaseUIViewController(parent) {}

ZhanZhanResultViewController::~ZhanZhanResultViewController() {
    // Stops the timer, cancels both outstanding requests and dismisses the progress HUD only if
    // this screen put it up.
    stopTimer();
    cancelRequests();
    hideProgress();
}

// ---------------------------------------------------------------- lifecycle

void ZhanZhanResultViewController::viewDidLoad() {
    BaseUIViewController::viewDidLoad();
    // Points given in the intent take priority. The application object's points are used only when
    // the intent supplied neither point.
    if (intent.contains(PlanIntent::kStartPoint)) startPoint = intent.value(PlanIntent::kStartPoint).toMap();
    if (intent.contains(PlanIntent::kEndPoint)) endPoint = intent.value(PlanIntent::kEndPoint).toMap();
    // An opener that set only the application object's points.
    if (const AppDelegate* app = AppDelegate::app(); app && startPoint.isEmpty() && endPoint.isEmpty()) {
        startPoint = app->startPoint;
        endPoint = app->endPoint;
    }
    if (intent.contains(PlanIntent::kNeedSaveHistory))
        needSaveHistory = intent.value(PlanIntent::kNeedSaveHistory).toBool();
    setTitle(QStringLiteral("换乘方案"));
    buildViews();
    // The points are shared before the search, so the application object holds this screen's
    // points while the search is running.
    shareThePoints();
    showTransfersByStart(startPoint, endPoint, needSaveHistory);
}

void ZhanZhanResultViewController::viewWillAppear(bool animated) {
    BaseUIViewController::viewWillAppear(animated);
    shareThePoints();
    updateFollowButton();
    // Live refresh resumes on each appearance, but only after a search has produced plans;
    // viewWillDisappear stops it again.
    if (showRealtime) initTimerAndFire();
}

void ZhanZhanResultViewController::viewWillDisappear(bool animated) {
    BaseUIViewController::viewWillDisappear(animated);
    stopTimer();
    // Only the live request is cancelled. A search still running is left alone, so its reply can
    // fill the list while the screen is hidden, and the timer then waits for the next appearance.
    if (m_live) m_live->cancel();
    m_live = nullptr;
    hideProgress();
}

void ZhanZhanResultViewController::shareThePoints() {
    if (AppDelegate* app = AppDelegate::app()) {
        // A located copy, which has map coordinates taken from the search reply, is preferred over
        // the point as the user gave it.
        app->startPoint = m_locatedStart.isEmpty() ? startPoint : m_locatedStart;
        app->endPoint = m_locatedEnd.isEmpty() ? endPoint : m_locatedEnd;
    }
}

void ZhanZhanResultViewController::locatePoints(const BusProposalReusult& proposal) {
    // Returns an empty map, meaning "use the original point", when the point is the device's own
    // position, already has a "lat", or the reply's coordinates do not parse. Otherwise it copies
    // the point and sets lat/lng from GPSAdjust, formatted with "%f" (six decimals). Note that x
    // is the longitude.
    const auto located = [](const QVariantMap& point, const QString& lat, const QString& lng) {
        bool okLat = false, okLng = false;
        const double la = lat.toDouble(&okLat), ln = lng.toDouble(&okLng);
        if (JourneyRows::isMyPosition(point) || !point.value(QStringLiteral("lat")).toString().trimmed().isEmpty() ||
            !okLat || !okLng)
            return QVariantMap{};
        const QPointF map = GPSAdjust::adjust(QPointF(ln, la));
        QVariantMap out = point;
        out.insert(QStringLiteral("lat"), QString::asprintf("%f", map.y()));
        out.insert(QStringLiteral("lng"), QString::asprintf("%f", map.x()));
        return out;
    };
    m_locatedStart = located(startPoint, proposal.StartPointLat, proposal.StartPointLng);
    m_locatedEnd = located(endPoint, proposal.EndPointLat, proposal.EndPointLng);
    // Shares the points only while shown or appearing, so a reply arriving while hidden does not
    // overwrite the points of the screen that is on top.
    if (isAppeared() || appearance() == Appearance::Appearing) shareThePoints();
}

void ZhanZhanResultViewController::stopTimer() {
    if (timer) timer->invalidate();
    timer = nullptr;
}

void ZhanZhanResultViewController::cancelRequests() {
    // Both request pointers are cancelled and cleared, so replies from these processors match
    // neither pointer and are ignored.
    for (QPointer<HttpProcessor>* p : {&m_query, &m_live}) {
        if (*p) (*p)->cancel();
        *p = nullptr;
    }
}

void ZhanZhanResultViewController::hideProgress() {
    // The HUD is dismissed only if this screen showed it, so calling this twice, or from the
    // destructor, dismisses nothing extra.
    if (!m_showsProgress) return;
    m_showsProgress = false;
    ProgressHUD::dismiss();
}

// ---------------------------------------------------------------- the plans

void ZhanZhanResultViewController::showTransfersByStart(const QVariantMap& start, const QVariantMap& end, bool save) {
    AppDelegate* app = AppDelegate::app();
    // The timer and requests are stopped before the generation moves on. Any reply already queued
    // for an earlier search then fails the generation check. Clearing and reloading the table
    // makes the old plans vanish at once.
    stopTimer();
    cancelRequests();
    ++m_generation;
    showRealtime = false;
    m_locatedStart.clear();
    m_locatedEnd.clear();
    dataArray.clear();
    rtimeDictionary.clear();
    routeRTimeInfoVector = RouteRTimeInfoVector{};
    zhanZhanSearchResultObj.reset();
    if (zhanzhanResultTableView) zhanzhanResultTableView->reloadData();
    updatePoints();
    updateFollowButton();
    // Only new searches are recorded in the history, as type "4" with both points in their stored
    // form; reversing the direction passes save false.
    if (save)
        NotificationCenter::defaultCenter().postNotificationName(
            QStringLiteral("historyObserver"),
            QVariantMap{{QStringLiteral("type"), QStringLiteral("4")},
                        {QStringLiteral("from"), JourneyRows::storedPoint(start)},
                        {QStringLiteral("to"), JourneyRows::storedPoint(end)}});
    // The device's own position as it is now.
    QVariantMap from = start, to = end;
    // The device position counts as known only with an application object and a current fix.
    // fillMyPosition fails when either point is "my position" and no fix is known; the screen then
    // shows a toast and sends no request, leaving the list empty.
    const bool known = app && isCurrentLngLat();
    const double lat = app ? app->currentLat : 0, lng = app ? app->currentLng : 0;
    if (!JourneyRows::fillMyPosition(from, known, lat, lng) || !JourneyRows::fillMyPosition(to, known, lat, lng)) {
        Toast::show(this, kNoPosition, Toast::kLong);
        return;
    }
    // The HUD is dismissed by the success or failure handler of this same generation, or by
    // hideProgress when the screen goes.
    ProgressHUD::showWithStatus(kLoading);
    m_showsProgress = true;
    auto* processor = new HttpProcessor(JourneyRows::searchParam(from, to).serialize(), CommandType::kZhanZhanSearch, this);
    processor->expectReply<ZhanZhanSearchResultObj>();
    processor->setRequestParam(m_generation);
    m_query = processor;
    processor->beginRequest();
}

// Swapping the points reruns the search without a history entry.
void ZhanZhanResultViewController::changeTranDirectionAction() {
    std::swap(startPoint, endPoint);
    shareThePoints();
    showTransfersByStart(startPoint, endPoint, false);
}

bool ZhanZhanResultViewController::isFollowed() const {
    const AppDelegate* app = AppDelegate::app();
    // A journey counts as followed when the pair (start, end) is found in the favourites, in that
    // order.
    return app && JourneyFavourites::indexOf(*app, startPoint, endPoint) >= 0;
}

void ZhanZhanResultViewController::addCollectOrNot() {
    AppDelegate* app = AppDelegate::app();
    if (!app) return;
    if (isFollowed()) {
        if (JourneyFavourites::unfollow(*app, startPoint, endPoint)) Toast::show(this, QStringLiteral("取消关注成功"));
    } else if (JourneyFavourites::follow(*app, startPoint, endPoint)) {
        Toast::show(this, QStringLiteral("添加关注成功"));
    }
    // The bar button is rebuilt so its icon matches the new state.
    updateFollowButton();
}

void ZhanZhanResultViewController::updateFollowButton() {
    // A guarded pointer, so a tap arriving after the screen is destroyed does nothing.
    const QPointer<ZhanZhanResultViewController> self(this);
    UIBarButtonItem item = UIBarButtonItem::withImage(
        isFollowed() ? QStringLiteral("ico_guanzhu_del") : QStringLiteral("ico_guanzhu_add"), {}, [self] {
            if (self) self->addCollectOrNot();
        });
    item.size = QSize(25, 25);
    item.objectName = QStringLiteral("followButton");
    navigationItem()->setRightBarButtonItem(item);
}

// ---------------------------------------------------------------- live arrivals

void ZhanZhanResultViewController::initTimerAndFire() {
    stopTimer();
    // Without plans, or with realtime off, no timer runs. Otherwise one request is sent at once
    // rather than waiting for the first tick.
    if (!showRealtime || dataArray.isEmpty()) return;
    startRefreshTimer(timer, [this] { readRTimeBus(); });
    readRTimeBus();
}

void ZhanZhanResultViewController::readRTimeBus() {
    // At most one live request at a time; a tick that comes while one is running is skipped.
    if (m_live || dataArray.isEmpty()) return;
    BusLineDirectionVector vector = JourneyRows::createBusLineDirectionVector(dataArray);
    // Lines switched off are removed before sending. If every line is off, no request is made.
    vector.busLineDirections.removeIf([this](const BusLineDirectionObj& d) {
        return m_switchedOff.contains(JourneyRows::rtimeKey(d.routeNumber, d.upperOrDown, d.stationName));
    });
    if (vector.busLineDirections.isEmpty()) return;
    auto* processor = new HttpProcessor(vector.serialize(), CommandType::kLineRealtime, this);
    processor->expectReply<RouteRTimeInfoVector>();
    processor->setRequestParam(m_generation);
    m_live = processor;
    processor->beginRequest();
}

void ZhanZhanResultViewController::HttpRequestSucess(const HttpReply&, const QByteArray&, int32_t commandType,
                                                     HttpProcessor* processor) {
    // The pointer of whichever request this was is cleared. A processor matching neither was
    // cancelled or replaced, and its reply is ignored.
    if (processor == m_live) m_live = nullptr;
    else if (processor == m_query) m_query = nullptr;
    else return;
    // The generation was set by setRequestParam when the request was sent; a mismatch means a
    // reply to a search that has since been replaced.
    if (processor->requestParam().toULongLong() != m_generation) return;   // an earlier query
    if (commandType == CommandType::kLineRealtime) {
        if (const auto* reply = processor->reply<RouteRTimeInfoVector>()) applyRealtime(*reply);
        return;
    }
    hideProgress();
    const auto* reply = processor->reply<ZhanZhanSearchResultObj>();
    if (!reply) return;
    zhanZhanSearchResultObj = *reply;
    locatePoints(reply->busProposal);
    if (AppDelegate* app = AppDelegate::app()) app->zhanZhanSearchResultObj = *reply;
    // The plan rows are built from the reply together with the current time of day.
    dataArray = JourneyRows::getBusProposalResultData(*reply, Clock::currentDateTime().time());
    showRealtime = !dataArray.isEmpty();
    if (zhanzhanResultTableView) zhanzhanResultTableView->reloadData();
    if (dataArray.isEmpty()) {
        Toast::show(this, kNothing, Toast::kLong);
        return;
    }
    // If the reply arrives while hidden, showRealtime is still set, so viewWillAppear starts the
    // timer later.
    if (isAppeared() || appearance() == Appearance::Appearing) initTimerAndFire();
}

void ZhanZhanResultViewController::HttpRequestFaild(const HttpReply& reply, HttpProcessor* processor) {
    const bool live = processor == m_live;
    if (live) m_live = nullptr;
    else if (processor == m_query) m_query = nullptr;
    else return;
    // A failed live refresh is silent and leaves the last arrivals on screen. Only a failed search
    // of the current generation is logged and shown.
    if (processor->requestParam().toULongLong() != m_generation || live) return;   // a refresh fails without a word
    Log::line(QStringLiteral("plans: %1").arg(QString::fromLatin1(toString(reply.failure))));
    hideProgress();
    Toast::show(this, kFailed, Toast::kLong);
}

// ---------------------------------------------------------------- table

void ZhanZhanResultViewController::applyRealtime(const RouteRTimeInfoVector& reply) {
    // The dictionary is rebuilt from scratch, so a line missing from this reply shows "暂无信息".
    // Lines switched off in the meantime are skipped.
    routeRTimeInfoVector = reply;
    rtimeDictionary.clear();
    for (const RouteRTimeInfoObj& info : reply.items)
        if (!m_switchedOff.contains(JourneyRows::rtimeKey(info)))
            rtimeDictionary.insert(JourneyRows::rtimeKey(info), parseNearAndNextBusByStation(info));
    if (zhanzhanResultTableView) zhanzhanResultTableView->reloadData();
}

QList<ZhanZhanResultViewController::LineAt> ZhanZhanResultViewController::linesOf(int section) const {
    QList<LineAt> lines;
    // An out-of-range section gives no lines, and the caller then sees one summary row only.
    if (section < 0 || section >= dataArray.size()) return lines;
    const Transfer t = transferOf(dataArray[section]);
    const auto endsOf = [](const std::optional<QString>& from, const std::optional<QString>& to) {
        // The "from→to" text appears only when both names are present and the first is non-empty;
        // otherwise the route is shown without ends.
        return from && to && !from->isEmpty() ? QStringLiteral("%1→%2").arg(*from, *to) : QString();
    };
    lines.append(LineAt{TransferNames::getStartRouteNumber(t), t.startUpperOrDown, t.startStationName,
                        endsOf(t.fromStationNameInStartRoute, t.toStationNameInStartRoute), t.startBeginTime,
                        t.startEndTime, t.startComments});
    // The second line exists only for a change plan (transferType 1), boarded at the change
    // station.
    if (t.transferType == 1)
        lines.append(LineAt{TransferNames::getEndRouteNumber(t), t.endUpperOrDown, TransferNames::getEndChangeStationName(t),
                            endsOf(t.fromStationNameInEndRoute, t.toStationNameInEndRoute), t.endBeginTime, t.endEndTime,
                            t.endComments});
    return lines;
}

int ZhanZhanResultViewController::numberOfSectionsInTableView(UITableView*) { return static_cast<int>(dataArray.size()); }

int ZhanZhanResultViewController::numberOfRowsInSection(UITableView*, int section) {
    // One summary row plus one row per line, so a plan has 2 or 3 rows.
    return 1 + static_cast<int>(linesOf(section).size());
}

double ZhanZhanResultViewController::heightForRowAtIndexPath(UITableView*, const IndexPath& indexPath) {
    // The width comes from the viewport, excluding scrollbars, so the measured heights match the
    // displayed cells.
    const int width = zhanzhanResultTableView ? zhanzhanResultTableView->viewport()->width() : this->width();
    if (indexPath.row == 0) {
        // Hidden measuring cells are created once, parented to the screen, and refilled for each
        // row, so the height follows the same texts as the cell that is shown.
        if (!m_measurePlan) {
            m_measurePlan = new ZhanZhanResultItemViewCell(this);
            m_measurePlan->hide();
        }
        m_measurePlan->setRow(dataArray.value(indexPath.section).toMap(), indexPath.section == 0);
        return m_measurePlan->heightForWidth(width);
    }
    if (!m_measureLine) {
        m_measureLine = new StationItemViewCell(this);
        m_measureLine->hide();
    }
    fillLineCell(m_measureLine, indexPath);
    return m_measureLine->heightForWidth(width);
}

UITableViewCell* ZhanZhanResultViewController::cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    const QVariantMap row = dataArray.value(indexPath.section).toMap();
    if (indexPath.row == 0) {
        auto* cell = qobject_cast<ZhanZhanResultItemViewCell*>(
            tableView->dequeueReusableCellWithIdentifier(QString::fromLatin1(ZhanZhanResultItemViewCell::kReuseIdentifier)));
        // Section 0 is marked as the recommended plan.
        if (!cell) cell = new ZhanZhanResultItemViewCell();
        cell->setRow(row, indexPath.section == 0);
        return cell;
    }
    auto* cell = qobject_cast<StationItemViewCell*>(
        tableView->dequeueReusableCellWithIdentifier(QString::fromLatin1(StationItemViewCell::kReuseIdentifier)));
    // The switch is connected only when a cell is created. A reused cell keeps that connection,
    // and the tag refreshed by fillLineCell decides at click time which plan and line it acts on.
    if (!cell) {
        cell = new StationItemViewCell();
        const QPointer<ZhanZhanResultViewController> self(this);
        UISwitch* sw = cell->switchButton;
        connect(sw, &UISwitch::clicked, sw, [self, sw] {
            if (self) self->switchAction(sw->tag() / kLinesPerPlan, sw->tag() % kLinesPerPlan);
        });
    }
    fillLineCell(cell, indexPath);
    return cell;
}

void ZhanZhanResultViewController::fillLineCell(StationItemViewCell* cell, const IndexPath& indexPath) const {
    // value() returns a default LineAt for an out-of-range index, so a bad row shows empty texts
    // rather than failing.
    const LineAt line = linesOf(indexPath.section).value(indexPath.row - 1);
    const QString key = JourneyRows::rtimeKey(line.route, line.direction, line.station);
    const bool on = !m_switchedOff.contains(key);
    const auto found = rtimeDictionary.constFind(key);
    // Arrivals are shown only for a line that is switched on and has an entry from the last reply.
    const std::optional<RTimeLineObj> live =
        !on || found == rtimeDictionary.constEnd() ? std::nullopt : std::optional<RTimeLineObj>(*found);
    cell->fanganIndex->setText(QString::number(indexPath.row));
    cell->routeLabel->setText(line.ends.isEmpty() ? line.route : QStringLiteral("%1(%2)").arg(line.route, line.ends));
    cell->startEndLabel->setText(QStringLiteral("首末班:%1-%2").arg(line.begin, line.end));
    cell->nearLabel->setText(live ? JourneyRows::nearText(live) : QStringLiteral("最近公交:暂无信息"));
    cell->nextLabel->setText(JourneyRows::nextText(live));
    cell->commentsLabel->setText(line.comments.trimmed());
    cell->commentsLabel->setVisible(!line.comments.trimmed().isEmpty());
    // For example, section 3, row 2 (the second line) gets tag 3 * 2 + 1 = 7, which switchAction
    // decodes as 7 / 2 = 3 and 7 % 2 = 1.
    cell->switchButton->setTag(indexPath.section * kLinesPerPlan + indexPath.row - 1);
    cell->setSwitchedOn(on);
}

// A line's live arrivals on or off; a line switched off is left out of the requests.
void ZhanZhanResultViewController::switchAction(int section, int line) {
    const LineAt at = linesOf(section).value(line);
    if (at.route.isEmpty()) return;
    const QString key = JourneyRows::rtimeKey(at.route, at.direction, at.station);
    // Switching back on cancels the running live request, which was built without this line, and
    // requests again at once instead of waiting for the timer.
    if (m_switchedOff.remove(key)) {
        if (zhanzhanResultTableView) zhanzhanResultTableView->reloadData();
        if (m_live) m_live->cancel();
        m_live = nullptr;
        readRTimeBus();   // at once
        return;
    }
    // Switching off drops the line's arrivals immediately. A reply already on its way is filtered
    // by applyRealtime as well.
    m_switchedOff.insert(key);
    rtimeDictionary.remove(key);
    if (zhanzhanResultTableView) zhanzhanResultTableView->reloadData();
}

void ZhanZhanResultViewController::didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    UINavigationController* nav = navigationController();
    if (!nav || indexPath.section < 0 || indexPath.section >= dataArray.size()) return;
    // The summary row opens the plan detail with every plan row and this plan's index, passing the
    // located points when they exist.
    if (indexPath.row == 0) {
        const QVariantMap in{{PlanIntent::kStartPoint, m_locatedStart.isEmpty() ? startPoint : m_locatedStart},
                             {PlanIntent::kEndPoint, m_locatedEnd.isEmpty() ? endPoint : m_locatedEnd}};
        ScreenFactory::open<ZhanZhanResultDetailViewController>(ScreenName::kZhanZhanResultDetail, nav,
                                                                [&](ZhanZhanResultDetailViewController& detail) {
            detail.dataList = dataArray;
            detail.detail_Transfer_Index = indexPath.section;
        }, {.intent = in});
        return;
    }
    // A line row opens that line's screen at the boarding station; an empty route (bad row) opens
    // nothing.
    const LineAt line = linesOf(indexPath.section).value(indexPath.row - 1);
    if (line.route.isEmpty()) return;
    QueryOpeners::openLine(nav, line.route, line.direction, line.station);
}

// ---------------------------------------------------------------- views

void ZhanZhanResultViewController::updatePoints() {
    if (startPointNameLabel) startPointNameLabel->setText(startPoint.value(QStringLiteral("name")).toString());
    if (endPointNameLabel) endPointNameLabel->setText(endPoint.value(QStringLiteral("name")).toString());
}

// Builds the white top bar with start and end names, their marks, and a swap button spanning both
// rows, plus the table beneath it. This screen is the table's data source and delegate.
void ZhanZhanResultViewController::buildViews() {
    ui::palette::fillBackground(this, ui::palette::groupedBackground);
    operView = new QWidget(this);
    operView->setObjectName(QStringLiteral("operView"));
    operView->setAutoFillBackground(true);
    QPalette barPal = operView->palette();
    barPal.setColor(QPalette::Window, Qt::white);
    operView->setPalette(barPal);
    startPointNameLabel = ui::makeLabel(operView, "startPointNameLabel", 14, ui::palette::primaryText);
    endPointNameLabel = ui::makeLabel(operView, "endPointNameLabel", 14, ui::palette::primaryText);
    auto* from = ui::makeLabel(operView, "fromMark", 12, ui::palette::startMark);
    from->setText(QStringLiteral("起"));
    auto* to = ui::makeLabel(operView, "toMark", 12, ui::palette::endMark);
    to->setText(QStringLiteral("终"));
    changeTranDirectionButton = new UIButton(QStringLiteral("⇅"), operView);
    changeTranDirectionButton->setObjectName(QStringLiteral("changeTranDirectionButton"));
    changeTranDirectionButton->setFixedSize(40, 40);
    connect(changeTranDirectionButton, &QPushButton::clicked, this, [this] { changeTranDirectionAction(); });
    auto* grid = new QGridLayout(operView);
    grid->setContentsMargins(14, 6, 10, 6);
    grid->addWidget(from, 0, 0);
    grid->addWidget(startPointNameLabel, 0, 1);
    grid->addWidget(to, 1, 0);
    grid->addWidget(endPointNameLabel, 1, 1);
    grid->addWidget(changeTranDirectionButton, 0, 2, 2, 1);
    grid->setColumnStretch(1, 1);
    zhanzhanResultTableView = new UITableView(this);
    zhanzhanResultTableView->setObjectName(QStringLiteral("zhanzhanResultTableView"));
    zhanzhanResultTableView->setDataSource(this);
    zhanzhanResultTableView->setDelegate(this);
    updatePoints();
    layoutViews();
}

void ZhanZhanResultViewController::resizeEvent(QResizeEvent* event) {
    BaseUIViewController::resizeEvent(event);
    layoutViews();
}

void ZhanZhanResultViewController::layoutViews() {
    // resizeEvent can arrive before buildViews has created the views.
    if (!operView || !zhanzhanResultTableView) return;
    operView->setGeometry(0, 0, width(), kBarHeight);
    // The height is clamped to 0 when the screen is shorter than the bar.
    zhanzhanResultTableView->setGeometry(0, kBarHeight, width(), std::max(0, height() - kBarHeight));
}
