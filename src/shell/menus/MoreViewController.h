#pragma once
// The More tab: a menu in sections of the remaining services (user centre, city choice, news,
// data-traffic packages, bus-number query, card query, scanner, sharing, settings, About).
// Rows open their screens through the screen factory by class name; a screen that is not
// registered is logged and the tab stays. The data-traffic row asks the bus server for the
// user's orders (172) and shows them; the orders screen asks it back for the packages (171),
// which open the package screen. Both need a signed-in user. Main thread only.
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewDataSource.h"
#include "protocol/HttpProcessorDelegate.h"
#include "shell/BaseUIViewController.h"
#include "shell/menus/KKMyOrderDelegate.h"
#include "shell/menus/MoreItemObject.h"

#include <QList>
#include <QPointer>

class HttpProcessor;

class MoreViewController : public BaseUIViewController,
                           public UITableViewDataSource,
                           public HttpProcessorDelegate,
                           public KKMyOrderDelegate {
    Q_OBJECT
public:
    explicit MoreViewController(QWidget* parent = nullptr);
    ~MoreViewController() override;

    QList<QList<MoreItemObject>> allItems;
    QPointer<UITableView> moreMenuTableView;
    QPointer<UIViewController> myCtl;        // the orders screen while it is shown
    QList<KKMyOrderItemModel> myOrders;      // handed back by the orders screen

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Rebuilds allItems from the current user, city and version state.
    void buildItems();

    void queryUsedDataflow();
    void queryAllDataflow(const QList<KKMyOrderItemModel>& orders) override;
    void HttpRequestSucess(const HttpReply& reply, const QByteArray& sourceBin, int32_t commandType,
                           HttpProcessor* processor) override;
    void HttpRequestFaild(const HttpReply& reply, HttpProcessor* processor) override;

    int numberOfSectionsInTableView(UITableView* tableView) override;
    int numberOfRowsInSection(UITableView* tableView, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(UITableView*, const IndexPath&) override { return 48.0; }
    double heightForHeaderInSection(UITableView*, int) override { return 20.0; }
    double heightForFooterInSection(UITableView*, int) override { return 0.1; }
    void didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void openRow(const QString& title);
    // Pushes the screen registered under name (logs and stays when there is none).
    void openScanner();
    void showCameraRefused();
    UIViewController* pushScreen(const QString& name, const QVariantMap& intent = {});
    void sendDataflow(int32_t commandType);
    void showOrders(const QByteArray& json);
    void showProducts(const QByteArray& json);

    QPointer<HttpProcessor> m_request;
    QString m_requestCity;   // the city code the request out was sent for
};
