/*
 * Shows one transfer plan as a list of steps; the ‹ › buttons or a swipe move through the plans in
 * dataList. refreshListData rebuilds allDataList, the row dictionaries the cells draw, from the
 * current plan's Transfer and WalkStationParamObj. The rows run: start, optional walk, first line,
 * a change stop and second line when transferType is 1, then the end. While the screen is shown, a
 * timer asks for live arrivals (kLineRealtime), one request at a time. Each reply stores
 * routeRTimeInfoVector and rebuilds the rows, so the line rows' nearest-bus texts follow it.
 * m_generation tags each request, so replies for a plan left by a swipe are dropped.
 */
#include "query/ZhanZhanResultDetailViewController.h"

#include "platform/GPSAdjust.h"
#include "platform/Log.h"
#include "platform/ui/Labels.h"
#include "platform/ui/Palette.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UISwipeGestureRecognizer.h"
#include "protocol/CommandTypes.h"
#include "protocol/HttpProcessor.h"
#include "query/QueryOpeners.h"
#include "query/ZhanZhanResultDetailItemViewCell.h"
#include "shell/AppDelegate.h"
#include "shell/BusArrival.h"
#include "shell/JourneyRows.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"
#include "shell/TransferNames.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include <algorithm>

namespace {

// The header is never shorter than this; layoutViews makes it taller when its texts wrap.
constexpr int kHeaderHeight = 96;
// The title given to the map screen this screen opens.
const QString kMapTitle = QStringLiteral("换乘地图");

QString s(const char* key) { return QString::fromLatin1(key); }

// A device position text pair as map coordinates; nullopt when either is not a number.
std::optional<std::pair<double, double>> mapPosition(const QString& lat, const QString& lng) {
    bool okLat = false, okLng = false;
    const double la = lat.toDouble(&okLat), ln = lng.toDouble(&okLng);
    if (!okLat || !okLng) return std::nullopt;
    // The point is passed as (longitude, latitude) for x and y, and the adjusted result comes back
    // as latitude first. For example, "30.5" with "abc" gives nullopt.
    const QPointF p = GPSAdjust::adjust(QPointF(ln, la));
    return std::pair{p.y(), p.x()};
}

QString coordText(double v) { return QString::asprintf("%f", v); }

QString metresText(qint64 metres) {
    // Below 1000 the value is shown as whole metres ("850米"); from 1000 up as kilometres with two
    // decimals (1250 becomes "1.25千米").
    return metres < 1000 ? QStringLiteral("%1米").arg(metres) : QString::asprintf("%.2f千米", metres / 1000.0);
}

QString minutesText(qint64 minutes) {
    // Zero, negative or unparsed values (toLongLong gives 0) show "0分钟". 45 shows "45分钟"; 90 shows
    // "1.50小时".
    if (minutes <= 0) return QStringLiteral("0分钟");
    return minutes < 60 ? QStringLiteral("%1分钟").arg(minutes) : QString::asprintf("%.2f小时", minutes / 60.0);
}

// The last stop of a line direction: the plan's own, else the city's line list's.
QString terminusOf(const std::optional<QString>& given, const QString& route, const QString& direction) {
    // The plan's own terminus is used, trimmed, when it is not blank. Otherwise the first local
    // route with the same number and direction and a non-blank end is used. With no match the
    // result is empty and the Towards text is hidden.
    if (given && !given->trimmed().isEmpty()) return given->trimmed();
    if (const AppDelegate* app = AppDelegate::app())
        for (const LocalRouteObj& r : app->localRoutes)
            if (r.routeNumber == route && r.upperOrDown == direction && !r.to.trimmed().isEmpty()) return r.to.trimmed();
    return {};
}

}  // namespace

ZhanZhanResultDetailViewController::ZhanZhanResultDetailViewController(QWidget* parent) : BaseUIViewController(parent) {}

ZhanZhanResultDetailViewController::~ZhanZhanResultDetailViewController() {
    // Stops the timer and cancels any request in flight before the screen is destroyed.
    stopTimer();
    cancelRequest();
}

// ---------------------------------------------------------------- lifecycle

