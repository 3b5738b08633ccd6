/*
 * Lists the current city's lines and stops in two sections, read straight from AppDelegate's
 * localRoutes and localStations on each row request, and pushes the line's live screen or the stop
 * screen when a row is chosen. The table is reloaded each time the screen appears and on each
 * local-lists notification, so its rows follow the lists without holding a copy of their own.
 */
#include "query/LiveArrivalsEntryViewController.h"

#include "platform/NotificationCenter.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITableViewCell.h"
#include "query/StationResultViewController.h"
#include "realtime/RealtimeViewController.h"
#include "shell/AppDelegate.h"

#include <QLabel>

namespace {
constexpr char kCellIdentifier[] = "LiveArrivalsEntryCell";
}

LiveArrivalsEntryViewController::LiveArrivalsEntryViewController(QWidget* parent) : BaseUIViewController(parent) {
    setTitle(QStringLiteral("查询"));
}

void LiveArrivalsEntryViewController::viewDidLoad() {
    BaseUIViewController::viewDidLoad();
    entryTable = new UITableView(this);
    entryTable->setObjectName(QStringLiteral("entryTable"));
    entryTable->setGeometry(rect());
    entryTable->setDataSource(this);
    entryTable->setDelegate(this);
    // The lists of a city arrive after the screen appeared when the server has newer ones.
    NotificationCenter::defaultCenter().addObserver(this, QLatin1String(AppDelegate::kLocalListsChanged),
                                                    [this](const Notification&) {
                                                        // The table is held through a QPointer, so a
                                                        // notification that comes after the table is gone
                                                        // does nothing.
                                                        if (entryTable) entryTable->reloadData();
                                                    });
}

void LiveArrivalsEntryViewController::viewWillAppear(bool animated) {
    BaseUIViewController::viewWillAppear(animated);
    if (entryTable) entryTable->reloadData();   // the local lists may have come meanwhile
}

void LiveArrivalsEntryViewController::resizeEvent(QResizeEvent* event) {
    BaseUIViewController::resizeEvent(event);
    if (entryTable) entryTable->setGeometry(rect());
}

int LiveArrivalsEntryViewController::numberOfRowsInSection(UITableView*, int section) {
    const AppDelegate* app = AppDelegate::app();
    if (!app) return 0;
    // Any section other than the lines section counts stops; with no AppDelegate both sections are
    // empty.
    return static_cast<int>(section == LinesSection ? app->localRoutes.size() : app->localStations.size());
}

QString LiveArrivalsEntryViewController::titleForHeaderInSection(UITableView*, int section) {
    return section == LinesSection ? QStringLiteral("线路") : QStringLiteral("站点");
}

UITableViewCell* LiveArrivalsEntryViewController::cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    UITableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(QLatin1String(kCellIdentifier));
    // A new cell is made only when none with this identifier can be reused; every field below is
    // set on each pass, so a reused cell keeps nothing of its former row.
    if (!cell) cell = new UITableViewCell(UITableViewCell::Style::Subtitle, QLatin1String(kCellIdentifier));
    cell->setAccessoryType(UITableViewCell::Accessory::DisclosureIndicator);
    const AppDelegate* app = AppDelegate::app();
    if (!app) return cell;
    if (indexPath.section == LinesSection) {
        // value() gives a default line for a row past the end, so a row drawn while the list
        // shrinks shows empty texts (just "→") instead of reading out of range.
        const LocalRouteObj r = app->localRoutes.value(indexPath.row);
        cell->textLabel()->setText(r.routeNumber);
        cell->detailTextLabel()->setText(QStringLiteral("%1→%2").arg(r.from, r.to));
    } else {
        cell->textLabel()->setText(app->localStations.value(indexPath.row).stationName);
        // Cleared because a reused cell may still hold a line's end stops.
        cell->detailTextLabel()->setText(QString());
    }
    return cell;
}

void LiveArrivalsEntryViewController::didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    const AppDelegate* app = AppDelegate::app();
    UINavigationController* nav = navigationController();
    if (!app || !nav) return;
    if (indexPath.section == LinesSection) {
        // Checked again at selection time, since the lists can be replaced between drawing a row
        // and choosing it.
        if (indexPath.row >= app->localRoutes.size()) return;
        const LocalRouteObj& r = app->localRoutes[indexPath.row];
        auto* line = new RealtimeViewController();
        line->busLineDirectionObj.routeNumber = r.routeNumber;
        line->busLineDirectionObj.upperOrDown = r.upperOrDown;
        line->busLineDirectionObj.readAllStation = true;
        line->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(line, true);
        return;
    }
    if (indexPath.row >= app->localStations.size()) return;
    auto* stop = new StationResultViewController();
    stop->busLineQueryParam.stationName = app->localStations[indexPath.row].stationName;
    stop->canQueryRealtime = true;
    stop->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(stop, true);
}
