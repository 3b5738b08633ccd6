/*
 * Builds a table of rows when the view loads; each row is a dictionary made by row(). buildItems
 * reads the app delegate's current city and new-version flag. cellForRowAtIndexPath shows each
 * row's "title", "comment" and badge. didSelectRowAtIndexPath dispatches on "action" and uses
 * "target": copy rows fill the clipboard, tel rows dial after confirmation, web rows open the web
 * screen, and the version row opens the store only when a newer version is known. resizeEvent
 * keeps the table the size of the view.
 */
#include "shell/menus/AboutUSViewController.h"

#include "platform/BundleInfo.h"
#include "platform/ui/TelephoneCall.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UIPasteboard.h"
#include "platform/ui/URLOpener.h"
#include "shell/AppDelegate.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"
#include "shell/SettingItemViewCell.h"
#include "shell/menus/LawServiceViewController.h"
#include "shell/web/WebHostPolicy.h"
#include "shell/web/WebViewController.h"

#include <QResizeEvent>

namespace {
QVariantMap row(const QString& title, const QString& comment, const QString& target, const QString& action,
                bool hasNew = false) {
    // hasNew is stored as the text "1" or "0", which cellForRowAtIndexPath compares against "1".
    return {{QStringLiteral("title"), title},   {QStringLiteral("comment"), comment},
            {QStringLiteral("target"), target}, {QStringLiteral("hasNew"), hasNew ? QStringLiteral("1") : QStringLiteral("0")},
            {QStringLiteral("action"), action}};
}
}  // namespace

AboutUSViewController::AboutUSViewController(QWidget* parent) : BaseUIViewController(parent) {
    setObjectName(QStringLiteral("AboutUSViewController"));
    setTitle(QStringLiteral("关于"));
}

// The setting is read again on each call rather than kept; buildItems calls this twice.
QString AboutUSViewController::microblogPage() { return WebHostPolicy::setting(QStringLiteral("microblogPage")); }

void AboutUSViewController::viewDidLoad() {
    BaseUIViewController::viewDidLoad();
    navigationItem()->setRightBarButtonItem(UIBarButtonItem::withTitle(QStringLiteral("使用条款"), [this] { showLawServiceAction(); }));
    aboutTableView = new UITableView(this);
    aboutTableView->setObjectName(QStringLiteral("aboutTableView"));
    aboutTableView->setGeometry(rect());
    aboutTableView->setDataSource(this);
    aboutTableView->setDelegate(this);
    aboutTableView->show();
    buildItems();
}

void AboutUSViewController::resizeEvent(QResizeEvent* event) {
    BaseUIViewController::resizeEvent(event);
    // The guard covers a resize that arrives before viewDidLoad has created the table.
    if (aboutTableView) aboutTableView->setGeometry(rect());
}

void AboutUSViewController::buildItems() {
    const AppDelegate* app = AppDelegate::app();
    // Without an app delegate the city is empty, so every city row shows an empty comment and has
    // an empty target.
    const QVariantMap city = app ? app->currentCity : QVariantMap{};
    const auto c = [&city](const char* key) { return city.value(QLatin1String(key)).toString(); };
    const BundleInfo& bundle = BundleInfo::mainBundle();
    const bool hasNew = app && app->hasNewVersion;
    // The version text doubles as the update hint; with hasNew it reads
    // "<displayName>(v<shortVersion>有新版本，点我升级)".
    const QString version = hasNew ? QStringLiteral("%1(v%2有新版本，点我升级)").arg(bundle.displayName, bundle.shortVersion)
                                   : QStringLiteral("%1(v%2)").arg(bundle.displayName, bundle.shortVersion);
    // The order here is the display order. City rows use the same value for comment and target, so
    // what is shown is what gets copied, dialled or opened.
    aboutItems = {
        row(QStringLiteral("软件版本"), version, QString(), QStringLiteral("download"), hasNew),
        row(QStringLiteral("意见反馈"), QStringLiteral("尽情向我们吐槽吧！"), QString(), QStringLiteral("feedback")),
        row(QStringLiteral("向朋友推荐"), QStringLiteral("好用就告诉你的小伙伴们吧！"), QString(), QStringLiteral("share")),
        row(QStringLiteral("数据来源"), c("qwsj"), c("qwsj"), QStringLiteral("copy")),
        row(QStringLiteral("运营推广"), c("tuiguang"), c("tuiguang"), QStringLiteral("copy")),
        row(QStringLiteral("客服电话"), c("tel"), c("tel"), QStringLiteral("tel")),
        row(QStringLiteral("官方网站"), c("wxcs"), c("wxcs"), QStringLiteral("web")),
        row(QStringLiteral("微信公众号"), QStringLiteral("Trovu"), QStringLiteral("Trovu"), QStringLiteral("copy")),
    };
    // A row that could not act is left out.
    if (!microblogPage().trimmed().isEmpty())
        aboutItems << row(QStringLiteral("微博"), QStringLiteral("@Trovu"), microblogPage(), QStringLiteral("web"));
    // The table exists at this point when buildItems is called from viewDidLoad, because it is
    // created just before.
    if (aboutTableView) aboutTableView->reloadData();
}

