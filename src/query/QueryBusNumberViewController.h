#pragma once
// The bus-number query: a field for a plate or fleet number, the query button, and the
// current city's bus-number history (AppDelegate::historyOfBusnumber, file
// "%1-history-busnumber"). A query opens the line screen in its vehicle mode (showType 1),
// which asks the bus server and adds the number to the history; a history row queries again;
// a swipe on a row offers "删除", which removes it and rewrites the file. Typed numbers are
// trimmed and bounded to kMaxNumberLength characters. Main thread only.
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewDataSource.h"
#include "shell/BaseUIViewController.h"

#include <QPointer>

class UIButton;
class UITextField;

class QueryBusNumberViewController : public BaseUIViewController, public UITableViewDataSource {
    Q_OBJECT
public:
    static constexpr int kMaxNumberLength = 20;

    explicit QueryBusNumberViewController(QWidget* parent = nullptr);

    QPointer<UITextField> busnumberTextField;
    QPointer<UIButton> queryButton;
    QPointer<UITableView> busnumberHistrotyTable;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void queryButtonAction();
    void showBusNumberRealtime(const QString& number);

    int numberOfRowsInSection(UITableView* tableView, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    bool canEditRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override { return true; }
    QString titleForDeleteConfirmationButtonForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override {
        return QStringLiteral("删除");
    }
    void commitEditingStyle(UITableView* tableView, UITableViewCellEditingStyle style, const IndexPath& indexPath) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutViews();
};