void ZhanZhanResultDetailViewController::viewDidLoad() {
    BaseUIViewController::viewDidLoad();
    setTitle(QStringLiteral("换乘详情"));
    const AppDelegate* app = AppDelegate::app();
    // Intent points take precedence over the application object's. With neither, every name and
    // position is an empty string.
    const QVariantMap start = intent.contains(PlanIntent::kStartPoint) ? intent.value(PlanIntent::kStartPoint).toMap()
                                                               : (app ? app->startPoint : QVariantMap{});
    const QVariantMap end = intent.contains(PlanIntent::kEndPoint) ? intent.value(PlanIntent::kEndPoint).toMap()
                                                           : (app ? app->endPoint : QVariantMap{});
    startPointName = start.value(s("name")).toString();
    startPointLat = start.value(s("lat")).toString();
    startPointLng = start.value(s("lng")).toString();
    endPointName = end.value(s("name")).toString();
    endPointLat = end.value(s("lat")).toString();
    endPointLng = end.value(s("lng")).toString();
    buildViews();
}

void ZhanZhanResultDetailViewController::viewWillAppear(bool animated) {
    BaseUIViewController::viewWillAppear(animated);
    // The map screen reads the journey's points from the application object.
    if (AppDelegate* app = AppDelegate::app()) {
        // Written again on each appearance, so the points this screen loaded are the ones in place
        // while it is shown.
        app->startPoint = QVariantMap{{s("name"), startPointName}, {s("lat"), startPointLat}, {s("lng"), startPointLng}};
        app->endPoint = QVariantMap{{s("name"), endPointName}, {s("lat"), endPointLat}, {s("lng"), endPointLng}};
    }
}

void ZhanZhanResultDetailViewController::viewDidAppear(bool animated) {
    BaseUIViewController::viewDidAppear(animated);
    // Rows are built before the timer starts, because initTimerAndFire needs ti to be set.
    refreshListData();
    initTimerAndFire();
}

void ZhanZhanResultDetailViewController::viewWillDisappear(bool animated) {
    BaseUIViewController::viewWillDisappear(animated);
    // Leaving the screen stops all refresh; viewDidAppear starts it again.
    stopTimer();
    cancelRequest();
}

void ZhanZhanResultDetailViewController::stopTimer() {
    if (timer) timer->invalidate();
    // Clearing the pointer lets initTimerAndFire start a fresh timer. With no timer, stopTimer
    // does nothing.
    timer = nullptr;
}

void ZhanZhanResultDetailViewController::cancelRequest() {
    if (m_request) m_request->cancel();
    // Clearing m_request lets readRTimeBus send again. A later callback from the old processor
    // then fails the processor != m_request check.
    m_request = nullptr;
}

// ---------------------------------------------------------------- rows

QVariantMap& ZhanZhanResultDetailViewController::getSetMapNullData(QVariantMap& row) {
    // Gives every row the line-only keys as empty strings, with remarks hidden. lineRow calls this
    // before its own inserts; a call after them would blank those values.
    for (const char* key : {"FirstBus", "BeginEndTime", "ChengZuo", "Route", "UpperOrDown", "StationOrder", "Comments",
                            "Distance", "EndStation", "RouteNumber"})
        row.insert(s(key), QString());
    row.insert(s("DisplayComments"), QStringLiteral("0"));
    return row;
}

QVariantList ZhanZhanResultDetailViewController::getStartCommentsData() const {
    // Without plan and walk data there are no start rows.
    if (!ti || !walkStationParam) return {};
    const WalkStationParamObj& w = *walkStationParam;
    QVariantMap start{{s("ListItemType"), s(kStartPoint)},
                      {s("iv_comments"), QStringLiteral("direction_bus_list_start")},
                      {s("tv_comments"), QStringLiteral("%1(靠近%2)").arg(startPointName, w.startStationName)},
                      {s("Lat"), startPointLat},
                      {s("Lng"), startPointLng},
                      {s("UpDownArrow"), QString()}};
    const qint64 metres = JourneyRows::metresOf(w.startWalk);
    // The walk row appears only when startWalk is more than 0 metres.
    if (metres <= 0) return {getSetMapNullData(start)};   // boarding where the journey starts
    // The walk row's map point is the boarding stop's adjusted position. A non-numeric position
    // leaves Lat/Lng empty, so tapping the row opens an unfocused map.
    const auto stop = mapPosition(w.startStationLat, w.startStationLng);
    QVariantMap walk{{s("ListItemType"), s(kStartPoint)},
                     {s("iv_comments"), QStringLiteral("direction_bus_list_foot")},
                     {s("tv_comments"), QStringLiteral("步行%1米到：%2").arg(metres).arg(w.startStationName)},
                     {s("Lat"), stop ? coordText(stop->first) : QString()},
                     {s("Lng"), stop ? coordText(stop->second) : QString()},
                     {s("UpDownArrow"), QString()}};
    return {getSetMapNullData(start), getSetMapNullData(walk)};
}