int AboutUSViewController::numberOfRowsInSection(UITableView*, int) { return static_cast<int>(aboutItems.size()); }

UITableViewCell* AboutUSViewController::cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    // Cells are reused through SettingItemViewCell's identifier, and a new cell is made only when
    // none is free. Every field must therefore be set again below, or a reused cell keeps an
    // earlier row's content.
    auto* cell = qobject_cast<SettingItemViewCell*>(
        tableView->dequeueReusableCellWithIdentifier(QString::fromLatin1(SettingItemViewCell::kReuseIdentifier)));
    if (!cell) cell = new SettingItemViewCell();
    // value() gives an empty map for a row out of range, so such a row shows empty labels.
    const QVariantMap item = aboutItems.value(indexPath.row).toMap();
    // Plain text stops city values from being read as rich-text markup.
    cell->titleLabel->setTextFormat(Qt::PlainText);
    cell->commentLabel->setTextFormat(Qt::PlainText);
    cell->titleLabel->setText(item.value(QStringLiteral("title")).toString());
    cell->commentLabel->setText(item.value(QStringLiteral("comment")).toString());
    // The tip label and tip image may be absent from the cell. The tip is cleared so a reused cell
    // does not keep earlier text.
    if (cell->tipLabel) cell->tipLabel->clear();
    if (cell->tipImage) cell->tipImage->setVisible(item.value(QStringLiteral("hasNew")).toString() == QLatin1String("1"));
    return cell;
}

void AboutUSViewController::didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    const QVariantMap item = aboutItems.value(indexPath.row).toMap();
    const QString action = item.value(QStringLiteral("action")).toString();
    const QString target = item.value(QStringLiteral("target")).toString();
    if (action == QLatin1String("download")) {
        updateAction();
    } else if (action == QLatin1String("feedback")) {
        ScreenFactory::open(ScreenName::kFeedback, navigationController());
    } else if (action == QLatin1String("share")) {
        shareWithSubject(QString(), QString(), QString());
    } else if (action == QLatin1String("tel")) {
        // The target is passed through WebViewController::dialable before the confirmation dialog
        // sees it.
        const QString number = WebViewController::dialable(target);
        TelephoneCall::confirmAndDial(number, this);
    } else if (action == QLatin1String("web")) {
        openPage(target);
    } else if (action == QLatin1String("copy")) {
        // An empty target, such as a city without that value, copies nothing and shows no toast.
        if (target.isEmpty()) return;
        UIPasteboard::generalPasteboard().setString(target);
        Toast::show(this, QStringLiteral("已复制到剪贴板：%1").arg(target));
    }
}

void AboutUSViewController::updateAction() {
    const AppDelegate* app = AppDelegate::app();
    // The flag is read again at tap time rather than taken from the row, so the answer follows the
    // app's current state.
    if (!app || !app->hasNewVersion) {
        Toast::show(this, QStringLiteral("当前已是最新版本！"));
        return;
    }
    // The store address for the configured APP_ID is opened only when it is not empty and parses
    // in strict mode.
    const QString store = app->protocolSettings().storeAddressFor(AppDelegate::getConfigOfDefine(QStringLiteral("APP_ID")));
    const QUrl url(store, QUrl::StrictMode);
    if (url.isValid() && !store.isEmpty()) URLOpener::openURL(url);
}

void AboutUSViewController::openPage(const QString& address) {
    // Blank addresses are ignored. The web screen receives the trimmed address as its index URL.
    if (address.trimmed().isEmpty()) return;
    ScreenFactory::open(ScreenName::kWeb, navigationController(), {.intent = {{WebIntent::kIndexUrl, address.trimmed()}}});
}

void AboutUSViewController::showLawServiceAction() {
    ScreenFactory::open(ScreenName::kLawService, navigationController());
}
