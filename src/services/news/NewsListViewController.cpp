/*
 * Lists the news items held by AppDelegate in newsOfTextNews. Rows are read from the AppDelegate
 * on every call and never copied. viewDidLoad adds the refresh button and table and starts a load
 * through rightButtonAction. While the screen is shown, each "newsLoaded" notification reloads the
 * table; the progress indicator is dismissed once the AppDelegate reports no pending news
 * requests.
 */
#include "services/news/NewsListViewController.h"

#include "platform/NotificationCenter.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/UINavigationItem.h"
#include "services/news/NewsItemViewCell.h"
#include "shell/AppDelegate.h"

#include <QResizeEvent>

NewsListViewController::NewsListViewController(QWidget* parent) : BaseUIViewController(parent) {
    setObjectName(QStringLiteral("NewsListViewController"));
    setTitle(QStringLiteral("新闻公告"));
}

void NewsListViewController::viewDidLoad() {
    BaseUIViewController::viewDidLoad();
    UIBarButtonItem refresh = UIBarButtonItem::withImage(QStringLiteral("refresh"), QStringLiteral("refresh_selected"),
                                                         [this] { rightButtonAction(); });
    refresh.size = QSize(22, 22);
    refresh.objectName = QStringLiteral("refreshButton");
    navigationItem()->setRightBarButtonItem(refresh);
    newsTableView = new UITableView(this);
    newsTableView->setObjectName(QStringLiteral("newsTableView"));
    // The table fills the whole controller, and resizeEvent keeps it that way.
    newsTableView->setGeometry(rect());
    newsTableView->setDataSource(this);
    newsTableView->setDelegate(this);
    newsTableView->show();
    rightButtonAction();
}

void NewsListViewController::resizeEvent(QResizeEvent* event) {
    BaseUIViewController::resizeEvent(event);
    if (newsTableView) newsTableView->setGeometry(rect());
}

void NewsListViewController::viewWillAppear(bool animated) {
    BaseUIViewController::viewWillAppear(animated);
    // Added on every appearance and removed in viewWillDisappear, so notifications reach this
    // screen only while it is shown.
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("newsLoaded"),
                                                    [this](const Notification& n) { commonNotificationAction(n); });
    // Items may have changed while another screen covered the list.
    if (newsTableView) newsTableView->reloadData();
}

void NewsListViewController::viewWillDisappear(bool animated) {
    BaseUIViewController::viewWillDisappear(animated);
    NotificationCenter::defaultCenter().removeObserver(this, QStringLiteral("newsLoaded"));
}

void NewsListViewController::rightButtonAction() {
    ProgressHUD::showWithStatus(QStringLiteral("资讯列表加载中，请稍候..."));
    AppDelegate* app = AppDelegate::app();
    if (!app) return;
    // Two loads are asked for, false and then true, and the indicator stays up until both have
    // reported.
    app->reloadNewsForQuanGuo(false);
    app->reloadNewsForQuanGuo(true);
}

void NewsListViewController::commonNotificationAction(const Notification& notification) {
    // Other notification names are ignored.
    if (notification.name != QLatin1String("newsLoaded")) return;
    if (newsTableView) newsTableView->reloadData();
    const AppDelegate* app = AppDelegate::app();
    // The first of the two notifications leaves one request pending, so the indicator stays; the
    // second brings the count to 0 and dismisses it. Without an AppDelegate it is dismissed at
    // once.
    if (!app || app->pendingNewsRequests() == 0) ProgressHUD::dismiss();
}

int NewsListViewController::numberOfRowsInSection(UITableView*, int) {
    const AppDelegate* app = AppDelegate::app();
    // Zero rows when there is no AppDelegate.
    return app ? static_cast<int>(app->newsOfTextNews.size()) : 0;
}

UITableViewCell* NewsListViewController::cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    auto* cell = qobject_cast<NewsItemViewCell*>(
        tableView->dequeueReusableCellWithIdentifier(QString::fromLatin1(NewsItemViewCell::kReuseIdentifier)));
    if (!cell) cell = new NewsItemViewCell();
    const AppDelegate* app = AppDelegate::app();
    const QList<NewsItemObj> empty;
    const QList<NewsItemObj>& list = app ? app->newsOfTextNews : empty;
    // A row outside the list gets the cell back without new text.
    if (indexPath.row < 0 || indexPath.row >= list.size()) return cell;
    const NewsItemObj& item = list[indexPath.row];
    cell->newsTitle->setText(item.title);
    // Example: type "公告" shows as "[公告]". An empty type leaves the label empty, and the cell's
    // resizeEvent gives an empty label no width.
    cell->newsType->setText(item.type.isEmpty() ? QString() : QStringLiteral("[%1]").arg(item.type));
    // The last row hides its divider. Example: with 5 items, rows 0 to 3 show one.
    cell->diverImage->setVisible(indexPath.row < list.size() - 1);
    return cell;
}

void NewsListViewController::didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    // The selection is cleared at once, so no highlight remains when the screen comes back.
    tableView->deselectRowAtIndexPath(indexPath, false);
    AppDelegate* app = AppDelegate::app();
    // The whole list and the row index are passed on; what opens is decided by actionForNews.
    if (app) app->actionForNews(app->newsOfTextNews, indexPath.row, nullptr);
}
