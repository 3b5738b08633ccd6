/*
 * Runs the following screen: two tables over the application object's followed line stops
 * (routeFav) and followed journeys (tranFav), switched by a segmented control. While shown, it
 * asks the live arrivals of every switched-on line stop once on appearing and then on the refresh
 * timer. rebuildDirections builds that request, moves the generation and cancels any request in
 * flight, so replies made for an older list are dropped. Deleting or moving an entry changes the
 * application's list, saves it through LocalFiles and rebuilds the request; selecting an entry
 * opens its plan list or its line screen.
 */
#include "realtime/FavViewController.h"

#include "platform/Log.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Palette.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UISwitch.h"
#include "platform/ui/UITabBarController.h"
#include "protocol/CommandTypes.h"
#include "protocol/HttpProcessor.h"
#include "protocol/RouteRTimeInfoVector.h"
#include "realtime/JourneyFavourites.h"
#include "realtime/LineFavViewCell.h"
#include "realtime/RealtimeViewController.h"
#include "realtime/RouteFavourites.h"
#include "realtime/TranFavViewCell.h"
#include "shell/AppDelegate.h"
#include "shell/JourneyRows.h"
#include "shell/LocalFiles.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"
#include "shell/SettingsChoices.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kSegmentHeight = 44;
constexpr int kAddHeight = 48;
constexpr qint64 kSearchLines = 1;   // the search screen's lines-only type
const QString kNoPosition = QStringLiteral("未能获取到您的位置，可能您不允许获取位置");

QString text(const QVariantMap& m, const char* key) { return m.value(QLatin1String(key)).toString(); }
}  // namespace

FavViewController::FavViewController(QWidget* parent) : BaseUIViewController(parent) {}

FavViewController::~FavViewController() {
    // Both run again here because the screen may be destroyed while still shown.
    stopTimer();
    cancelRequest();
}

QString FavViewController::keyOf(const QVariantMap& entry) {
    return JourneyRows::rtimeKey(text(entry, "routenumber"), text(entry, "upperordown"), text(entry, "stationname"));
}

// ---------------------------------------------------------------- lifecycle

void FavViewController::viewDidLoad() {
    BaseUIViewController::viewDidLoad();
    setTitle(QStringLiteral("关注"));
    buildViews();
    updateEditButton();
}

void FavViewController::viewWillAppear(bool animated) {
    BaseUIViewController::viewWillAppear(animated);
    // Rebuilt on each appearance because the followed lines may have changed on other screens.
    rebuildDirections();
    if (routeTableView) routeTableView->reloadData();
    if (transTableView) transTableView->reloadData();
    startRefresh();
}

void FavViewController::viewWillDisappear(bool animated) {
    BaseUIViewController::viewWillDisappear(animated);
    // Nothing is asked while the screen is hidden; startRefresh starts again on the next
    // appearance.
    stopTimer();
    cancelRequest();
}

void FavViewController::stopTimer() {
    if (timer) timer->invalidate();
    timer = nullptr;
}

void FavViewController::cancelRequest() {
    if (m_request) m_request->cancel();
    m_request = nullptr;
}

void FavViewController::startRefresh() {
    stopTimer();
    const AppDelegate* app = AppDelegate::app();
    // With no application object the rate is taken as 10; when no interval comes back there is no
    // timer, only the single read below.
    if (const auto interval = SettingsChoices::refreshInterval(app ? app->rate : 10)) {
        // The tick holds a guarded pointer, so a tick after the screen is gone does nothing.
        const QPointer<FavViewController> self(this);
        timer = Timer::scheduledTimer(this, *interval, true, [self] {
            if (self) self->readRTimeBus();
        });
    }
    readRTimeBus();   // at once, then on the timer
}

// ---------------------------------------------------------------- live arrivals

