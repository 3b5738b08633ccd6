// Registration, automatic sign-in, the signed-in user across a restart, sign-out, refusals and
// network failures, through the real wiring against the in-process simulator.
#include "account_fixture.h"

#include "platform/DocumentStore.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UITextField.h"
#include "protocol/Conventions.h"
#include "protocol/MD5.h"
#include "services/account/UserLoginViewController.h"
#include "services/account/UserModifyInfoViewController.h"
#include "support/FullDisk.h"

#include <QFileInfo>
#include <QProcess>

namespace {

// Tests drive the screens through `driver` by object name or visible text. watch() records one
// entry per post of a notification: the mobile in the stored user file at that moment, a bar, then
// the notice's redirect. An entry like "13912345678|" therefore shows that the file was already
// written when the post went out.
class AccountFlow : public AccountFixture {
protected:
    // The More tab's user-centre row, then the screen it opened.
    void openUserCenterRow() {
        // Taps the row by its visible text. settle() lets the pushed screen come up before callers
        // check topName().
        ASSERT_TRUE(driver->tap(QStringLiteral("用户中心")));
        settle();
    }
    // Returns only whether the tap reached the login button, not whether sign-in succeeded.
    // Callers wait on app().user or on a toast for the outcome.
    bool signInByHand(const QString& mobile, const QString& password) {
        driver->type("mobileTextField", mobile);
        driver->type("passwordTextField", password);
        return driver->tap("loginButton");
    }
    // Started on the More tab and signed in by hand as the demo user.
    [[nodiscard]] bool signedInAsDemo() {
        startOnMore();
        openUserCenterRow();
        // Each step returns false on failure so callers can wrap the whole helper in ASSERT_TRUE.
        // The wait below ends once app().user has been filled from the reply.
        if (!signInByHand(UserCenterService::kDemoMobile, UserCenterService::kDemoPassword)) return false;
        if (!waitFor([&] { return !app().user.isEmpty(); })) return false;
        settle();
        return true;
    }
    // On the profile form of the demo user: a code asked for and typed, the nickname 新名字 and
    // 女 chosen, and the change sent.
    void sendProfileChange() {
        // Expects UserModifyInfoViewController to be showing the demo user. The helper uses
        // ASSERTs, so it returns void and callers wrap it in ASSERT_NO_FATAL_FAILURE to stop on a
        // failed step.
        const QString demo = UserCenterService::kDemoMobile;
        ASSERT_TRUE(driver->tap("getRandCodeButton"));
        // The code exists only after the service has handled the request. Waiting here keeps
        // lastCode() from being read while it is still empty.
        ASSERT_TRUE(waitFor([&] { return !userCenter->lastCode(demo, "modify").isEmpty(); }));
        driver->type("randCodeTextField", userCenter->lastCode(demo, "modify"));
        driver->type("nickNameTextField", QStringLiteral("新名字"));
        ASSERT_TRUE(driver->tap(QStringLiteral("女")));
        ASSERT_TRUE(driver->tap("updateInfoButton"));
    }
    // Gives an empty list when nothing has been posted under that name, or when the name was never
    // watched.
    [[nodiscard]] QStringList posted(const QString& name) const { return m_posted.value(name); }
    void watch(const QString& name) {
        NotificationCenter::defaultCenter().addObserver(&m_observer, name, [this, name](const Notification& n) {
            // What the file holds at the moment of the post.
            const auto saved = LocalFiles::loadUser();
            // "-" stands for no stored user. "-|" therefore means the file was already removed
            // when the notice was posted.
            m_posted[name] << (saved ? saved->value("mobile").toString() : QStringLiteral("-")) + "|" +
                                  n.object.toMap().value("redirect").toString();
        });
    }
    // Used as the observer for every addObserver call in these tests, including the tests' own
    // listeners.
    QObject m_observer;
    QMap<QString, QStringList> m_posted;
};

TEST_F(AccountFlow, RegisterWithTheCodeSignsInKeepsTheUserAcrossARestartAndSignsOut) {
    startOnMore();
    watch("loginSuccess");
    watch("logoutSuccess");
    openUserCenterRow();
    // No user is signed in yet, so the user-centre row leads to the login screen.
    ASSERT_EQ(topName(), "UserLoginViewController");
    EXPECT_TRUE(driver->isShowing(QStringLiteral("请登录")));
    EXPECT_EQ(driver->find<UITextField>("passwordTextField")->echoMode(), QLineEdit::Password);
    ASSERT_TRUE(driver->tap("registerButton"));
    settle();
    ASSERT_EQ(topName(), "UserRegisterViewController");

    // Both values contain characters that carry meaning in a query string. The checks below show
    // that they reach the service unaltered.
    const QString mobile = "13912345678", password = "p#ss+w&rd";
    QVariantMap registered;
    // Keeps the object of the registration notice, so the test can later check which password form
    // it carries.
    NotificationCenter::defaultCenter().addObserver(&m_observer, "registerSuccess",
                                                    [&](const Notification& n) { registered = n.object.toMap(); });
    driver->type("mobileTextField", mobile);
    ASSERT_TRUE(driver->tap("getRandCodeButton"));
    ASSERT_TRUE(waitForToast(QStringLiteral("验证码已发送，请注意查收")));
    EXPECT_EQ(topName(), "UserRegisterViewController");   // a code reply leaves the screen open
    // The registration form uses other field names than the login form (randCodeField,
    // passwordField). The code is read from the simulator's record for this mobile under "reg".
    driver->type("randCodeField", userCenter->lastCode(mobile, "reg"));
    driver->type("nickNameField", "a&sex=2");
    driver->type("passwordField", password);
    driver->type("repasswordField", password);
    EXPECT_EQ(driver->find<UITextField>("repasswordField")->echoMode(), QLineEdit::Password);
    ASSERT_TRUE(driver->tap("submitButton"));   // no sex chosen
    // Registration is followed by an automatic sign-in. The wait ends when app().user has been
    // filled.
    ASSERT_TRUE(waitFor([&] { return !app().user.isEmpty(); }));
    settle();

    // The service got the values unchanged, sex "保密" rather than -1, and a digest as password.
    EXPECT_EQ(userCenter->account(mobile).value("cnname").toString(), "a&sex=2");
    EXPECT_EQ(userCenter->account(mobile).value("sex").toString(), "0");
    // The service stores the MD5 digest it was sent. Checking against md5(password) shows the
    // client hashed the password before sending it.
    EXPECT_TRUE(userCenter->checkPassword(mobile, MD5::md5(password)));
    EXPECT_EQ(app().user.value("mobile").toString(), mobile);
    EXPECT_EQ(app().user.value("cnname").toString(), "a&sex=2");
    EXPECT_EQ(LocalFiles::loadUser().value_or(QVariantMap()).value("mobile").toString(), mobile);
    // The part after the bar is empty because this registration reply named no redirect.
    EXPECT_EQ(posted("loginSuccess"), QStringList{mobile + "|"});   // "personal" written before the post
    // The registration's notice carries the digest that was sent, never the typed password.
    EXPECT_EQ(registered.value("mobile").toString(), mobile);
    EXPECT_EQ(registered.value("password").toString(), MD5::md5(password));
    // The city code comes from the city that startOnMore settled on.
    EXPECT_EQ(registered.value("citycode").toString(), "0592");
    EXPECT_EQ(topName(), "MoreViewController");
    EXPECT_FALSE(ProgressHUD::isShown());
    // Nothing of the password, its digest or a request address in the log.
    for (const QString& line : logLines) {
        // Every captured log line is scanned for the typed password, its digest and any
        // user-centre path.
        EXPECT_FALSE(line.contains(password) || line.contains(MD5::md5(password)) || line.contains("/user/"))
            << line.toStdString();
    }

    // The next bus-server request names the user.
    const auto before = bus->requests().size();
    // This row's screen sends a request to the simulated bus server, which has data-traffic
    // handlers registered by the fixture. Counting requests first isolates the one this tap
    // causes.
    ASSERT_TRUE(driver->tap(QStringLiteral("流量套餐")));
    ASSERT_TRUE(waitFor([&] { return bus->requests().size() > before; }));
    EXPECT_EQ(bus->requests().last().header(Conventions::Header::kPhoneId), mobile.toUtf8());
    ASSERT_TRUE(waitFor([&] { return topName() == "KKMyOrderController"; }));

    // A full stop and start: the signed-in user can only come back from the stored file.
    stop();
    startOnMore();
    EXPECT_EQ(app().user.value("mobile").toString(), mobile);
    openUserCenterRow();
    // A user is signed in now, so the same row opens the user centre instead of the login screen.
    ASSERT_EQ(topName(), "UserCenterViewController");
    EXPECT_EQ(driver->text("cnNameLabel"), "a&sex=2");
    EXPECT_EQ(driver->text("mobileLabel"), mobile);
    ASSERT_TRUE(driver->tap("logoutButton"));
    settle();
    EXPECT_TRUE(app().user.isEmpty());
    EXPECT_FALSE(LocalFiles::loadUser().has_value());
    EXPECT_EQ(posted("logoutSuccess"), QStringList{"-|"});
    EXPECT_EQ(topName(), "MoreViewController");
}

TEST_F(AccountFlow, AServersNicknameWithControlCharactersIsCleanedAndTheUserStored) {
    startOnMore();
    openUserCenterRow();
    // NUL, bell, a line break and a direction override in the nickname; a line break in the time.
    userCenter->setOverride("/user/login", 200,
                            R"({"returnCode":"000000","returnMsg":"ok","data":{"mobile":"13800138000",)"
                            R"("cnname":"a\u0000b\u0007c\r\nd\u202Ee","sex":"1","regtime":"2026-01-01\n12:00"}})");
    ASSERT_TRUE(signInByHand(UserCenterService::kDemoMobile, UserCenterService::kDemoPassword));
    ASSERT_TRUE(waitFor([&] { return !app().user.isEmpty(); }));
    EXPECT_EQ(app().user.value("cnname").toString(), "abc de");
    // A line break inside the time becomes a space in the same way.
    EXPECT_EQ(app().user.value("regtime").toString(), "2026-01-01 12:00");
    // Stored, and in a file that a standard reader takes.
    const auto saved = LocalFiles::loadUser();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->value("cnname").toString(), "abc de");
    // Python's plistlib reads the stored file on its own. A non-zero exit or a different printed
    // name would mean the file is not a property list a standard reader accepts.
    QProcess python;
    python.start("python3", {"-c", "import plistlib,sys; print(plistlib.load(open(sys.argv[1],'rb'))['cnname'])",
                             DocumentStore::instance().pathFor("personal")});
    ASSERT_TRUE(python.waitForStarted(10000)) << "no python3 to read the file (scripts/install-deps.sh installs it)";
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(), "abc de");
}