QString ZhanZhanResultDetailViewController::nearestBusText(const QString& route, const QString& direction,
                                                           const QString& station) const {
    // Without live data FirstBus is empty, and the cell hides it.
    if (!routeRTimeInfoVector) return {};
    for (const RouteRTimeInfoObj& info : routeRTimeInfoVector->items) {
        // Entries are matched by the key of line, direction and boarding stop. The first match
        // decides, because every path after a match returns.
        if (JourneyRows::rtimeKey(info) != JourneyRows::rtimeKey(route, direction, station)) continue;
        bool ok = false;
        const int wait = info.stationIndex.toInt(&ok);
        // stationIndex must parse as a non-negative integer, or no nearest bus is shown.
        if (!ok || wait < 0) return {};
        const RTimeBusObj* best = nullptr;
        int bestStops = 0;
        for (const RTimeBusObj& bus : info.rTimeBusVector.items) {
            const auto stops = BusArrival::stopsBefore(bus, wait);
            // stopsBefore gives a bus's stop count before the boarding stop, or nothing. The
            // fewest stops wins, and on a tie the earlier bus stays because the comparison is
            // strict.
            if (stops && (!best || *stops < bestStops)) {
                best = &bus;
                bestStops = *stops;
            }
        }
        if (!best) return {};
        // The bus-to-stop distance is divided by 1000 for the kilometre figure.
        const double km = AppDelegate::calcDistanceWith2PointP1Lat(best->bus_lat, best->bus_lng, info.station_lat.toDouble(),
                                                                   info.station_lng.toDouble()) / 1000.0;
        // A bus whose statusType is kComing reads "开往"; any other status reads "到达".
        const QString where = QStringLiteral("%1 %2").arg(best->statusType == QLatin1String(BusArrival::kComing)
                                                               ? QStringLiteral("开往")
                                                               : QStringLiteral("到达"),
                                                           best->stationName);
        // For example, bus "B12" heading to X, 2 stops away and 1.234 km off gives "最近车辆：B12[开往 X
        // 2站] 1.23千米".
        return QString::asprintf("最近车辆：%s[%s %s] %.2f千米", qPrintable(best->busNumber), qPrintable(where),
                                 qPrintable(QStringLiteral("%1站").arg(bestStops)), km);
    }
    return {};
}

