/*
 * Checks two screen behaviours with the running build pinned to 300. The first is the new-version
 * alert, which appears only when the offered vercode is a whole number above both the build and
 * the version recorded as put off. In that alert, the later button records the version in memory
 * and in the config file, while the update button opens the store page and records nothing. The
 * second is the share sheet, which replaces unusable title, text and url values with the app name,
 * store link and logo. It reports a finished share only to a screen that is still shown.
 */
#include "base_fixture.h"

#include "platform/ui/UIAlertView.h"
#include "shell/LocalFiles.h"

using namespace Qt::StringLiterals;

namespace {
// The store page that the update button opens and that the share sheet falls back to; the tests
// compare against it exactly.
const QString kStore = u"https://apps.trovu.example/app/id495755131"_s;
}

class BaseVersionShareTest : public BaseTest {
protected:
    void SetUp() override {
        BaseTest::SetUp();
        // Keeps the real build version so TearDown can restore it; every case below is judged
        // against build 300.
        previousBuild = BundleInfo::mainBundle().buildVersion;
        BundleInfo::mainBundle().buildVersion = u"300"_s;
    }
    void TearDown() override {
        BundleInfo::mainBundle().buildVersion = previousBuild;
        BaseTest::TearDown();
    }
    QString previousBuild;
};

TEST_F(BaseVersionShareTest, TheNewVersionAlertShowsOnlyForANewerUnrecordedVersion) {
    struct Case {
        const char* what;
        QString vercode;
        qint64 recorded;
        bool shows;
    };
    // recorded is app->vercode before the check, the version last put off. An alert shows only for
    // a whole-number vercode above both 300 and recorded: 321 over a recorded 320 shows, while 320
    // over 320 does not, and neither does 3.2.
    const Case cases[] = {
        {"newer", u"320"_s, 0, true},
        {"the running one", u"300"_s, 0, false},
        {"older", u"299"_s, 0, false},
        {"not a number", u"3.2"_s, 0, false},
        {"newer but put off", u"320"_s, 320, false},
        {"newer than the one put off", u"321"_s, 320, true},
    };
    PlainScreen screen(u"S"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the recorder so that lastAlert reflects this case alone; an empty kind means no
        // alert was shown.
        UIRecorder::clear();
        app->vercode = c.recorded;
        screen.checkAppVersionAndAlert({{u"vercode"_s, c.vercode}, {u"summary"_s, u"1. 实时公交更准确"_s}});
        const UIRecord alert = ScreenDriver::lastAlert();
        EXPECT_EQ(!alert.kind.isEmpty(), c.shows);
        if (c.shows) {
            EXPECT_EQ(alert.title, u"发现新版本"_s);
            EXPECT_EQ(alert.text, u"1. 实时公交更准确"_s);
            EXPECT_EQ(alert.buttons, (QStringList{u"以后再说"_s, u"现在更新"_s}));
        }
        // Deletes any alert a showing case left and lets the deletions run, so the next case
        // starts with none visible.
        for (UIAlertView* a : UIAlertView::visibleAlerts()) a->deleteLater();
        driver().settle();
    }
}

TEST_F(BaseVersionShareTest, UpdateOpensTheStorePageAndLaterRecordsTheVersion) {
    auto* screen = new PlainScreen(u"S"_s);
    show(screen);
    app->versionInfo = {{u"vercode"_s, u"320"_s}, {u"summary"_s, u"新版本"_s}};
    // A config that already holds rate lets the test check that recording vercode keeps the other
    // keys in the file.
    app->configs = {{u"rate"_s, 10}};
    screen->checkAppVersionAndAlert(app->versionInfo);
    ASSERT_TRUE(driver().tapAlertButton(u"现在更新"_s));
    EXPECT_EQ(URLOpener::opened(), QList<QUrl>{QUrl(kStore)});
    // Updating records nothing, so the same alert can show again on the next check.
    EXPECT_EQ(app->vercode, 0);

    screen->checkAppVersionAndAlert(app->versionInfo);
    ASSERT_TRUE(driver().tapAlertButton(u"以后再说"_s));
    EXPECT_EQ(app->vercode, 320);
    EXPECT_EQ(app->configs.value(u"vercode"_s).toLongLong(), 320);
    const auto file = LocalFiles::loadDictionary(u"config"_s);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->value(u"vercode"_s).toLongLong(), 320);
    EXPECT_EQ(file->value(u"rate"_s).toLongLong(), 10);
}

TEST_F(BaseVersionShareTest, TheShareSheetFillsWhatIsMissingAndReportsTheResultToALiveScreen) {
    auto* screen = new PlainScreen(u"S"_s);
    UINavigationController* nav = show(screen);
    // An empty title, the text "undefined" and a javascript: url are all replaced. The title
    // becomes the app name, the url becomes the store page, and the text holds the name twice and
    // ends with the store link.
    screen->shareWithSubject(u""_s, u"undefined"_s, u"javascript:alert(1)"_s);
    ASSERT_EQ(ShareService::shared().presentedSheets.size(), 1);
    const ShareService::ShareContent first = ShareService::shared().presentedSheets.at(0);
    EXPECT_EQ(first.title, u"Trovu"_s);
    EXPECT_EQ(first.url, kStore);
    EXPECT_EQ(first.text.count(u"Trovu"_s), 2);
    EXPECT_TRUE(first.text.endsWith(kStore));
    EXPECT_EQ(first.imageName, u"logo"_s);
    EXPECT_EQ(ShareService::shared().wxUrl, kStore);

    // The result reaches the screen on a later turn of the run loop, so its log line appears only
    // after settle.
    ASSERT_TRUE(ShareService::shared().completeShare(u"wxsession"_s));
    EXPECT_FALSE(logged(u"share to sns name is wxsession"_s));   // on a later turn
    driver().settle();
    EXPECT_TRUE(logged(u"share to sns name is wxsession"_s));

    // Usable values pass through to the sheet unchanged.
    screen->shareWithSubject(u"B1路"_s, u"一起坐B1路"_s, u"https://news.trovu.example/a?id=1"_s);
    const ShareService::ShareContent second = ShareService::shared().presentedSheets.at(1);
    EXPECT_EQ(second.title, u"B1路"_s);
    EXPECT_EQ(second.text, u"一起坐B1路"_s);
    EXPECT_EQ(second.url, u"https://news.trovu.example/a?id=1"_s);

    // A screen gone before the result hears nothing (and nothing breaks).
    auto* other = new PlainScreen(u"Other"_s);
    // This screen starts a share and is then popped and settled away before the qq result is
    // delivered; that result must log nothing.
    nav->pushViewController(other, false);
    other->shareWithSubject({}, {}, {});
    nav->popViewControllerAnimated(false);
    driver().settle();
    // Cleared so that only lines produced after the qq result count.
    logLines.clear();
    ASSERT_TRUE(ShareService::shared().completeShare(u"qq"_s));
    driver().settle();
    EXPECT_FALSE(logged(u"share to sns name is qq"_s));
}
