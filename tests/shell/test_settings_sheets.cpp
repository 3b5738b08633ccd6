/*
 * Opens the rate, reminder and font-size sheets (tags 1 to 3) from a plain screen, reads what was
 * shown through ScreenDriver::lastActionSheet and answers through the driver. A choice sets the
 * value on app, writes the whole configs map to the "config" document and posts rateChanged or
 * notifyChanged when the rate or reminder really changes. Cancel changes and writes nothing. A
 * write that fails on a full disk keeps the old file but the new value for the run. FontScale
 * carries the font choice to labels.
 */
#include "base_fixture.h"

#include "platform/DocumentStore.h"
#include "platform/ui/UIActionSheet.h"
#include "shell/LocalFiles.h"
#include "shell/SettingsChoices.h"
#include "support/FullDisk.h"

#include <QLabel>

using namespace Qt::StringLiterals;

class SettingsSheetsTest : public BaseTest {
protected:
    // Empty when no config document is stored.
    std::optional<QVariantMap> configFile() { return LocalFiles::loadDictionary(u"config"_s); }
};

TEST_F(SettingsSheetsTest, EachSheetMarksTheCurrentChoice) {
    struct Case {
        const char* what;
        int tag;
        qint64 rate, notify, font;
        int marked;
    };
    // marked is the expected highlighted index. Rates 5, 10 and 15 are choices 0 to 2, while 0 and
    // 7 are not in the list, so nothing is marked (-1). Reminder and font values equal their
    // index.
    const Case cases[] = {
        {"rate 5", 1, 5, 0, 0, 0},          {"rate 10", 1, 10, 0, 0, 1},       {"rate 15", 1, 15, 0, 0, 2},
        {"rate 0 (manual)", 1, 0, 0, 0, -1}, {"rate 7", 1, 7, 0, 0, -1},
        {"notify 0", 2, 10, 0, 0, 0},       {"notify 3", 2, 10, 3, 0, 3},      {"notify 5", 2, 10, 5, 0, 5},
        {"font 0", 3, 10, 0, 0, 0},         {"font 1", 3, 10, 0, 1, 1},
    };
    auto* screen = new PlainScreen(u"S"_s);
    show(screen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app->rate = c.rate;
        app->notify = c.notify;
        app->appFontSize = c.font;
        if (c.tag == 1) screen->showRateConfigActionSheet();
        if (c.tag == 2) screen->showNotifyConfigActionSheet();
        if (c.tag == 3) screen->showAppFontSizeConfigActionSheet();
        const UIRecord sheet = ScreenDriver::lastActionSheet();
        QStringList buttons = SettingsChoices::buttonTitles(c.tag);
        // The cancel button is added after the choices, so it is always the last one.
        buttons << u"返回"_s;
        EXPECT_EQ(sheet.title, QString());
        EXPECT_EQ(sheet.buttons, buttons);
        EXPECT_EQ(sheet.cancelIndex, buttons.size() - 1);
        EXPECT_EQ(sheet.destructiveIndex, c.marked);
        EXPECT_EQ(sheet.tag, c.tag);
        // Only one sheet at a time: cancelling closes it before the next case opens another.
        ASSERT_EQ(UIActionSheet::visibleSheets().size(), 1);
        ASSERT_TRUE(driver().tapActionSheetButton(u"返回"_s));
    }
    EXPECT_EQ(SettingsChoices::buttonTitles(2).at(3), u"距离3站"_s);
    EXPECT_EQ(SettingsChoices::buttonTitles(2).at(0), u"不提醒"_s);
    EXPECT_EQ(SettingsChoices::buttonTitles(3).at(1), u"加大"_s);
    // Every case above was cancelled.
    EXPECT_FALSE(configFile().has_value());   // cancelling wrote nothing
}

