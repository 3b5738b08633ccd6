#pragma once
// The user's data-traffic packages of this month, presented modally: two header lines (total
// and used traffic), one row per order, a query button that closes the screen and asks the
// delegate for the packages that can be applied for, and a cancel button.
//
// Opened through the screen factory as "KKMyOrderController"; intent keys:
//   "myOrderItems"  QList<KKMyOrderItemModel>
//   "allFlow"       qint64, the total traffic in kB
//   "delegate"      QObject* that adopts KKMyOrderDelegate (held weakly)
// Main thread only.
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewDataSource.h"
#include "shell/BaseUIViewController.h"
#include "shell/menus/KKMyOrderDelegate.h"

#include <QLabel>
#include <QPointer>

class KKMyOrderTableCell;
class UIButton;

class KKMyOrderController : public BaseUIViewController, public UITableViewDataSource {
    Q_OBJECT
public:
    static constexpr double kRowHeight = 80.0;

    explicit KKMyOrderController(QWidget* parent = nullptr);

    void initWithMyOrderItems(const QList<KKMyOrderItemModel>& items, qint64 allFlow);
    void setDelegate(QObject* delegate);
    [[nodiscard]] KKMyOrderDelegate* delegate() const;

    QPointer<UITableView> tableView;
    QPointer<QLabel> trafficLabel1, trafficLabel2;
    QPointer<QWidget> contentView;
    QPointer<UIButton> queryButton, cancelButton;

    [[nodiscard]] const QList<KKMyOrderItemModel>& myOrderItems() const { return _myOrderItems; }
    [[nodiscard]] QString allFlowText() const { return _allFlow; }
    [[nodiscard]] QString usedFlowText() const { return _usedFlow; }
    [[nodiscard]] double contentHeight() const { return height_; }

    void viewDidLoad() override;
    void contentViewHeightChange();
    void query();
    void cancel();

    int numberOfRowsInSection(UITableView* tableView, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(UITableView*, const IndexPath&) override { return kRowHeight; }

private:
    QList<KKMyOrderItemModel> _myOrderItems;
    QString _allFlow, _usedFlow;
    double height_ = 0;
    QPointer<QObject> m_delegateObject;
    bool m_initialised = false;
};
