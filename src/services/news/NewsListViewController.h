#pragma once
// The news list: the application's newsOfTextNews, one NewsItemViewCell per item, 58 points a
// row. Opening it and its refresh button reload the news (the city's server, then the
// nationwide one) under the progress indicator; "newsLoaded" (observed while shown) shows the
// lists and dismisses the indicator. A row tap goes to AppDelegate::actionForNews with
// newsOfTextNews. The table reloads whenever the list shows again. Main thread only.
#include "platform/ui/UITableView.h"
#include "shell/BaseUIViewController.h"

#include <QPointer>

class NewsListViewController : public BaseUIViewController, public UITableViewDataSource {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 58;

    explicit NewsListViewController(QWidget* parent = nullptr);

    QPointer<UITableView> newsTableView;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void rightButtonAction();
    void commonNotificationAction(const Notification& notification) override;

    int numberOfRowsInSection(UITableView* tableView, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(UITableView*, const IndexPath&) override { return kRowHeight; }
    void didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