void FavViewController::rebuildDirections() {
    const AppDelegate* app = AppDelegate::app();
    BusLineDirectionVector vector;
    QSet<QString> asked;
    for (const QVariant& v : app ? app->routeFav : QVariantList{}) {
        const QVariantMap entry = v.toMap();
        const QString key = keyOf(entry);
        // A key never switched counts as on; several entries with one key are asked for once.
        if (!openLineFavs.value(key, true) || asked.contains(key)) continue;
        asked.insert(key);
        BusLineDirectionObj d;
        d.routeNumber = text(entry, "routenumber");
        d.upperOrDown = text(entry, "upperordown");
        d.stationName = text(entry, "stationname");
        d.readAllStation = false;
        vector.busLineDirections.append(d);
    }
    busLineDirectionVector = vector;
    // Cancelling here lets the next readRTimeBus start at once instead of waiting for the old
    // reply.
    ++m_generation;   // a reply for the lines as they were is not applied
    cancelRequest();
}

void FavViewController::readRTimeBus() {
    // One request at a time: a tick while one is in flight is skipped, and an empty list asks
    // nothing.
    if (m_request || busLineDirectionVector.busLineDirections.isEmpty()) return;
    auto* processor = new HttpProcessor(busLineDirectionVector.serialize(), CommandType::kLineRealtime, this);
    processor->expectReply<RouteRTimeInfoVector>();
    // The generation travels with the request and is compared when the reply comes.
    processor->setRequestParam(m_generation);
    m_request = processor;
    processor->beginRequest();
}

void FavViewController::HttpRequestSucess(const HttpReply&, const QByteArray&, int32_t, HttpProcessor* processor) {
    // Replies of cancelled or other processors are ignored; m_request is cleared before the
    // generation check so the next tick can ask again even when this reply is dropped.
    if (processor != m_request) return;
    m_request = nullptr;
    if (processor->requestParam().toULongLong() != m_generation) return;
    // A reply that did not decode applies nothing and leaves the rows as they were.
    if (const auto* reply = processor->reply<RouteRTimeInfoVector>()) applyRealtime(*reply);
}

void FavViewController::applyRealtime(const RouteRTimeInfoVector& reply) {
    // Entries are overwritten by key; keys no longer asked for stay until their line is switched
    // off or deleted.
    for (const RouteRTimeInfoObj& info : reply.items)
        rtimeDictionary.insert(JourneyRows::rtimeKey(info), parseNearAndNextBusByStation(info));
    if (routeTableView) routeTableView->reloadData();
}

// ---------------------------------------------------------------- actions

void FavViewController::switchAction(int row) {
    const AppDelegate* app = AppDelegate::app();
    // row indexes routeFav; a row outside it is ignored.
    if (!app || row < 0 || row >= app->routeFav.size()) return;
    const QString key = keyOf(app->routeFav[row].toMap());
    // Flips the stored state, so the first press on a never-switched line turns it off.
    const bool on = !openLineFavs.value(key, true);
    openLineFavs.insert(key, on);
    // Dropped so the line, when switched on again, shows no old arrival.
    if (!on) rtimeDictionary.remove(key);
    rebuildDirections();
    if (routeTableView) routeTableView->reloadData();
    readRTimeBus();   // at once
}

void FavViewController::segmentChanged(int index) {
    // Any index other than Journeys falls back to Lines.
    m_segment = index == Journeys ? Journeys : Lines;
    if (routeTableView) routeTableView->setVisible(m_segment == Lines);
    if (transTableView) transTableView->setVisible(m_segment == Journeys);
    if (addFavButton) {
        addFavButton->setTag(m_segment + 1);
        addFavButton->setEnabled(true);
    }
    // Set only when it differs, so a change that came from the control itself is not set back on
    // it.
    if (segmentView && segmentView->selectedSegmentIndex() != m_segment) segmentView->setSelectedSegmentIndex(m_segment);
}

// Rebuilt on each toggle so its title follows m_editing: the edit title when not editing, the done
// title while editing.
void FavViewController::updateEditButton() {
    const QPointer<FavViewController> self(this);
    UIBarButtonItem item = UIBarButtonItem::textButton(m_editing ? QStringLiteral("完成") : QStringLiteral("编辑"), QSize(48, 30),
                                                       QStringLiteral("editButton"), [self] {
        if (self) self->addCollectOrNot();
    });
    navigationItem()->setRightBarButtonItem(item);
}

