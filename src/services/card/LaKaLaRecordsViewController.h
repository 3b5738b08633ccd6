#pragma once
// The transaction records read from the bracelet's card ("消费记录"): one row per record,
// 54 points high; a tap only deselects. It takes the records from intent "consumes" (CardIntent)
// when its view loads. Main thread only.
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewDataSource.h"
#include "protocol/ECardRecord.h"
#include "shell/BaseUIViewController.h"

#include <QList>
#include <QPointer>

class LaKaLaRecordsViewController : public BaseUIViewController, public UITableViewDataSource {
    Q_OBJECT
public:
    explicit LaKaLaRecordsViewController(QWidget* parent = nullptr);

    QList<ECardRecord> consumes;
    QPointer<UITableView> recordsTable;

    void viewDidLoad() override;
    int numberOfRowsInSection(UITableView* tableView, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
};