// Sizes traced: 20,000 × "名" plus 80,000 × 'n' gives 100,000 characters, about 140,000 UTF-8
// bytes. The regtime adds 40,000 characters, which keeps the whole reply under 262,144 bytes.
TEST_F(AccountFlow, AServersNicknameOfAHundredThousandCharactersIsStoredCut) {
    startOnMore();
    openUserCenterRow();
    // 100,000 characters (the reply stays within the client's 256 KiB).
    userCenter->setOverride("/user/login", 200,
                            R"({"returnCode":"000000","returnMsg":"ok","data":{"mobile":"13800138000","cnname":")" +
                                QByteArray("名").repeated(20000) + QByteArray(80000, 'n') +
                                R"(","sex":"1","regtime":")" + QByteArray("2026").repeated(10000) + R"("}})");
    ASSERT_TRUE(signInByHand(UserCenterService::kDemoMobile, UserCenterService::kDemoPassword));
    ASSERT_TRUE(waitFor([&] { return !app().user.isEmpty(); }));
    // Only the first 256 characters are kept, and all of those are 名. The time is cut the same
    // way: 256 characters are "2026" × 64.
    EXPECT_EQ(app().user.value("cnname").toString(), QString(256, u'名'));
    EXPECT_EQ(app().user.value("regtime").toString(), QString("2026").repeated(64));
    const auto saved = LocalFiles::loadUser();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->value("cnname").toString(), QString(256, u'名'));
    // The cuts keep the stored file under 4096 bytes.
    EXPECT_LT(QFileInfo(DocumentStore::instance().pathFor("personal")).size(), 4096);
}

