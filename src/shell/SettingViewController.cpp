/*
 * Shows the settings as a table fed from settings, a list of title/comment/tip maps that
 * reloadData rebuilds from AppDelegate values and the image cache size. A tap on a row is
 * dispatched by the Row enum to the base's action sheets, resync, cache clearing or the offline
 * map screen. reloadData runs after load, on the two notifications and after every action sheet
 * answer, so the tips follow changes. resync starts the delegate's reload and polls it on a
 * repeating timer until it ends or the time limit passes.
 */
#include "shell/SettingViewController.h"

#include "platform/ImageCache.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Palette.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITableView.h"
#include "shell/AppDelegate.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"
#include "shell/SettingItemViewCell.h"
#include "shell/SettingsChoices.h"

#include <QLabel>

namespace {
// Poll period in seconds; 60 polls reach kResyncLimitSeconds (30).
constexpr double kResyncPoll = 0.5;

// These three keys are the ones cellForRowAtIndexPath reads back.
QVariantMap entry(const QString& title, const QString& comment, const QString& tip) {
    return {{QStringLiteral("title"), title}, {QStringLiteral("comment"), comment}, {QStringLiteral("tip"), tip}};
}
}  // namespace

SettingViewController::SettingViewController(QWidget* parent) : BaseUIViewController(parent) {
    setTitle(QStringLiteral("设置"));
}

void SettingViewController::viewDidLoad() {
    BaseUIViewController::viewDidLoad();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ui::palette::groupedBackground);
    setPalette(pal);
    settingTable = new UITableView(this);
    settingTable->setObjectName(QStringLiteral("settingTable"));
    settingTable->setGeometry(rect());
    settingTable->setDataSource(this);
    settingTable->setDelegate(this);
    settingTable->show();   // this screen may already be on show when it loads
    // Called after the table exists, so the first rebuild also fills the table.
    reloadData();
    auto& center = NotificationCenter::defaultCenter();
    // Both names lead to the same reloadData; the font size has no notification and is refreshed
    // through actionSheet instead.
    for (const char* name : {"rateChanged", "notifyChanged"})
        center.addObserver(this, QLatin1String(name), [this](const Notification& n) { receviceNotification(n); });
}

void SettingViewController::resizeEvent(QResizeEvent* event) {
    BaseUIViewController::resizeEvent(event);
    if (settingTable) settingTable->setGeometry(rect());
}

void SettingViewController::reloadData() {
    const AppDelegate* app = AppDelegate::app();
    // Without a delegate the tips show the fallbacks: rate 10 gives "10秒", notify 0 gives "不提醒",
    // font 0 gives "默认".
    const qint64 rate = app ? app->rate : 10, notify = app ? app->notify : 0, font = app ? app->appFontSize : 0;
    // The order must match the Row enum, because didSelectRowAtIndexPath dispatches by row index.
    settings = {
        entry(QStringLiteral("刷新频率"), QStringLiteral("设置实时数据的刷新频率"), SettingsChoices::rateText(rate)),
        entry(QStringLiteral("提醒设置"), QStringLiteral("设置距离几站进行响铃提醒"), SettingsChoices::notifyText(notify)),
        entry(QStringLiteral("字体大小"), QStringLiteral("设置软件字体默认大小"), SettingsChoices::fontText(font)),
        entry(QStringLiteral("重新同步站点及线路数据"), QStringLiteral("可从服务端下载最新数据并保存在手机上"), QString()),
        entry(QStringLiteral("清理缓存"), QStringLiteral("清理图片等资源，释放手机空间"),
              SettingsChoices::cacheSizeText(ImageCache::shared().diskSize())),
        entry(QStringLiteral("离线地图"), QStringLiteral("下载各城市的离线地图，节约流量"), QString()),
    };
    // Before viewDidLoad there is no table yet, so only the list is rebuilt.
    if (settingTable) settingTable->reloadData();
}

void SettingViewController::receviceNotification(const Notification& notification) {
    if (notification.name == QLatin1String("rateChanged") || notification.name == QLatin1String("notifyChanged"))
        reloadData();
}

int SettingViewController::numberOfRowsInSection(UITableView*, int) { return static_cast<int>(settings.size()); }

UITableViewCell* SettingViewController::cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    auto* cell = qobject_cast<SettingItemViewCell*>(
        tableView->dequeueReusableCellWithIdentifier(QString::fromLatin1(SettingItemViewCell::kReuseIdentifier)));
    // A new cell is made when the table has none to reuse.
    if (!cell) cell = new SettingItemViewCell();
    // value() gives an empty map for a row outside the list, which leaves all three labels empty.
    const QVariantMap row = settings.value(indexPath.row).toMap();
    cell->titleLabel->setText(row.value(QStringLiteral("title")).toString());
    cell->commentLabel->setText(row.value(QStringLiteral("comment")).toString());
    cell->tipLabel->setText(row.value(QStringLiteral("tip")).toString());
    return cell;
}

void SettingViewController::didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    switch (indexPath.row) {
    case RateRow: showRateConfigActionSheet(); break;
    case NotifyRow: showNotifyConfigActionSheet(); break;
    case FontRow: showAppFontSizeConfigActionSheet(); break;
    case ResyncRow: resync(); break;
    case CacheRow: clearCache(); break;
    case OfflineMapRow: openOfflineMaps(); break;
    default: break;
    }
}

void SettingViewController::actionSheet(UIActionSheet* sheet, int buttonIndex) {
    BaseUIViewController::actionSheet(sheet, buttonIndex);
    reloadData();
}

void SettingViewController::resync() {
    AppDelegate* app = AppDelegate::app();
    // An existing timer means a resync is already being watched, so a second tap does nothing.
    if (!app || m_resyncTimer) return;
    ProgressHUD::showWithStatus(QStringLiteral("数据加载中,请稍候..."));
    app->loadLocalData();
    // The replies come on later turns; the progress goes when none is out any more.
    QPointer<SettingViewController> self(this);
    // Shared so the elapsed count survives between calls of the copied lambda.
    auto waited = std::make_shared<double>(0.0);
    m_resyncTimer = Timer::scheduledTimer(this, kResyncPoll, true, [self, waited] {
        AppDelegate* a = AppDelegate::app();
        *waited += kResyncPoll;
        // Keeps waiting while the delegate is still checking and under the limit. Without a
        // delegate it stops on the first tick; otherwise it stops after at most 30 s (60 ticks).
        if (!self || (a && a->isCheckingLocalData() && *waited < kResyncLimitSeconds)) return;
        ProgressHUD::dismiss();
        // Invalidating and clearing the pointer lets a later tap start a new resync.
        self->m_resyncTimer->invalidate();
        self->m_resyncTimer = nullptr;
    });
}

void SettingViewController::clearCache() {
    // A failed clear is only logged; the row shows the new size and the toast appears either way.
    if (!ImageCache::shared().clearDisk()) Log::line(QStringLiteral("image cache not fully cleared"));
    reloadData();
    Toast::show(this, QStringLiteral("清理缓存完成"), Toast::kShort);
}

void SettingViewController::openOfflineMaps() {
    // prepare always returns true, so whatever screen is registered under that name is pushed,
    // with its title set.
    ScreenFactory::open(ScreenName::kOfflineDetail, navigationController(), {.prepare = [](UIViewController* offline) {
                            offline->setTitle(QStringLiteral("离线地图"));
                            return true;
                        }});
}
