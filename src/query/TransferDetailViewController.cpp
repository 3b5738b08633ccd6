/*
 * Shows a plan with one change as a two-row table. Row 0 is the first line, from the boarding stop
 * to the change stop; row 1 is the second line, from the change stop to the final stop.
 * viewDidLoad takes the Transfer from intent and builds a table that fills the screen, and
 * resizeEvent keeps it filling the screen. Tapping a row opens that line's screen through
 * QueryOpeners::openLine, with the direction and boarding stop the row shows.
 */
#include "query/TransferDetailViewController.h"

#include "query/TransferResultDetailViewCell.h"

#include "platform/ui/UINavigationController.h"
#include "query/QueryOpeners.h"
#include "shell/ScreenNames.h"
#include "shell/TransferNames.h"

#include <QLabel>

#include <algorithm>

TransferDetailViewController::TransferDetailViewController(QWidget* parent) : BaseUIViewController(parent) {}

void TransferDetailViewController::viewDidLoad() {
    BaseUIViewController::viewDidLoad();
    const QVariant handed = intent.value(TransferIntent::kCurrentTransfer);
    // A missing intent value, or one that is not a Transfer, leaves currentTransfer as it already
    // was.
    if (handed.canConvert<Transfer>()) currentTransfer = handed.value<Transfer>();
    setTitle(QStringLiteral("换乘详情"));
    resultTable = new UITableView(this);
    resultTable->setObjectName(QStringLiteral("resultTable"));
    resultTable->setDataSource(this);
    resultTable->setDelegate(this);
    // rect() may not be the final size at load; resizeEvent applies the geometry again.
    resultTable->setGeometry(rect());
}

void TransferDetailViewController::resizeEvent(QResizeEvent* event) {
    BaseUIViewController::resizeEvent(event);
    if (resultTable) resultTable->setGeometry(rect());
}

UITableViewCell* TransferDetailViewController::cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    auto* cell = qobject_cast<TransferResultDetailViewCell*>(
        tableView->dequeueReusableCellWithIdentifier(QString::fromLatin1(TransferResultDetailViewCell::kReuseIdentifier)));
    // A new cell is made only when none can be reused. Every label is set below, so a reused cell
    // keeps nothing from an earlier row.
    if (!cell) cell = new TransferResultDetailViewCell();
    const Transfer& t = currentTransfer;
    // Any row other than 0 is drawn as the second leg.
    const bool first = indexPath.row == 0;
    // Each leg counts its stops in its own line's order: the first from startStationOrder to the
    // change stop's order on the first line, the second from the change stop's order on the end
    // line to endStationOrder.
    const int from = first ? t.startStationOrder : t.changeStationOrderInEndRouteNumber;
    const int to = first ? t.changeStationOrderInStartRouteNumber : t.endStationOrder;
    cell->tipLabel->setText(first ? QStringLiteral("乘坐") : QStringLiteral("换乘"));
    cell->routeLabel->setText(first ? TransferNames::getStartRouteNumber(t) : TransferNames::getEndRouteNumber(t));
    cell->stationLabel->setText(QStringLiteral("上车：%1").arg(first ? t.startStationName : TransferNames::getEndChangeStationName(t)));
    // For example, orders 3 and 10 give "乘车：7站". A negative difference is shown as 0 stops.
    cell->countLabel->setText(QStringLiteral("乘车：%1站").arg(std::max(0, to - from)));
    cell->endStationLabel->setText(QStringLiteral("下车：%1").arg(first ? TransferNames::getStartChangeStationName(t) : t.endStationName));
    return cell;
}

void TransferDetailViewController::didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    UINavigationController* nav = navigationController();
    // Without a navigation controller the tap only deselects the row.
    if (!nav) return;
    const Transfer& t = currentTransfer;
    const bool first = indexPath.row == 0;
    QueryOpeners::openLine(nav, first ? TransferNames::getStartRouteNumber(t) : TransferNames::getEndRouteNumber(t),
                           first ? t.startUpperOrDown : t.endUpperOrDown,
                           first ? t.startStationName : TransferNames::getEndChangeStationName(t));
}