void FavViewController::addCollectOrNot() {
    // Both tables change together and are reloaded so every cell gets the editing state through
    // setRow.
    m_editing = !m_editing;
    for (UITableView* t : {routeTableView.data(), transTableView.data()})
        if (t) {
            t->setEditing(m_editing, true);
            t->reloadData();
        }
    updateEditButton();
}

void FavViewController::addFavAction() {
    AppDelegate* app = AppDelegate::app();
    if (!app) return;
    if (m_segment == Journeys) {   // journeys are followed from their plans
        // Journeys cannot be added here; the button takes the user to the query tab instead.
        if (UITabBarController* tabs = tabBarController()) tabs->setSelectedIndex(kQueryTab);
        return;
    }
    ScreenFactory::open(ScreenName::kCommonQuery, navigationController(),
                        {.intent = {{SearchIntent::kSearchType, kSearchLines}, {SearchIntent::kGoToType, 0}},
                         .prepare = [app](UIViewController*) {
                             // Marks the application object before the lines-only search screen
                             // opens.
                             app->isAddFav = true;
                             return true;
                         }});
}

void FavViewController::moveUpAction(UITableView* tableView, int row) {
    // Row 0 cannot move up; other rows go through moveRowAtIndexPath, so the change is saved like
    // a dragged move.
    if (row > 0) moveRowAtIndexPath(tableView, IndexPath{0, row}, IndexPath{0, row - 1});
}

// ---------------------------------------------------------------- tables

int FavViewController::numberOfRowsInSection(UITableView* tableView, int) {
    const AppDelegate* app = AppDelegate::app();
    if (!app) return 0;
    // Each table has one section; section is ignored and a missing application object gives empty
    // tables.
    return static_cast<int>(tableView == transTableView ? app->tranFav.size() : app->routeFav.size());
}

double FavViewController::heightForRowAtIndexPath(UITableView* tableView, const IndexPath&) {
    return tableView == transTableView ? TranFavViewCell::kHeight : LineFavViewCell::kHeight;
}

UITableViewCell* FavViewController::cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    const AppDelegate* app = AppDelegate::app();
    const QPointer<FavViewController> self(this);
    const QPointer<UITableView> table(tableView);
    if (tableView == transTableView) {
        // Cells are reused, so buttons are connected only when a cell is made; each click reads
        // the button's tag at that moment and acts on the row the cell shows now.
        auto* cell = qobject_cast<TranFavViewCell*>(
            tableView->dequeueReusableCellWithIdentifier(QString::fromLatin1(TranFavViewCell::kReuseIdentifier)));
        if (!cell) {
            cell = new TranFavViewCell();
            UIButton* up = cell->moveUpButton;
            connect(up, &QPushButton::clicked, up, [self, table, up] {
                if (self && table) self->moveUpAction(table, up->tag());
            });
        }
        // An index past the list gives an empty map and so empty labels.
        const QVariantMap entry = app ? app->tranFav.value(indexPath.row).toMap() : QVariantMap{};
        cell->setRow(indexPath.row, m_editing);
        cell->fromTextLabel->setText(text(entry.value(QStringLiteral("from")).toMap(), "name"));
        cell->toTextLabel->setText(text(entry.value(QStringLiteral("to")).toMap(), "name"));
        return cell;
    }
    auto* cell = qobject_cast<LineFavViewCell*>(
        tableView->dequeueReusableCellWithIdentifier(QString::fromLatin1(LineFavViewCell::kReuseIdentifier)));
    if (!cell) {
        cell = new LineFavViewCell();
        UISwitch* sw = cell->switchButton;
        UIButton* up = cell->moveUpButton;
        connect(sw, &UISwitch::clicked, sw, [self, sw] {
            if (self) self->switchAction(sw->tag());
        });
        connect(up, &QPushButton::clicked, up, [self, table, up] {
            if (self && table) self->moveUpAction(table, up->tag());
        });
    }
    const QVariantMap entry = app ? app->routeFav.value(indexPath.row).toMap() : QVariantMap{};
    const QString key = keyOf(entry);
    // A switched-off line shows the no-information text and no next arrival, even when an arrival
    // is still kept.
    const bool on = openLineFavs.value(key, true);
    cell->setRow(indexPath.row, on, m_editing);
    cell->stationLabel->setText(text(entry, "stationname"));
    cell->lineFavInfoLabel->setText(
        QStringLiteral("%1 | %2→%3").arg(text(entry, "routenumber"), text(entry, "from_text"), text(entry, "to_text")));
    const auto found = rtimeDictionary.constFind(key);
    // A switched-on line with no arrival yet passes nullopt to nearText and shows no next text.
    const std::optional<RTimeLineObj> live = on && found != rtimeDictionary.constEnd() ? std::optional(*found) : std::nullopt;
    cell->nearLabel->setText(on ? JourneyRows::nearText(live) : QStringLiteral("暂无信息"));
    cell->nextLabel->setText(on && live ? JourneyRows::nextText(live) : QString());
    return cell;
}

