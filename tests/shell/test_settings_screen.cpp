/*
 * Drives the settings screen through the test driver, setting the values on app before each screen
 * is built and reading back the value text of every row. Cache sizes come from a real file written
 * into the fixture's cache directory, so the cache row shows a measured disk size. One test walks
 * the whole life of the screen: push, screenshot, each row's sheet, clearing the cache, the resync
 * progress, offline maps through ScreenFactory, then the pop that must delete it and log its page
 * views.
 */
#include "base_fixture.h"

#include "platform/ui/ProgressHUD.h"
#include "platform/ui/UITableView.h"
#include "shell/SettingItemViewCell.h"
#include "shell/SettingViewController.h"
#include "shell/SettingsChoices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

// The value texts of the rows in view, in row order.
QStringList tips(SettingViewController* screen) {
    // Always holds RowCount entries, so expected lists compare row by row even when a cell is
    // missing.
    QStringList out;
    for (int row = 0; row < SettingViewController::RowCount; ++row) {
        auto* cell = qobject_cast<SettingItemViewCell*>(screen->settingTable->cellForRowAtIndexPath(IndexPath::indexPathForRow(row, 0)));
        out << (cell ? cell->tipLabel->text() : u"<none>"_s);
    }
    return out;
}

// The file is filled with 'x' bytes. An ASSERT inside a void helper only leaves the helper, so a
// failed open lets the test go on with an empty cache.
void fillCache(const QString& dir, qint64 bytes) {
    QDir().mkpath(dir + u"/data7"_s);
    QFile f(dir + u"/data7/picture.png"_s);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
}

QString screenshotPath() {
    // The environment variable, when set, decides where the screenshot goes; otherwise it is
    // written next to the test binary.
    const QString dir = qEnvironmentVariableIsSet("TROVU_SCREENSHOT_DIR")
                            ? qEnvironmentVariable("TROVU_SCREENSHOT_DIR")
                            : QCoreApplication::applicationDirPath() + u"/screenshots"_s;
    QDir().mkpath(dir);
    return dir + u"/settings.png"_s;
}

}  // namespace

class SettingsScreenTest : public BaseTest {};

