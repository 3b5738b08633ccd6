#pragma once
// The interface-test page (debug builds, or TROVU_DEVELOPER=1): four test pages and a field
// for any address, each opened in the web page screen. The test pages' addresses are
// settings of resources/web.json ("intranetTestPage", "extranetTestPage", "metroNetworkPage";
// the simulator's web host serves the shipped ones).
// An entry is {flag, title, address}. Main thread only.
#include "platform/ui/UITableView.h"
#include "platform/ui/UITextField.h"
#include "shell/BaseUIViewController.h"

#include <QPointer>
#include <QStringList>

class DebugViewController : public BaseUIViewController, public UITableViewDataSource {
    Q_OBJECT
public:
    explicit DebugViewController(QWidget* parent = nullptr);

    QPointer<UITextField> indexTextField;
    QPointer<UITableView> tableView;
    QList<QStringList> items;

    void viewDidLoad() override;
    void goAction();
    // Whether the screen is offered: a debug build, or the developer switch.
    [[nodiscard]] static bool isAvailable();

    int numberOfRowsInSection(UITableView* tableView, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void openPage(const QString& address);
};