QString FavViewController::titleForDeleteConfirmationButtonForRowAtIndexPath(UITableView*, const IndexPath&) {
    return QStringLiteral("删除");
}

void FavViewController::commitEditingStyle(UITableView* tableView, UITableViewCellEditingStyle style,
                                           const IndexPath& indexPath) {
    AppDelegate* app = AppDelegate::app();
    // Only deletions are handled, and only when RouteFavourites::canChange allows a change.
    if (!app || style != UITableViewCellEditingStyle::Delete || !RouteFavourites::canChange(*app)) return;
    const bool journeys = tableView == transTableView;
    QVariantList& list = journeys ? app->tranFav : app->routeFav;
    if (indexPath.row < 0 || indexPath.row >= list.size()) return;
    const QVariantMap removed = list.takeAt(indexPath.row).toMap();
    // The shortened list is saved to the file of the table it came from.
    LocalFiles::saveCityList(*app, journeys ? LocalFiles::kFavTran : LocalFiles::kFavRoute, list);
    if (!journeys) {
        // A deleted line's arrival is dropped and the request rebuilt without it; deleted journeys
        // need neither.
        rtimeDictionary.remove(keyOf(removed));
        rebuildDirections();
    }
    tableView->deleteRowsAtIndexPaths({indexPath});
    tableView->reloadData();
    Toast::show(this, QStringLiteral("取消关注成功"));
    // The remaining lines are asked for at once, because rebuildDirections cancelled any request
    // in flight.
    if (!journeys) readRTimeBus();
}

void FavViewController::moveRowAtIndexPath(UITableView* tableView, const IndexPath& from, const IndexPath& to) {
    AppDelegate* app = AppDelegate::app();
    if (!app || !RouteFavourites::canChange(*app)) return;
    const bool journeys = tableView == transTableView;
    QVariantList& list = journeys ? app->tranFav : app->routeFav;
    // A move that moveEntry refuses saves nothing and reloads nothing.
    if (!JourneyFavourites::moveEntry(list, from.row, to.row)) return;
    LocalFiles::saveCityList(*app, journeys ? LocalFiles::kFavTran : LocalFiles::kFavRoute, list);
    // Only the order changed, but rebuilding moves the generation and cancels the request, so the
    // lines are asked for again below.
    if (!journeys) rebuildDirections();
    tableView->reloadData();
    if (!journeys) readRTimeBus();
}