TEST_F(AccountFlow, ASignInThatCannotBeStoredSaysSoAndKeepsTheStoredFile) {
    startOnMore();
    watch("loginSuccess");
    openUserCenterRow();
    // What an earlier run left in "personal" stays as it was.
    const QVariantMap earlier{{"mobile", UserCenterService::kDemoMobile}, {"cnname", "旧"}, {"sex", "0"}, {"regtime", ""}};
    ASSERT_TRUE(LocalFiles::saveUser(earlier));
    // Raw bytes of the earlier file, so later checks compare it byte for byte.
    const auto before = DocumentStore::instance().readFile("personal");
    {
        // The disk stays full only inside the braces. The second attempt below runs with room
        // again.
        FullDisk full(16);
        ASSERT_TRUE(signInByHand(UserCenterService::kDemoMobile, UserCenterService::kDemoPassword));
        ASSERT_TRUE(waitForToast(QStringLiteral("登录失败：登录信息无法保存到本机，请检查存储空间后重试")));
    }
    settle();
    EXPECT_FALSE(ProgressHUD::isShown());
    EXPECT_TRUE(app().user.isEmpty());
    // A failed save gives neither a loginSuccess post nor a signed-in user. The screen stays on
    // login with the earlier file kept.
    EXPECT_TRUE(posted("loginSuccess").isEmpty());
    EXPECT_EQ(topName(), "UserLoginViewController");
    EXPECT_EQ(DocumentStore::instance().readFile("personal"), before);

    // With room again the same sign-in goes through.
    ASSERT_TRUE(signInByHand(UserCenterService::kDemoMobile, UserCenterService::kDemoPassword));
    ASSERT_TRUE(waitFor([&] { return !app().user.isEmpty(); }));
    EXPECT_EQ(posted("loginSuccess").size(), 1);
    // The successful sign-in rewrote the file.
    EXPECT_NE(DocumentStore::instance().readFile("personal"), before);
}

