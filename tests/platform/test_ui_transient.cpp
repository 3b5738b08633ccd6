/*
 * Exercises the app's short-lived UI pieces on one shown screen, using virtual time so timed
 * behaviour is checked without waiting: toasts, the progress indicator and its short forms,
 * keyboard notifications raised by text-field focus, and the app-wide font-size setting. Each test
 * builds on the `screen` created in SetUp. TearDown puts the progress indicator's static state
 * back, because it outlives a single test. Time moves only through RunLoop::advance, so every
 * timeout is stepped across explicitly.
 */
#include "test_ui_support.h"

#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/ui/FontScale.h"
#include "platform/ui/KeyboardNotifier.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UITextField.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

class TransientTest : public UiTest {
protected:
    UIViewController* screen = nullptr;
    void SetUp() override
    {
        // A fresh view controller for every test. It is passed to showWith, which the fixture's
        // other calls, such as driver() and window, then work against.
        screen = new UIViewController;
        showWith(screen);
    }
    void TearDown() override
    {
        // The indicator and its default mask are static, so a test that leaves them set would
        // change the touches and visibility seen by the next test.
        ProgressHUD::dismiss();
        ProgressHUD::setDefaultMaskType(ProgressHUD::MaskType::None);
    }
};

TEST_F(TransientTest, ToastIsCentredAndGoesAfterItsTimeOfVirtualTime)
{
    // Both durations are checked the same way: shown just before the timeout and gone just after
    // it.
    for (double seconds : {Toast::kShort, Toast::kLong}) {
        Toast::show(screen, "查询失败，请稍候再试", seconds);
        EXPECT_EQ(driver().currentToast(), "查询失败，请稍候再试");
        EXPECT_EQ(ScreenDriver::lastToast().seconds, seconds);
        auto* text = driver().find<QLabel>("toastText");
        ASSERT_NE(text, nullptr);
        // The label's centre, mapped into window coordinates, must lie within 2 pixels (Manhattan
        // distance) of the window's centre.
        EXPECT_LE((text->mapTo(window.get(), text->rect().center()) - window->rect().center()).manhattanLength(), 2);
        // Advancing 0.1 s short of the duration must leave the toast up, and another 0.2 s must
        // take it past the end.
        RunLoop::advance(seconds - 0.1);
        EXPECT_EQ(driver().currentToast(), "查询失败，请稍候再试") << seconds;
        RunLoop::advance(0.2);
        EXPECT_EQ(driver().currentToast(), "") << seconds;
    }
}

TEST_F(TransientTest, NewToastReplacesTheOneOnShow)
{
    Toast::show(screen, "数据加载成功", Toast::kLong);
    Toast::show(screen, "清理缓存完成");
    EXPECT_EQ(driver().currentToast(), "清理缓存完成");
    // After 1.1 s nothing is left, so the long first toast's timer does not keep the replacement
    // on screen.
    RunLoop::advance(1.1);
    EXPECT_EQ(driver().currentToast(), "");
    // The recorder still holds both texts in order: replacing a toast hides it but does not erase
    // its record.
    EXPECT_EQ(UIRecorder::texts("toast"), QStringList({"数据加载成功", "清理缓存完成"}));
}

TEST_F(TransientTest, ProgressStaysUntilDismissedAndItsShortFormsHideThemselves)
{
    ProgressHUD::setDefaultMaskType(ProgressHUD::MaskType::Black);
    ProgressHUD::showWithStatus("数据加载中,请稍候...");
    // 30 s of virtual time shows that the plain busy form has no timeout of its own.
    RunLoop::advance(30);
    EXPECT_TRUE(ProgressHUD::isShown());
    EXPECT_EQ(driver().text("hudStatus"), "数据加载中,请稍候...");
    // The tap is refused even though no widget has that name, because the black mask takes the
    // touch before any lookup would matter.
    EXPECT_FALSE(driver().tap("anything"));   // the black mask takes every touch
    ProgressHUD::dismiss();
    EXPECT_FALSE(ProgressHUD::isShown());

    using Show = void (*)(const QString&);
    const std::vector<std::pair<Show, QString>> forms{
        {&ProgressHUD::showErrorWithStatus, "hudError"},
        {&ProgressHUD::showInfoWithStatus, "hudInfo"},
        {&ProgressHUD::showSuccessWithStatus, "hudSuccess"},
    };
    for (const auto& [show, kind] : forms) {
        show("充值失败!");
        EXPECT_TRUE(ProgressHUD::isShown()) << kind.toStdString();
        EXPECT_EQ(UIRecorder::last(kind).text, "充值失败!");
        // A tenth of a second past the short display time must be enough for each short form to
        // hide itself.
        RunLoop::advance(ProgressHUD::kShortDisplay + 0.1);
        EXPECT_FALSE(ProgressHUD::isShown()) << kind.toStdString();
    }

    // A busy indicator shown over a short form is not hidden by the short form's timer.
    ProgressHUD::showErrorWithStatus("获取数据失败");
    ProgressHUD::showWithStatus("查询中，请稍候...");
    // The error form's timer would fire within this step. The busy status must survive it, so
    // showing a new form has to cancel the old timer.
    RunLoop::advance(ProgressHUD::kShortDisplay + 1);
    EXPECT_EQ(ProgressHUD::status(), "查询中，请稍候...");
}