TEST_F(SettingsScreenTest, RowsShowTheCurrentValues) {
    struct Case {
        const char* what;
        qint64 rate, notify, font, cacheBytes;
        QStringList tips;
    };
    // The cache row shows megabytes with two decimals: 1572864 bytes is 1572864 / 1048576 =
    // 1.50MB, and 10 bytes rounds down to 0.00MB. The resync and offline-map rows show no value
    // text, and a rate of 0 shows the manual-refresh text instead of a number of seconds.
    const Case cases[] = {
        {"defaults", 10, 0, 0, 0, {u"10秒"_s, u"不提醒"_s, u"默认"_s, QString(), u"0.00MB"_s, QString()}},
        {"chosen", 5, 3, 1, 1572864, {u"5秒"_s, u"距离3站"_s, u"加大"_s, QString(), u"1.50MB"_s, QString()}},
        {"manual refresh", 0, 5, 0, 10, {u"手动刷新"_s, u"距离5站"_s, u"默认"_s, QString(), u"0.00MB"_s, QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied in every case so one case's file does not add to the next case's size.
        ImageCache::shared().clearDisk();
        if (c.cacheBytes) fillCache(cacheDir.path(), c.cacheBytes);
        app->rate = c.rate;
        app->notify = c.notify;
        app->appFontSize = c.font;
        // A new screen per case, built after the values are set, since the rows read them when the
        // screen is shown.
        auto* screen = new SettingViewController();
        show(screen);
        EXPECT_EQ(tips(screen), c.tips);
        EXPECT_EQ(screen->settings.size(), 6);
        EXPECT_EQ(screen->settingTable->rectForRowAtIndexPath(IndexPath::indexPathForRow(0, 0)).height(), 58);
    }
    const QStringList titles{u"刷新频率"_s, u"提醒设置"_s, u"字体大小"_s, u"重新同步站点及线路数据"_s, u"清理缓存"_s, u"离线地图"_s};
    const QStringList comments{u"设置实时数据的刷新频率"_s, u"设置距离几站进行响铃提醒"_s, u"设置软件字体默认大小"_s,
                               u"可从服务端下载最新数据并保存在手机上"_s, u"清理图片等资源，释放手机空间"_s,
                               u"下载各城市的离线地图，节约流量"_s};
    for (const QString& text : titles + comments) EXPECT_TRUE(driver().isShowing(text)) << text.toStdString();
    // A rate of 0 means no timed refresh at all, while 10 means every 10 seconds.
    EXPECT_EQ(SettingsChoices::refreshInterval(0), std::nullopt);
    EXPECT_EQ(SettingsChoices::refreshInterval(10), 10.0);
}

TEST_F(SettingsScreenTest, FollowsTheSettingsNotificationsWhileItExists) {
    auto* screen = new SettingViewController();
    show(screen);
    app->rate = 15;
    app->notify = 2;
    // Only rateChanged is posted, yet both the rate and reminder rows must show the new values.
    NotificationCenter::defaultCenter().postNotificationName(u"rateChanged"_s, 15);
    EXPECT_EQ(tips(screen).mid(0, 2), (QStringList{u"15秒"_s, u"距离2站"_s}));
}

TEST_F(SettingsScreenTest, PushedShownTappedAndPoppedWithAScreenshot) {
    auto* home = new PlainScreen(u"Home"_s, &log);
    UINavigationController* nav = show(home);
    // 3 * 1048576 + 524288 = 3670016 bytes, which the cache row shows as 3.50MB.
    fillCache(cacheDir.path(), 3 * 1024 * 1024 + 512 * 1024);
    app->rate = 10;
    app->notify = 2;
    auto* screen = new SettingViewController();
    // Becomes null once the screen is deleted, which is how the pop at the end is shown to free
    // it.
    QPointer<SettingViewController> alive(screen);
    nav->pushViewController(screen, true);
    driver().settle();
    EXPECT_EQ(driver().topScreen(), screen);
    EXPECT_EQ(app->currentView, screen);
    EXPECT_EQ(tips(screen), (QStringList{u"10秒"_s, u"距离2站"_s, u"默认"_s, QString(), u"3.50MB"_s, QString()}));

    const QString path = screenshotPath();
    QFile::remove(path);
    ASSERT_TRUE(driver().saveScreenshot(path)) << path.toStdString();
    const QImage shot(path);
    // Dividing by the device pixel ratio gives the logical size, so the check holds on
    // high-density screens too.
    EXPECT_EQ(shot.size() / shot.devicePixelRatio(), QSize(UIWindow::kWidth, UIWindow::kHeight));
    std::printf("settings screenshot: %s\n", qPrintable(path));

    // The reminder row opens its sheet; the choice shows in the row.
    ASSERT_TRUE(driver().tap(u"提醒设置"_s));
    // The marked button is the current choice: notify is 2, so index 2.
    EXPECT_EQ(ScreenDriver::lastActionSheet().destructiveIndex, 2);
    ASSERT_TRUE(driver().tapActionSheetButton(u"距离4站"_s));
    EXPECT_EQ(tips(screen).at(SettingViewController::NotifyRow), u"距离4站"_s);

    ASSERT_TRUE(driver().tap(u"刷新频率"_s));
    // Cancelling the sheet leaves the rate as it was.
    ASSERT_TRUE(driver().tapActionSheetButton(u"返回"_s));
    EXPECT_EQ(app->rate, 10);

    ASSERT_TRUE(driver().tap(u"字体大小"_s));
    ASSERT_TRUE(driver().tapActionSheetButton(u"加大"_s));
    EXPECT_EQ(tips(screen).at(SettingViewController::FontRow), u"加大"_s);

    // Clearing the picture cache.
    ASSERT_TRUE(driver().tap(u"清理缓存"_s));
    EXPECT_EQ(driver().currentToast(), u"清理缓存完成"_s);
    EXPECT_EQ(ImageCache::shared().diskSize(), 0);
    // Clearing empties the cache but keeps its directory.
    EXPECT_TRUE(QDir(cacheDir.path()).exists());
    EXPECT_EQ(tips(screen).at(SettingViewController::CacheRow), u"0.00MB"_s);

    // Resynchronising: the progress shows while the requests are out (here they fail: the
    // city has no server) and goes when none is left.
    ASSERT_TRUE(driver().tap(u"重新同步站点及线路数据"_s));
    EXPECT_TRUE(ProgressHUD::isShown());
    EXPECT_EQ(ProgressHUD::status(), u"数据加载中,请稍候..."_s);
    // The requests finish first; the progress is then given up to the resync limit before it must
    // be gone.
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return !app->isCheckingLocalData(); }));
    RunLoop::advance(SettingViewController::kResyncLimitSeconds);
    EXPECT_FALSE(ProgressHUD::isShown());

    // Offline maps through the screen factory.
    ScreenFactory::registerScreen(u"OfflineDetailViewController"_s, [] { return new PlainScreen(u"Offline"_s); });
    ASSERT_TRUE(driver().tap(u"离线地图"_s));
    EXPECT_EQ(driver().topScreen()->title(), u"离线地图"_s);
    EXPECT_TRUE(driver().topScreen()->hidesBottomBarWhenPushed());
    ASSERT_TRUE(driver().tap(u"backButton"_s));
    EXPECT_EQ(driver().topScreen(), screen);
    ScreenFactory::clear();

    log.clear();
    ASSERT_TRUE(driver().tap(u"backButton"_s));
    driver().settle();
    EXPECT_EQ(driver().topScreen(), home);
    // After the pop the settings screen has been deleted, and Home only appears again.
    EXPECT_FALSE(alive);
    EXPECT_EQ(log.join(u' '), u"Home.willAppear Home.didAppear"_s);
    EXPECT_TRUE(Analytics::shared().pageViews.contains(u"begin:SettingViewController"_s));
    EXPECT_TRUE(Analytics::shared().pageViews.contains(u"end:SettingViewController"_s));
}