TEST_F(AccountFlow, AProfileChangeThatCannotBeStoredSaysSoAndKeepsTheStoredFile) {
    const QString demo = UserCenterService::kDemoMobile;
    ASSERT_TRUE(signedInAsDemo());
    const QVariantMap signedIn = app().user;
    const auto before = DocumentStore::instance().readFile("personal");
    openUserCenterRow();
    ASSERT_TRUE(driver->tap("editButton"));
    settle();
    ASSERT_EQ(topName(), "UserModifyInfoViewController");
    {
        FullDisk full(16);
        ASSERT_NO_FATAL_FAILURE(sendProfileChange());
        ASSERT_TRUE(waitForToast(QStringLiteral("修改失败：资料无法保存到本机，请检查存储空间后重试")));
    }
    settle();
    // The service has applied the change while the local user and file have not. The test accepts
    // this split and checks both sides.
    EXPECT_EQ(userCenter->account(demo).value("sex").toString(), "2");   // the service took it
    EXPECT_FALSE(ProgressHUD::isShown());
    EXPECT_EQ(app().user, signedIn);
    EXPECT_EQ(DocumentStore::instance().readFile("personal"), before);
    EXPECT_EQ(topName(), "UserModifyInfoViewController");

    // With room again the change is sent once more (with a new code) and kept.
    RunLoop::advance(AccountFormViewController::kCodeCountdownSeconds);
    settle();
    ASSERT_NO_FATAL_FAILURE(sendProfileChange());
    ASSERT_TRUE(waitFor([&] { return app().user.value("cnname").toString() == QStringLiteral("新名字"); }));
    EXPECT_EQ(LocalFiles::loadUser().value_or(QVariantMap()).value("sex").toString(), "2");
    settle();
    EXPECT_EQ(topName(), "UserCenterViewController");
}