void FavViewController::didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    AppDelegate* app = AppDelegate::app();
    UINavigationController* nav = navigationController();
    // While editing, a tap only deselects the row.
    if (!app || !nav || m_editing) return;
    if (tableView == transTableView) {
        const QVariantMap entry = app->tranFav.value(indexPath.row).toMap();
        if (entry.isEmpty()) return;
        const QVariantMap from = entry.value(QStringLiteral("from")).toMap(), to = entry.value(QStringLiteral("to")).toMap();
        // A journey from or to the device's own position needs a current position; without one a
        // long toast says so and nothing opens.
        if ((JourneyRows::isMyPosition(from) || JourneyRows::isMyPosition(to)) && !isCurrentLngLat()) {
            Toast::show(this, kNoPosition, Toast::kLong);
            return;
        }
        // Opened with the journey's points and without saving to the history; prepare also hands
        // the points to the application object.
        ScreenFactory::open(ScreenName::kZhanZhanResult, nav,
                            {.intent = {{PlanIntent::kStartPoint, from}, {PlanIntent::kEndPoint, to}, {PlanIntent::kNeedSaveHistory, false}},
                             .prepare = [app, &from, &to](UIViewController*) {
                                 app->startPoint = from;
                                 app->endPoint = to;
                                 return true;
                             }});
        return;
    }
    const QVariantMap entry = app->routeFav.value(indexPath.row).toMap();
    if (entry.isEmpty()) return;
    // A line opens its live screen for the followed route, direction and stop.
    ScreenFactory::open(ScreenName::kRealtime, nav,
                        {.intent = RealtimeViewController::lineIntent(text(entry, "routenumber"), text(entry, "upperordown"),
                                                                      text(entry, "stationname"))});
}

// ---------------------------------------------------------------- views

void FavViewController::buildViews() {
    ui::palette::fillBackground(this, ui::palette::groupedBackground);
    scView = new QWidget(this);
    scView->setObjectName(QStringLiteral("scView"));
    segmentView = new UISegmentedControl({QStringLiteral("站牌"), QStringLiteral("换乘")}, scView);
    segmentView->setObjectName(QStringLiteral("segmentView"));
    segmentView->setTintColor(ui::palette::accent);
    // Starts on the line list, which is why transTableView is hidden below.
    segmentView->setSelectedSegmentIndex(Lines);
    auto* box = new QVBoxLayout(scView);
    box->setContentsMargins(40, 6, 40, 6);
    box->addWidget(segmentView);
    connect(segmentView, &UISegmentedControl::valueChanged, this, [this](int index) { segmentChanged(index); });
    for (QPointer<UITableView>* t : {&routeTableView, &transTableView}) {
        *t = new UITableView(this);
        (*t)->setDataSource(this);
        (*t)->setDelegate(this);
    }
    routeTableView->setObjectName(QStringLiteral("routeTableView"));
    transTableView->setObjectName(QStringLiteral("transTableView"));
    transTableView->hide();
    routeTableView->raise();
    addFavButton = new UIButton(QStringLiteral("＋ 添加关注"), this);
    addFavButton->setObjectName(QStringLiteral("addFavButton"));
    // Matches the initial segment, as segmentChanged sets the tag from the segment afterwards.
    addFavButton->setTag(1);
    addFavButton->setStyleSheet(QStringLiteral("QPushButton { background: white; %1 color: %2; font-size: %3px; }")
                                    .arg(ui::hairlineBorder(), ui::palette::css(ui::palette::accent))
                                    .arg(ui::fonts::formPixels));
    connect(addFavButton, &QPushButton::clicked, this, [this] { addFavAction(); });
    // A tab's screen may load while it is already on show.
    for (QWidget* w : std::initializer_list<QWidget*>{scView, routeTableView, addFavButton}) w->show();
    layoutViews();
}

void FavViewController::resizeEvent(QResizeEvent* event) {
    BaseUIViewController::resizeEvent(event);
    layoutViews();
}

void FavViewController::layoutViews() {
    // Layout waits until buildViews has made every view; a resize before viewDidLoad does nothing.
    if (!scView || !routeTableView || !transTableView || !addFavButton) return;
    scView->setGeometry(0, 0, width(), kSegmentHeight);
    // Clamped so a short screen gives an empty table, not a negative height: a height of 80 gives
    // 80 - 44 - 48 = -12, so 0.
    const int tableHeight = std::max(0, height() - kSegmentHeight - kAddHeight);
    routeTableView->setGeometry(0, kSegmentHeight, width(), tableHeight);
    transTableView->setGeometry(0, kSegmentHeight, width(), tableHeight);
    // The button sits 4 below the tables, inset 8 on each side and 40 high; at a width of 320 it
    // spans x 8 to 312.
    addFavButton->setGeometry(8, kSegmentHeight + tableHeight + 4, width() - 16, kAddHeight - 8);
}