TEST_F(TransientTest, ProgressTextStaysOnOneLineWhenItFitsTheBox)
{
    const std::vector<std::pair<QString, int>> cases{
        {"数据加载中,请稍候...", 1},
        {"查询中，请稍候...", 1},
        {"支付成功，充值尚未到账，请保持手环连接，稍后将自动重试充值", 2},   // wider than the box: wraps
    };
    for (const auto& [text, lines] : cases) {
        ProgressHUD::showWithStatus(text);
        auto* status = driver().find<QLabel>("hudStatus");
        ASSERT_NE(status, nullptr);
        const int lineHeight = status->fontMetrics().lineSpacing();
        // Adding half a line before dividing rounds the height to the nearest whole number of
        // lines. For example, a height of 2.1 line spacings counts as 2, so small margins do not
        // change the count.
        EXPECT_EQ((status->height() + lineHeight / 2) / lineHeight, lines) << text.toStdString();
        // 220 is the widest the status label may be. The third case is longer than that and so
        // must wrap onto two lines instead of widening the box.
        EXPECT_LE(status->width(), 220) << text.toStdString();
    }
}

TEST_F(TransientTest, FocusOnATextFieldPostsKeyboardNotifications)
{
    // Installs the notifier that turns text-field focus into keyboard notifications. Without it
    // nothing would be posted and `seen` would stay empty.
    KeyboardNotifier::install();
    auto* field = new UITextField(screen);
    field->setObjectName("cityInputTextView");
    auto* other = new QLabel("选择城市", screen);
    auto* layout = new QVBoxLayout(screen);
    layout->addWidget(field);
    layout->addWidget(other);
    field->show();
    other->show();
    // The observer is local, so the registrations are tied to an object that lives only for this
    // test.
    QObject observer;
    QStringList seen;
    for (const char* name : {"UIKeyboardWillShowNotification", "UIKeyboardWillHideNotification"}) {
        NotificationCenter::defaultCenter().addObserver(&observer, name, [&](const Notification& n) {
            // Each entry records the notification name and the height of the keyboard's end frame,
            // so both the order and the 216-pixel height are checked together.
            seen << n.name + ":" + QString::number(n.userInfo.value("UIKeyboardFrameEndUserInfoKey").toRect().height());
        });
    }
    ASSERT_TRUE(driver().type("cityInputTextView", "北京"));
    EXPECT_EQ(field->text(), "北京");
    // Ending editing takes focus from the field, which must post the hide notification after the
    // show posted by typing.
    screen->endEditing(true);
    EXPECT_EQ(seen, QStringList({"UIKeyboardWillShowNotification:216", "UIKeyboardWillHideNotification:216"}));
}

TEST_F(TransientTest, FontSizeSettingScalesLabelsAtOnce)
{
    // Installs the scaler that rescales live labels and any label shown later while a larger size
    // is on.
    FontScale::install();
    auto* label = new QLabel("刷新频率", screen);
    QFont f = label->font();
    f.setPointSize(15);
    label->setFont(f);
    label->show();
    int announced = -1;
    // The label is the connection's context, so the slot is dropped along with the label.
    QObject::connect(&FontScale::instance(), &FontScale::appFontSizeChanged, label, [&](int v) { announced = v; });

    FontScale::setAppFontSize(1);
    // Size setting 1 takes the 15-point font to 18, and the new setting is announced through the
    // signal.
    EXPECT_EQ(label->font().pointSizeF(), 18.0);
    EXPECT_EQ(announced, 1);
    auto* later = new QLabel("字体大小", screen);   // made while "加大" is on
    later->setFont(f);
    later->show();
    // A label given the unscaled 15-point font after the change still comes out at 18, so scaling
    // is applied as labels appear, not only to those that existed at the time of the change.
    EXPECT_EQ(later->font().pointSizeF(), 18.0);
    FontScale::setAppFontSize(0);
    // Going back to 0 restores 15 points on both labels rather than scaling 18 down again.
    EXPECT_EQ(label->font().pointSizeF(), 15.0);
    EXPECT_EQ(later->font().pointSizeF(), 15.0);
}

}  // namespace