TEST_F(AccountFlow, ARegistrationsRedirectGoesWithTheSignInRightAfterItOnly) {
    startOnMore();
    watch("loginSuccess");
    openUserCenterRow();
    auto* login = qobject_cast<UserLoginViewController*>(top());
    ASSERT_TRUE(login);
    // An object-less "registerSuccess" only clears what an earlier one left.
    login->redirectInfo = {{"redirect", "http://old.example/"}};
    NotificationCenter::defaultCenter().postNotificationName("registerSuccess");
    EXPECT_TRUE(login->redirectInfo.isEmpty());
    EXPECT_EQ(userCenter->requestCount(), 0);

    // A registration of the demo number whose reply names a page to open after sign-in.
    const QString demo = UserCenterService::kDemoMobile;
    // Given a mobile and a digest, the login screen signs in by itself. The redirect rides on that
    // one loginSuccess post.
    NotificationCenter::defaultCenter().postNotificationName(
        "registerSuccess", QVariantMap{{"mobile", demo}, {"password", MD5::md5(QString(UserCenterService::kDemoPassword))},
                                       {"redirect", "http://pages.example/welcome"}});
    ASSERT_TRUE(waitFor([&] { return !posted("loginSuccess").isEmpty(); }));
    EXPECT_EQ(posted("loginSuccess"), QStringList{demo + "|http://pages.example/welcome"});
    settle();

    // Signed out and in again by hand: no redirect any more.
    app().user.clear();
    openUserCenterRow();
    login = qobject_cast<UserLoginViewController*>(top());
    ASSERT_TRUE(login);
    ASSERT_TRUE(signInByHand(demo, UserCenterService::kDemoPassword));
    ASSERT_TRUE(waitFor([&] { return posted("loginSuccess").size() == 2; }));
    // The redirect of the registration does not carry over to a later hand sign-in.
    EXPECT_EQ(posted("loginSuccess").last(), demo + "|");
}