QVariantMap ZhanZhanResultDetailViewController::lineRow(const QString& route, const QString& direction,
                                                        const QString& board, int fromOrder, int toOrder,
                                                        const QString& leave, qint64 walkAfter, const QString& begin,
                                                        const QString& end, const QString& metres, const QString& minutes,
                                                        const QString& comments, const QString& chengZuo,
                                                        const QString& terminus) const {
    QVariantMap row{{s("ListItemType"), s(kBusRoute)},
                    {s("iv_comments"), QStringLiteral("direction_bus_list_bus")},
                    {s("tv_comments"), route},
                    {s("Lat"), QString()},
                    {s("Lng"), QString()},
                    {s("UpDownArrow"), direction == QLatin1String("1") ? QStringLiteral("下箭头") : QStringLiteral("上箭头")}};
    // Empty defaults go in first so the inserts below win.
    getSetMapNullData(row);
    // 0 or less adds nothing; 300 adds "、下车后步行：300米"; 1500 adds "、下车后步行：1.50千米".
    const QString after = walkAfter <= 0 ? QString()
                          : walkAfter < 1000 ? QStringLiteral("、下车后步行：%1米").arg(walkAfter)
                                             : QString::asprintf("、下车后步行：%.2f千米", walkAfter / 1000.0);
    row.insert(s("ChengZuo"), chengZuo);
    row.insert(s("Route"), route);
    row.insert(s("RouteNumber"), route);
    row.insert(s("UpperOrDown"), direction);
    row.insert(s("StationOrder"), QString::number(fromOrder));
    // didSelectRowAtIndexPath uses StartStationName and RouteNumber to open the line at its
    // boarding stop.
    row.insert(s("StartStationName"), board);
    row.insert(s("FirstBus"), nearestBusText(route, direction, board));
    // An empty first-bus time gives a bare "首末班："; the last-bus time is not checked.
    row.insert(s("BeginEndTime"), begin.isEmpty() ? QStringLiteral("首末班：") : QStringLiteral("首末班：%1-%2").arg(begin, end));
    row.insert(s("Towards"), terminus.isEmpty() ? QString() : QStringLiteral("开往 %1").arg(terminus));
    // For example, boarding order 3 and leaving order 10 give 7 stops; a negative difference
    // becomes 0.
    const int stops = std::max(0, toOrder - fromOrder);
    const QString time = minutesText(minutes.toLongLong());
    // Blank metres give "途经：7个站点(25分钟)". "2400" gives "途经：7个站点(2.40千米、25分钟)".
    row.insert(s("Distance"), metres.trimmed().isEmpty()
                                  ? QStringLiteral("途经：%1个站点(%2)").arg(stops).arg(time)
                                  : QStringLiteral("途经：%1个站点(%2、%3)")
                                        .arg(stops)
                                        .arg(metresText(JourneyRows::metresOf(metres)), time));
    row.insert(s("EndStation"), QStringLiteral("下车站：%1%2").arg(leave, after));
    row.insert(s("Comments"), comments);
    // Remarks are shown only when they hold non-blank text.
    row.insert(s("DisplayComments"), comments.trimmed().isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
    return row;
}

QVariantList ZhanZhanResultDetailViewController::getStartDetailData() const {
    if (!ti || !walkStationParam) return {};
    const Transfer& t = *ti;
    const bool change = t.transferType == 1;
    // When the plan has a change, the rider changes instead of walking, so the first line's row
    // gets no walk. endWalk goes on the second line's row instead.
    const qint64 walkAfter = change ? 0 : JourneyRows::metresOf(walkStationParam->endWalk);
    return {lineRow(TransferNames::getStartRouteNumber(t), t.startUpperOrDown, t.startStationName, t.startStationOrder,
                    change ? t.changeStationOrderInStartRouteNumber : t.endStationOrder,
                    change ? TransferNames::getStartChangeStationName(t) : t.endStationName, walkAfter, t.startBeginTime,
                    t.startEndTime, t.startBusDistance, t.startPlanTime, t.startComments, QStringLiteral("乘坐："),
                    terminusOf(t.toStationNameInStartRoute, TransferNames::getStartRouteNumber(t), t.startUpperOrDown))};
}

QVariantList ZhanZhanResultDetailViewController::getHcCommentsData() const {
    if (!ti) return {};
    const Transfer& t = *ti;
    const QString name = TransferNames::getEndChangeStationName(t);
    // A missing or non-numeric change-stop position gives empty Lat/Lng, and the map then opens
    // unfocused.
    const auto at = mapPosition(t.endChangeStationLat.value_or(QString()), t.endChangeStationLng.value_or(QString()));
    QVariantMap row{{s("ListItemType"), s(kHcStation)},
                    {s("iv_comments"), QStringLiteral("direction_bus_list_turnpoint")},
                    {s("tv_comments"), QStringLiteral("换乘站：%1").arg(name)},
                    {s("Lat"), at ? coordText(at->first) : QString()},
                    {s("Lng"), at ? coordText(at->second) : QString()},
                    {s("UpDownArrow"), QString()}};
    return {getSetMapNullData(row)};
}

QVariantList ZhanZhanResultDetailViewController::getHcDetailData() const {
    // The second line's row exists only for plans with a change (transferType 1).
    if (!ti || !walkStationParam || ti->transferType != 1) return {};
    const Transfer& t = *ti;
    return {lineRow(TransferNames::getEndRouteNumber(t), t.endUpperOrDown, TransferNames::getEndChangeStationName(t),
                    t.changeStationOrderInEndRouteNumber, t.endStationOrder, t.endStationName,
                    JourneyRows::metresOf(walkStationParam->endWalk), t.endBeginTime, t.endEndTime, t.endBusDistance,
                    t.endPlanTime, t.endComments, QStringLiteral("换乘："),
                    terminusOf(t.toStationNameInEndRoute, TransferNames::getEndRouteNumber(t), t.endUpperOrDown))};
}

QVariantList ZhanZhanResultDetailViewController::getEndCommentsData() const {
    // The end row keeps the end point's stored position text; it is not passed through mapPosition
    // like the walk and change rows.
    QVariantMap row{{s("iv_comments"), QStringLiteral("direction_bus_list_end")},
                    {s("tv_comments"), endPointName},
                    {s("Lat"), endPointLat},
                    {s("Lng"), endPointLng},
                    {s("UpDownArrow"), QString()},
                    {s("ListItemType"), s(kEndPoint)}};
    return {getSetMapNullData(row)};
}

void ZhanZhanResultDetailViewController::refreshListData() {
    // Clearing first means a plan row without both values leaves no rows and ti unset.
    // initTimerAndFire and readRTimeBus then do nothing.
    allDataList.clear();
    ti.reset();
    walkStationParam.reset();
    // The index is clamped into the list, e.g. 5 with 3 plans becomes 2. An empty list leaves it
    // untouched, and value() then returns an empty map.
    if (!dataList.isEmpty()) detail_Transfer_Index = std::clamp<qint64>(detail_Transfer_Index, 0, dataList.size() - 1);
    const QVariantMap row = dataList.value(detail_Transfer_Index).toMap();
    const QVariant transfer = row.value(s("TransferVector")), walk = row.value(s("WalkDistanceVector"));
    // Rows are built only when both the Transfer and the walk data convert.
    if (transfer.canConvert<Transfer>() && walk.canConvert<WalkStationParamObj>()) {
        ti = transfer.value<Transfer>();
        walkStationParam = walk.value<WalkStationParamObj>();
        allDataList << getStartCommentsData() << getStartDetailData();
        if (ti->transferType == 1) allDataList << getHcCommentsData() << getHcDetailData();
        allDataList << getEndCommentsData();
    }
    if (fanganLabel)
        fanganLabel->setText(QStringLiteral("方案：%1/%2").arg(dataList.isEmpty() ? 0 : detail_Transfer_Index + 1).arg(dataList.size()));
    if (huanchengLabel) {
        // zd_route is preferred over hc_start_route. A non-empty hc_end_route is joined with an
        // arrow, e.g. "1路→2路".
        const QString first = row.value(s("zd_route")).toString().isEmpty() ? row.value(s("hc_start_route")).toString()
                                                                              : row.value(s("zd_route")).toString();
        const QString second = row.value(s("hc_end_route")).toString();
        huanchengLabel->setText(second.isEmpty() ? first : QStringLiteral("%1→%2").arg(first, second));
    }
    // Shows the plan's totals joined by "|". With no plan row the label keeps its previous text.
    if (commentsLabel && !row.isEmpty())
        commentsLabel->setText(QStringLiteral("%1站|%2|%3|%4")
                                   .arg(row.value(s("max_stations_tips")).toString(), row.value(s("max_bus_time")).toString(),
                                        row.value(s("max_station_distance")).toString(),
                                        row.value(s("max_walk_distance")).toString()));
    // The ‹ button is enabled only when a previous plan exists, and › only when a next one does.
    if (previousButton) previousButton->setEnabled(detail_Transfer_Index > 0);
    if (nextButton) nextButton->setEnabled(detail_Transfer_Index + 1 < dataList.size());
    // The brief-detail button is shown only for plans with a change, the only ones
    // showTransferDetail opens.
    if (transferDetailButton) transferDetailButton->setVisible(ti && ti->transferType == 1);
    layoutViews();   // the header's texts may take more or fewer lines
    if (detailTableView) detailTableView->reloadData();
}

// ---------------------------------------------------------------- live arrivals

void ZhanZhanResultDetailViewController::initTimerAndFire() {
    // Stopping first means repeated calls, from appearing or a swipe, leave only one timer.
    stopTimer();
    if (!ti) return;
    // Each timer tick reads arrivals, and the direct call below fetches at once instead of waiting
    // for the first tick.
    startRefreshTimer(timer, [this] { readRTimeBus(); });
    readRTimeBus();
}

void ZhanZhanResultDetailViewController::readRTimeBus() {
    // Only one request at a time: a tick while one is pending is skipped.
    if (m_request || !ti) return;
    // The directions asked about come from the current plan's row only.
    const BusLineDirectionVector vector =
        JourneyRows::createBusLineDirectionVector({dataList.value(detail_Transfer_Index)});
    // A plan with no line directions sends no request.
    if (vector.busLineDirections.isEmpty()) return;
    auto* processor = new HttpProcessor(vector.serialize(), CommandType::kLineRealtime, this);
    processor->expectReply<RouteRTimeInfoVector>();
    // The generation at send time goes with the request, to be compared when the reply comes.
    processor->setRequestParam(m_generation);
    m_request = processor;
    processor->beginRequest();
}

void ZhanZhanResultDetailViewController::HttpRequestSucess(const HttpReply&, const QByteArray&, int32_t,
                                                           HttpProcessor* processor) {
    // Callbacks from a processor that is no longer current are ignored.
    if (processor != m_request) return;
    m_request = nullptr;
    if (processor->requestParam().toULongLong() != m_generation) return;   // the plan left by a swipe
    const auto* reply = processor->reply<RouteRTimeInfoVector>();
    // A reply of the wrong type keeps the previous arrivals and rows.
    if (!reply) return;
    routeRTimeInfoVector = *reply;
    // Rows are rebuilt so each line row's nearest-bus text comes from the new arrivals.
    refreshListData();
}

void ZhanZhanResultDetailViewController::HttpRequestFaild(const HttpReply& reply, HttpProcessor* processor) {
    if (processor != m_request) return;
    m_request = nullptr;
    if (processor->requestParam().toULongLong() != m_generation) return;
    // A failure is logged and the old arrivals are dropped. The rows are rebuilt without
    // nearest-bus texts.
    Log::line(QStringLiteral("plan detail live arrivals: %1").arg(QString::fromLatin1(toString(reply.failure))));
    routeRTimeInfoVector.reset();
    refreshListData();
}

// ---------------------------------------------------------------- actions

void ZhanZhanResultDetailViewController::handleSwipeFrom(Swipe direction) {
    // A left swipe (or ›) moves to the next plan; a right swipe (or ‹) moves to the previous one.
    const qint64 next = detail_Transfer_Index + (direction == Swipe::Left ? 1 : -1);
    if (next < 0 || next >= dataList.size()) return;   // the list ends here
    detail_Transfer_Index = next;
    // The generation moves on before the cancel, so any reply still arriving for the old plan is
    // dropped. The old plan's arrivals are cleared so they are not shown on the new one.
    ++m_generation;
    cancelRequest();
    routeRTimeInfoVector.reset();
    refreshListData();
    if (detailTableView && !allDataList.isEmpty())
        detailTableView->scrollToRowAtIndexPath(IndexPath{0, 0}, UITableView::ScrollPosition::Top, false);
    // The timer restarts only while the screen is shown; otherwise viewDidAppear starts it.
    if (isAppeared()) initTimerAndFire();
}

void ZhanZhanResultDetailViewController::openMap(const std::optional<std::pair<double, double>>& focus) {
    // The map gets map type 0, the current plan index and the whole plan list.
    QVariantMap in{{MapIntent::kMapType, 0}, {MapIntent::kDetailTransferIndex, detail_Transfer_Index}, {MapIntent::kDataList, dataList}};
    // A focus point is passed only when one is given.
    if (focus) {
        in.insert(MapIntent::kFocusPointLat, focus->first);
        in.insert(MapIntent::kFocusPointLng, focus->second);
    }
    ScreenFactory::open(ScreenName::kRealtimeMap, navigationController(),
                        {.intent = in, .hidesBottomBar = false, .prepare = [](UIViewController* map) {
                             map->setTitle(kMapTitle);
                             return true;
                         }});
}

void ZhanZhanResultDetailViewController::showInMapAction() {
    std::optional<std::pair<double, double>> focus;
    const QVariantMap first = allDataList.value(0).toMap();
    const QString type = first.value(s("ListItemType")).toString();
    bool okLat = false, okLng = false;
    const double lat = first.value(s("Lat")).toString().toDouble(&okLat);
    const double lng = first.value(s("Lng")).toString().toDouble(&okLng);
    // The map is focused on the first row only when that row is a point row (start, end or change)
    // with a numeric position. Otherwise it opens unfocused.
    if ((type == s(kStartPoint) || type == s(kEndPoint) || type == s(kHcStation)) && okLat && okLng) focus = std::pair{lat, lng};
    openMap(focus);
}

void ZhanZhanResultDetailViewController::showTransferDetail() {
    UINavigationController* nav = navigationController();
    // The brief detail opens only for plans with a change.
    if (!nav || !ti || ti->transferType != 1) return;
    ScreenFactory::open(ScreenName::kTransferDetail, nav,
                        {.intent = {{TransferIntent::kCurrentTransfer, QVariant::fromValue(*ti)}}});
}

// ---------------------------------------------------------------- table

int ZhanZhanResultDetailViewController::numberOfRowsInSection(UITableView*, int) {
    return static_cast<int>(allDataList.size());
}

double ZhanZhanResultDetailViewController::heightForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    // One hidden measuring cell, a child of the screen, is made on first need and reused for every
    // row height.
    if (!m_measure) {
        m_measure = new ZhanZhanResultDetailItemViewCell(this);
        m_measure->hide();
    }
    // Rows are measured at the table's viewport width, so their wrapping matches the drawn cells.
    return m_measure->heightFor(allDataList.value(indexPath.row).toMap(), tableView->viewport()->width());
}