TEST_F(SettingsSheetsTest, AChoiceIsStoredAndAnnouncedAndCancelChangesNothing) {
    struct Case {
        const char* what;
        int tag;
        QString button;
        const char* key;
        qint64 value;          // stored value; -1: nothing stored
        const char* notice;    // posted notification, or null
    };
    // Choosing 15 again still stores it but posts nothing. The font choice posts neither
    // notification.
    const Case cases[] = {
        {"rate 5", 1, u"5秒"_s, "rate", 5, "rateChanged"},
        {"rate 15", 1, u"15秒"_s, "rate", 15, "rateChanged"},
        {"rate unchanged", 1, u"15秒"_s, "rate", 15, nullptr},
        {"rate cancelled", 1, u"返回"_s, "rate", -1, nullptr},
        {"reminder 3", 2, u"距离3站"_s, "notify", 3, "notifyChanged"},
        {"reminder off", 2, u"不提醒"_s, "notify", 0, "notifyChanged"},
        {"reminder cancelled", 2, u"返回"_s, "notify", -1, nullptr},
        {"font larger", 3, u"加大"_s, "appFontSize", 1, nullptr},
        {"font cancelled", 3, u"返回"_s, "appFontSize", -1, nullptr},
    };
    // The returned lists collect the payload of each matching notification and are emptied per
    // case.
    QVariantList& rateChanged = observe(u"rateChanged"_s);
    QVariantList& notifyChanged = observe(u"notifyChanged"_s);
    auto* screen = new PlainScreen(u"S"_s);
    show(screen);
    app->rate = 10;
    app->notify = 1;
    app->configs = {{u"rate"_s, 10}, {u"notify"_s, 1}, {u"appFontSize"_s, 0}, {u"vercode"_s, 7}, {u"other"_s, u"kept"_s}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rateChanged.clear();
        notifyChanged.clear();
        // Removed every time, so a file afterwards must have been written by this case.
        DocumentStore::instance().removeFile(u"config"_s);
        const QVariantMap before = app->configs;
        if (c.tag == 1) screen->showRateConfigActionSheet();
        if (c.tag == 2) screen->showNotifyConfigActionSheet();
        if (c.tag == 3) screen->showAppFontSizeConfigActionSheet();
        ASSERT_TRUE(driver().tapActionSheetButton(c.button));

        const auto file = configFile();
        if (c.value < 0) {
            EXPECT_EQ(app->configs, before);
            EXPECT_FALSE(file.has_value());
        } else {
            ASSERT_TRUE(file.has_value());
            // The whole map is written, keys such as vercode and other included, not only the
            // changed setting.
            EXPECT_EQ(*file, app->configs);   // written whole
            EXPECT_EQ(file->value(QLatin1String(c.key)).toLongLong(), c.value);
            EXPECT_EQ(file->value(u"other"_s).toString(), u"kept"_s);
        }
        const QString notice = c.notice ? QString::fromLatin1(c.notice) : QString();
        EXPECT_EQ(rateChanged.size(), notice == u"rateChanged"_s ? 1 : 0);
        EXPECT_EQ(notifyChanged.size(), notice == u"notifyChanged"_s ? 1 : 0);
    }
    // The last choice made for each setting, before cancels.
    EXPECT_EQ(app->rate, 15);
    EXPECT_EQ(app->notify, 0);
    EXPECT_EQ(app->appFontSize, 1);
    EXPECT_EQ(FontScale::appFontSize(), 1);

    // Reloading the file gives the same settings.
    ASSERT_TRUE(SettingsChoices::apply(*app, SettingsChoices::kNotifyTag, 0));
    // Everything is cleared so the reload alone must bring each value back.
    app->rate = app->notify = app->appFontSize = -1;
    app->configs.clear();
    LocalFiles::reloadConfigs(*app);
    EXPECT_EQ(app->rate, 15);
    EXPECT_EQ(app->notify, 0);
    EXPECT_EQ(app->appFontSize, 1);
    // vercode comes back only because the configs map was written whole.
    EXPECT_EQ(app->vercode, 7);
}

TEST_F(SettingsSheetsTest, AFailedWriteKeepsTheOldFileAndTheNewValueForTheRun) {
    app->rate = 10;
    app->configs = {{u"rate"_s, 10}};
    // The old file on disk, holding rate 10.
    ASSERT_TRUE(LocalFiles::saveConfigs(*app));
    auto* screen = new PlainScreen(u"S"_s);
    show(screen);
    {
        // Writes fail while this object lives, and it is destroyed at the end of the block.
        FullDisk full(16);   // less than the file
        screen->showRateConfigActionSheet();
        // Choice 0 of the rate sheet is 5 seconds.
        ASSERT_TRUE(driver().tapActionSheetButton(SettingsChoices::buttonTitles(SettingsChoices::kRateTag).at(0)));
    }
    EXPECT_EQ(app->rate, 5);
    const auto file = configFile();
    ASSERT_TRUE(file.has_value());
    // The failed write left the earlier file unchanged.
    EXPECT_EQ(file->value(u"rate"_s).toLongLong(), 10);
}

TEST_F(SettingsSheetsTest, TheFontSizeReachesLabels) {
    auto* screen = new PlainScreen(u"S"_s);
    auto* label = new QLabel(u"刷新频率"_s, screen);
    QFont f = label->font();
    f.setPointSizeF(15);
    label->setFont(f);
    // The label starts at 15 points, grows when the larger size is chosen, and returns exactly to
    // 15 on the default.
    FontScale::install();
    show(screen);
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 15);
    screen->showAppFontSizeConfigActionSheet();
    ASSERT_TRUE(driver().tapActionSheetButton(u"加大"_s));
    EXPECT_GT(label->font().pointSizeF(), 15);
    screen->showAppFontSizeConfigActionSheet();
    ASSERT_TRUE(driver().tapActionSheetButton(u"默认"_s));
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 15);
}