TEST_F(AccountFlow, RefusalsAndFailuresShowTheirToastDismissTheProgressAndClearThePassword) {
    startOnMore();
    openUserCenterRow();
    const QString demo = UserCenterService::kDemoMobile;
    struct Case {
        const char* what;
        int status;
        QByteArray body;   // empty: the service answers itself
        QString password;
        QString toast;
    };
    // A status of 0 means no override is set, so the simulator itself refuses the wrong password.
    // The other cases replace its reply to /user/login.
    const Case cases[] = {
        {"wrong password", 0, {}, "wrong-one", QStringLiteral("密码错误")},
        {"server error", 500, "{}", "trovu123", QStringLiteral("网络异常")},
        {"not JSON", 200, "<html>busy</html>", "trovu123", QStringLiteral("网络异常")},
        {"markup in the message", 200, R"({"returnCode":"100009","returnMsg":"<b>维护中</b>"})", "trovu123",
         QStringLiteral("<b>维护中</b>")},
        {"another number's data", 200,
         R"({"returnCode":"000000","returnMsg":"登录成功","data":{"mobile":"13900000000","cnname":"x"}})", "trovu123",
         QStringLiteral("登录失败")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIRecorder::clear();
        // Cleared each round so one case's reply does not leak into the next.
        userCenter->clearOverrides();
        if (c.status) userCenter->setOverride("/user/login", c.status, c.body);
        ASSERT_TRUE(signInByHand(demo, c.password));
        // The progress HUD is up right after the tap, before any reply arrives.
        EXPECT_TRUE(ProgressHUD::isShown());
        EXPECT_EQ(ProgressHUD::status(), QStringLiteral("登录中，请稍候..."));
        ASSERT_TRUE(waitForToast(c.toast));
        EXPECT_FALSE(ProgressHUD::isShown());
        // The password field is emptied after each failure, so the next round types into an empty
        // field.
        EXPECT_TRUE(driver->text("passwordTextField").isEmpty());
        EXPECT_TRUE(app().user.isEmpty());
        EXPECT_EQ(topName(), "UserLoginViewController");
    }
    // The toast shows markup as it came.
    userCenter->setOverride("/user/login", 200, R"({"returnCode":"1","returnMsg":"<b>x</b>"})");
    ASSERT_TRUE(signInByHand(demo, "trovu123"));
    // The markup arrives as the literal text "<b>x</b>". The label is in plain-text format, so it
    // shows the markup rather than rendering it.
    ASSERT_TRUE(waitFor([&] { return driver->find<QLabel>("toastText") && driver->text("toastText") == "<b>x</b>"; }));
    EXPECT_EQ(driver->find<QLabel>("toastText")->textFormat(), Qt::PlainText);

    // The service gone: the same toast.
    userCenter.reset();
    UIRecorder::clear();
    ASSERT_TRUE(signInByHand(demo, "trovu123"));
    ASSERT_TRUE(waitForToast(QStringLiteral("网络异常")));
    EXPECT_FALSE(ProgressHUD::isShown());
}

TEST_F(AccountFlow, AnInputRefusedOnTheFormSendsNothing) {
    startOnMore();
    openUserCenterRow();
    // This number has 10 digits, so the form refuses it before sending anything.
    ASSERT_TRUE(signInByHand("1380013800", "x"));
    EXPECT_EQ(ScreenDriver::lastToast().text, QStringLiteral("请输入合法手机号"));
    ASSERT_TRUE(driver->tap("findPwdButton"));
    settle();
    ASSERT_EQ(topName(), "UserFindPWDViewController");
    driver->type("mobileTextField", UserCenterService::kDemoMobile);
    driver->type("randcodeTextField", "123456");
    driver->type("passwordTextField", "123456");
    // The two passwords differ by one character, and this refusal also happens on the form.
    driver->type("repasswordTextField", "1234567");
    ASSERT_TRUE(driver->tap("confirmSubmitButton"));
    EXPECT_EQ(ScreenDriver::lastToast().text, QStringLiteral("两次输入密码不一致"));
    settle();
    // No request from either form reached the service.
    EXPECT_EQ(userCenter->requestCount(), 0);
}

TEST_F(AccountFlow, ProfileChangeWithItsCodeUpdatesTheUserAndTheFile) {
    const QString demo = UserCenterService::kDemoMobile;
    ASSERT_TRUE(signedInAsDemo());
    openUserCenterRow();
    ASSERT_EQ(topName(), "UserCenterViewController");
    ASSERT_TRUE(driver->tap("editButton"));
    settle();
    ASSERT_EQ(topName(), "UserModifyInfoViewController");
    EXPECT_EQ(driver->text("mobileTextField"), demo);
    // The form is prefilled from the signed-in demo user.
    EXPECT_EQ(driver->text("nickNameTextField"), QStringLiteral("演示用户"));
    ASSERT_NO_FATAL_FAILURE(sendProfileChange());
    ASSERT_TRUE(waitFor([&] { return app().user.value("cnname").toString() == QStringLiteral("新名字"); }));
    EXPECT_EQ(app().user.value("sex").toString(), "2");
    EXPECT_EQ(LocalFiles::loadUser().value_or(QVariantMap()).value("cnname").toString(), QStringLiteral("新名字"));
    EXPECT_EQ(userCenter->account(demo).value("sex").toString(), "2");
    settle();
    EXPECT_EQ(topName(), "UserCenterViewController");
    EXPECT_EQ(driver->text("cnNameLabel"), QStringLiteral("新名字"));
}

TEST_F(AccountFlow, ASignInShowsItsProgressAndTakesOneTap) {
    startOnMore();
    openUserCenterRow();
    auto* login = qobject_cast<UserLoginViewController*>(top());
    ASSERT_NE(login, nullptr);
    driver->type("mobileTextField", UserCenterService::kDemoMobile);
    driver->type("passwordTextField", UserCenterService::kDemoPassword);
    auto* button = driver->find<UIButton>("loginButton");
    ASSERT_NE(button, nullptr);
    button->click();   // no settling: the reply is not in yet
    EXPECT_TRUE(ProgressHUD::isShown());
    EXPECT_EQ(ProgressHUD::status(), QStringLiteral("登录中，请稍候..."));
    EXPECT_FALSE(button->isEnabled());
    // A second tap that gets through anyway, with another number typed meanwhile, and a
    // registration's sign-in arriving: neither is sent nor changes the one under way.
    watch("loginSuccess");
    driver->type("mobileTextField", QStringLiteral("13900000000"));
    // Called directly, bypassing the disabled button, right after the mobile field was changed.
    login->loginAction();
    NotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("registerSuccess"),
        QVariantMap{{"mobile", "13900000000"}, {"password", "x"}, {"redirect", "http://pages.example/welcome"}});
    // Still one request under way: neither the second call nor the registration notice started
    // another.
    EXPECT_EQ(login->pendingRequests(), 1);
    ASSERT_TRUE(waitFor([&] { return !app().user.isEmpty(); }));
    settle();
    EXPECT_EQ(app().user.value("mobile").toString(), UserCenterService::kDemoMobile);
    EXPECT_EQ(posted("loginSuccess"), QStringList{QString(UserCenterService::kDemoMobile) + "|"});
    // Exactly one request reached the service, and it was for the demo number typed first.
    EXPECT_EQ(userCenter->requestCount(), 1);
    // The HUD may still be showing in another form after success; only the busy form must be gone.
    EXPECT_FALSE(ProgressHUD::isShown() && ProgressHUD::form() == ProgressHUD::Form::Busy);
}

