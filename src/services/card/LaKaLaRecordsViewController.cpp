/*
 * Lists the card records handed in through the intent's "consumes" entry, one row each. The
 * records are copied into consumes once, when the view loads. The table then asks this controller
 * for the row count, height and cells. Taps change nothing but the selection.
 */
#include "services/card/LaKaLaRecordsViewController.h"

#include "services/card/SpendingRecordViewCell.h"
#include "shell/ScreenNames.h"

#include <QLabel>
#include <QVBoxLayout>

LaKaLaRecordsViewController::LaKaLaRecordsViewController(QWidget* parent) : BaseUIViewController(parent) {
    setTitle(QStringLiteral("消费记录"));
}

void LaKaLaRecordsViewController::viewDidLoad() {
    BaseUIViewController::viewDidLoad();
    // Without the intent entry, consumes stays empty and the table shows no rows.
    if (intent.contains(CardIntent::kConsumes)) consumes = intent.value(CardIntent::kConsumes).value<QList<ECardRecord>>();
    recordsTable = new UITableView(this);
    recordsTable->setObjectName(QStringLiteral("recordsTable"));
    // The table calls back into this controller for rows and cells, so consumes must be filled
    // before reloadData below.
    recordsTable->setDataSource(this);
    recordsTable->setDelegate(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(recordsTable);
    recordsTable->reloadData();
}

// Section is ignored: every record is in one section.
int LaKaLaRecordsViewController::numberOfRowsInSection(UITableView*, int) { return static_cast<int>(consumes.size()); }

double LaKaLaRecordsViewController::heightForRowAtIndexPath(UITableView*, const IndexPath&) {
    return SpendingRecordViewCell::kRowHeight;
}

void LaKaLaRecordsViewController::didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    // Deselected at once, so no row stays highlighted.
    tableView->deselectRowAtIndexPath(indexPath, false);
}

UITableViewCell* LaKaLaRecordsViewController::cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    // A reused cell is refilled below. A new one is made only when none is free or the dequeued
    // cell is not a SpendingRecordViewCell.
    auto* cell = qobject_cast<SpendingRecordViewCell*>(
        tableView->dequeueReusableCellWithIdentifier(QLatin1String(SpendingRecordViewCell::kReuseIdentifier)));
    if (!cell) cell = new SpendingRecordViewCell();
    // QList::value gives a default record for a row out of range rather than failing.
    const ECardRecord& r = consumes.value(indexPath.row);
    cell->spentypeLabel->setText(r.isLoad() ? QStringLiteral("充值") : QStringLiteral("消费"));
    // Sign and colour come from isLoad, so the amount's own sign is dropped by setAmount.
    cell->setAmount(r.isLoad(), r.transactionCents);
    cell->timeLabel->setText(r.shownDateTime());
    cell->sellerLabel->setText(r.posNo);
    return cell;
}
