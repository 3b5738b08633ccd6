#pragma once
// The user's orders above the packages that can be applied for. A package's button opens the
// text-message composer addressed to the carrier's service number (a setting) with the
// package's command word as the body; the composer's outcome is shown as a toast.
//
// Opened through the screen factory as "KKMyProductViewController"; intent keys:
//   "myOrderItems"    QList<KKMyOrderItemModel>
//   "ydProductItems"  QList<KKProductItemModel>
// Main thread only.
#include "platform/ui/MFMessageComposeViewController.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewDataSource.h"
#include "services/traffic/KKProductTableCell.h"
#include "shell/BaseUIViewController.h"
#include "shell/menus/KKMyOrderModel.h"

#include <QPointer>

class KKMyProductViewController : public BaseUIViewController,
                                  public UITableViewDataSource,
                                  public KKProductDelegate,
                                  public MFMessageComposeViewControllerDelegate {
    Q_OBJECT
public:
    static constexpr double kRowHeight = 60.0;
    // A command word: letters and digits only, at most this long (empty is allowed).
    static constexpr int kMaxCodeLength = 20;

    explicit KKMyProductViewController(QWidget* parent = nullptr);

    void initWithMyorderItems(const QList<KKMyOrderItemModel>& orders, const QList<KKProductItemModel>& products);

    QPointer<UITableView> topTv, bottomTv;
    QList<KKMyOrderItemModel> myOrderItems;
    QList<KKProductItemModel> ydProductItems;
    double topHeight = 0, bottomHeight = 0;

    void viewDidLoad() override;
    void clickWithCode(const QString& code) override;
    void showMessageView(const QStringList& recipients, const QString& title, const QString& body);
    void messageComposeViewController(MFMessageComposeViewController* controller, MessageComposeResult result) override;
    [[nodiscard]] static bool isPlainCode(const QString& code);

    int numberOfRowsInSection(UITableView* tableView, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(UITableView*, const IndexPath&) override { return kRowHeight; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutTables();
    bool m_initialised = false;
};