TEST_F(AccountFlow, AFormShowsItsProgressTakesOneTapAndTheCodeButtonCountsDown) {
    const QString demo = UserCenterService::kDemoMobile;
    ASSERT_TRUE(signedInAsDemo());
    openUserCenterRow();
    ASSERT_TRUE(driver->tap("editButton"));
    settle();
    ASSERT_EQ(topName(), "UserModifyInfoViewController");

    auto* code = driver->find<UIButton>("getRandCodeButton");
    ASSERT_NE(code, nullptr);
    ASSERT_TRUE(driver->tap("getRandCodeButton"));
    ASSERT_TRUE(waitFor([&] { return !userCenter->lastCode(demo, "modify").isEmpty(); }));
    const int afterCode = userCenter->requestCount();
    EXPECT_FALSE(code->isEnabled());
    // The countdown starts at 60 seconds. After 59 virtual seconds the label reads 1 second, and
    // after one more the button is back to its first label and enabled.
    EXPECT_EQ(code->text(), QStringLiteral("60秒后重发"));
    code->click();   // disabled: nothing is sent
    // Virtual time is moved forward; settle() then lets the timer's updates to the label land.
    RunLoop::advance(59);
    settle();
    EXPECT_EQ(code->text(), QStringLiteral("1秒后重发"));
    EXPECT_FALSE(code->isEnabled());
    RunLoop::advance(1);
    settle();
    EXPECT_TRUE(code->isEnabled());
    EXPECT_EQ(code->text(), QStringLiteral("获取验证码"));
    // The click on the disabled button sent nothing.
    EXPECT_EQ(userCenter->requestCount(), afterCode);

    driver->type("randCodeTextField", userCenter->lastCode(demo, "modify"));
    driver->type("nickNameTextField", QStringLiteral("一次"));
    auto* submit = driver->find<UIButton>("updateInfoButton");
    ASSERT_NE(submit, nullptr);
    submit->click();   // no settling: the reply is not in yet
    EXPECT_TRUE(ProgressHUD::isShown());
    EXPECT_EQ(ProgressHUD::status(), QStringLiteral("提交中，请稍候..."));
    EXPECT_FALSE(submit->isEnabled());
    auto* screen = qobject_cast<UserModifyInfoViewController*>(top());
    ASSERT_NE(screen, nullptr);
    // A second call while the first submission is still in flight.
    screen->updateInfoAction();   // a second tap that gets through anyway
    ASSERT_TRUE(waitFor([&] { return app().user.value("cnname").toString() == QStringLiteral("一次"); }));
    settle();
    // Only the first submission reached the service: exactly one request more than after the code.
    EXPECT_EQ(userCenter->requestCount(), afterCode + 1);
    EXPECT_FALSE(ProgressHUD::isShown() && ProgressHUD::form() == ProgressHUD::Form::Busy);
}

}  // namespace
