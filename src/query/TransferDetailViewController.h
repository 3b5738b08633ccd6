#pragma once
// The short transfer detail of a plan with a change: two rows, one per line, each with the
// line, the stop where it is boarded, the stops ridden and the stop where it is left. A row
// opens that line's screen at its boarding stop. It takes the plan from intent "currentTransfer"
// (TransferIntent) when its view loads. Main thread only.
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewDataSource.h"
#include "protocol/Transfer.h"
#include "shell/BaseUIViewController.h"

#include <QPointer>

class TransferDetailViewController : public BaseUIViewController, public UITableViewDataSource {
    Q_OBJECT
public:
    static constexpr double kRowHeight = 125.0;

    explicit TransferDetailViewController(QWidget* parent = nullptr);

    Transfer currentTransfer;
    QPointer<UITableView> resultTable;

    void viewDidLoad() override;

    int numberOfRowsInSection(UITableView* tableView, int section) override { return 2; }
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override { return kRowHeight; }
    void didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
