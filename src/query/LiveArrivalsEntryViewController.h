#pragma once
// A plain entry to the live arrivals on the query tab: the current city's lines (local line
// list) and stops (local stop list). A line opens the line screen, a stop the stop screen.
// Stands in for the query home screen until that is built. Main thread only.
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewDataSource.h"
#include "shell/BaseUIViewController.h"

#include <QPointer>

class LiveArrivalsEntryViewController : public BaseUIViewController, public UITableViewDataSource {
    Q_OBJECT
public:
    enum Section { LinesSection, StopsSection, SectionCount };

    explicit LiveArrivalsEntryViewController(QWidget* parent = nullptr);

    QPointer<UITableView> entryTable;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfSectionsInTableView(UITableView* tableView) override { return SectionCount; }
    int numberOfRowsInSection(UITableView* tableView, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    QString titleForHeaderInSection(UITableView* tableView, int section) override;
    double heightForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override { return 48.0; }
    double heightForHeaderInSection(UITableView* tableView, int section) override { return 28.0; }
    void didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