UITableViewCell* ZhanZhanResultDetailViewController::cellForRowAtIndexPath(UITableView* tableView,
                                                                           const IndexPath& indexPath) {
    auto* cell = qobject_cast<ZhanZhanResultDetailItemViewCell*>(tableView->dequeueReusableCellWithIdentifier(
        QString::fromLatin1(ZhanZhanResultDetailItemViewCell::kReuseIdentifier)));
    if (!cell) cell = new ZhanZhanResultDetailItemViewCell();
    // setRow sets every field, so a reused cell keeps nothing from its previous row.
    cell->setRow(allDataList.value(indexPath.row).toMap());
    return cell;
}

void ZhanZhanResultDetailViewController::didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    const QVariantMap row = allDataList.value(indexPath.row).toMap();
    UINavigationController* nav = navigationController();
    if (row.isEmpty() || !nav) return;
    // Line rows open the line screen at the row's boarding stop and direction.
    if (row.value(s("ListItemType")).toString() == s(kBusRoute)) {
        QueryOpeners::openLine(nav, row.value(s("RouteNumber")).toString(), row.value(s("UpperOrDown")).toString(),
                               row.value(s("StartStationName")).toString());
        return;
    }
    bool okLat = false, okLng = false;
    const double lat = row.value(s("Lat")).toString().toDouble(&okLat);
    const double lng = row.value(s("Lng")).toString().toDouble(&okLng);
    // Other rows open the map, focused on the row's position when both parts parse.
    openMap(okLat && okLng ? std::optional(std::pair{lat, lng}) : std::nullopt);
}

// ---------------------------------------------------------------- views

void ZhanZhanResultDetailViewController::buildViews() {
    // A white background for the whole screen.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    topView = new QWidget(this);
    topView->setObjectName(QStringLiteral("topView"));
    topView->setStyleSheet(QStringLiteral("#topView { border-bottom: 1px solid %1; }").arg(ui::palette::css(ui::palette::separator)));
    selectorView = new QWidget(topView);
    selectorView->setObjectName(QStringLiteral("selectorView"));
    fanganLabel = ui::makeLabel(selectorView, "fanganLabel", 15, ui::palette::primaryText);
    huanchengLabel = ui::makeLabel(selectorView, "huanchengLabel", 15, ui::palette::accent);
    commentsLabel = ui::makeLabel(selectorView, "commentsLabel", 11, ui::palette::tertiaryText);
    startPointNameLabel = ui::makeLabel(topView, "startPointNameLabel", 12, ui::palette::secondaryText);
    endPointNameLabel = ui::makeLabel(topView, "endPointNameLabel", 12, ui::palette::secondaryText);
    startPointNameLabel->setText(QStringLiteral("起 %1").arg(startPointName));
    endPointNameLabel->setText(QStringLiteral("终 %1").arg(endPointName));
    previousButton = new UIButton(QStringLiteral("‹"), selectorView);
    previousButton->setObjectName(QStringLiteral("previousPlanButton"));
    nextButton = new UIButton(QStringLiteral("›"), selectorView);
    nextButton->setObjectName(QStringLiteral("nextPlanButton"));
    transferDetailButton = new UIButton(QStringLiteral("简要"), topView);
    transferDetailButton->setObjectName(QStringLiteral("transferDetailButton"));
    auto* mapButton = new UIButton(QStringLiteral("地图"), topView);
    mapButton->setObjectName(QStringLiteral("showInMapButton"));
    previousButton->setFixedWidth(32);
    nextButton->setFixedWidth(32);
    // Buttons and swipes call the same handler: ‹ acts as a right swipe, › as a left swipe.
    connect(previousButton, &QPushButton::clicked, this, [this] { handleSwipeFrom(Swipe::Right); });
    connect(nextButton, &QPushButton::clicked, this, [this] { handleSwipeFrom(Swipe::Left); });
    new UISwipeGestureRecognizer(selectorView, UISwipeGestureRecognizer::Direction::Right,
                                 [this](QPoint) { handleSwipeFrom(Swipe::Right); });
    new UISwipeGestureRecognizer(selectorView, UISwipeGestureRecognizer::Direction::Left,
                                 [this](QPoint) { handleSwipeFrom(Swipe::Left); });
    connect(transferDetailButton, &QPushButton::clicked, this, [this] { showTransferDetail(); });
    connect(mapButton, &QPushButton::clicked, this, [this] { showInMapAction(); });
    // These labels hold data texts, so they wrap and are shown as plain text.
    for (QLabel* l : {huanchengLabel.data(), commentsLabel.data(), startPointNameLabel.data(), endPointNameLabel.data()}) {
        l->setWordWrap(true);
        l->setTextFormat(Qt::PlainText);
    }
    auto* grid = new QGridLayout(selectorView);
    grid->setContentsMargins(8, 4, 8, 2);
    // The selector grid: arrows at both ends spanning two rows, plan number and lines on the first
    // row, totals across the second.
    grid->addWidget(previousButton, 0, 0, 2, 1);
    grid->addWidget(fanganLabel, 0, 1);
    grid->addWidget(huanchengLabel, 0, 2, 1, 3);
    grid->addWidget(commentsLabel, 1, 1, 1, 4);
    grid->addWidget(nextButton, 0, 5, 2, 1);
    grid->setColumnStretch(2, 1);
    // The two points each on a line of their own, the buttons beside them.
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(6);
    buttons->addWidget(transferDetailButton);
    buttons->addWidget(mapButton);
    auto* points = new QGridLayout(topView);
    points->setContentsMargins(0, 0, 8, 4);
    startPointNameLabel->setContentsMargins(14, 0, 0, 0);
    endPointNameLabel->setContentsMargins(14, 0, 0, 0);
    points->setVerticalSpacing(2);
    points->addWidget(selectorView, 0, 0, 1, 2);
    points->addWidget(startPointNameLabel, 1, 0);
    points->addWidget(endPointNameLabel, 2, 0);
    // The brief and map buttons sit beside the two point labels, spanning both of their rows.
    points->addLayout(buttons, 1, 1, 2, 1, Qt::AlignVCenter);
    points->setColumnStretch(0, 1);
    detailTableView = new UITableView(this);
    detailTableView->setObjectName(QStringLiteral("detailTableView"));
    detailTableView->setSeparatorStyle(UITableView::SeparatorStyle::None);
    detailTableView->setDataSource(this);
    detailTableView->setDelegate(this);
    // Laid out once now; resizeEvent and refreshListData lay out again.
    layoutViews();
}

void ZhanZhanResultDetailViewController::resizeEvent(QResizeEvent* event) {
    BaseUIViewController::resizeEvent(event);
    layoutViews();
}

void ZhanZhanResultDetailViewController::layoutViews() {
    // Before buildViews there is nothing to lay out.
    if (!topView || !detailTableView) return;
    // The header grows with texts that wrap.
    const int header = std::max(kHeaderHeight, topView->layout()->heightForWidth(width()));
    topView->setGeometry(0, 0, width(), header);
    // If the table's width changes (for example on a resize), rows are reloaded so their heights
    // are measured again at the new width.
    const int tableWidth = detailTableView->viewport()->width();
    detailTableView->setGeometry(0, header, width(), std::max(0, height() - header));
    if (detailTableView->viewport()->width() != tableWidth) detailTableView->reloadData();   // rows wrap anew
}
