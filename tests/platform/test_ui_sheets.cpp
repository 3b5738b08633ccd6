/*
 * Tests action sheets, alerts and the confirm-before-call dialog through SheetOwner, which is both
 * delegate kinds and logs each answer as text. A sheet or alert is shown, then answered by the
 * driver, by a synthetic mouse press or by clickButtonAtIndex. The tests then check that log, the
 * UIRecord of what was shown, and the lists of visible sheets and alerts. Two tests grab the
 * window under a white window style sheet and require no white pixels in the alert's text areas or
 * in the gap between sheet buttons.
 */
#include "test_ui_support.h"

#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIActionSheetDelegate.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/TelephoneCall.h"
#include "platform/ui/UIAlertViewDelegate.h"
#include "platform/ui/URLOpener.h"
#include "support/Pixels.h"

#include <QMouseEvent>
#include <QPointer>

namespace {

class SheetOwner : public UIViewController, public UIActionSheetDelegate, public UIAlertViewDelegate {
public:
    // Each answer is logged as sheet<tag>:<index>, so a test sees both which sheet answered and
    // which button.
    void actionSheet(UIActionSheet* sheet, int buttonIndex) override { answers << QString("sheet%1:%2").arg(sheet->tag()).arg(buttonIndex); }
    void alertView(UIAlertView*, int buttonIndex) override { answers << QString("alert:%1").arg(buttonIndex); }
    QStringList answers;
};

class SheetTest : public UiTest {
protected:
    SheetOwner* owner = nullptr;
    void SetUp() override
    {
        owner = new SheetOwner;
        showWith(owner);
    }
    // The reminder sheet as the settings build it: six choices, the current one marked, "返回".
    UIActionSheet* reminderSheet(int marked)
    {
        // No title and no constructor buttons. Every choice comes from addButtonWithTitle, so the
        // six choices take indices 0 to 5.
        auto* sheet = new UIActionSheet(QString(), owner, QString(), QString(), {});
        for (const char* t : {"不提醒", "距离1站", "距离2站", "距离3站", "距离4站", "距离5站"})
            sheet->addButtonWithTitle(QString::fromUtf8(t));
        sheet->setDestructiveButtonIndex(marked);
        // addButtonWithTitle returns the new button's index, 6 here, which becomes the cancel
        // index.
        sheet->setCancelButtonIndex(sheet->addButtonWithTitle("返回"));
        sheet->setTag(2);
        return sheet;
    }
};

TEST_F(SheetTest, ActionSheetAnswersWithTheIndexOfTheChosenButton)
{
    struct Case { QString tap; int index; };
    // A middle choice, the first choice and the cancel button. Each one answers with its own
    // index, cancel included.
    for (const Case& c : {Case{"距离3站", 3}, Case{"不提醒", 0}, Case{"返回", 6}}) {
        owner->answers.clear();
        // A fresh sheet each round. Answering must dismiss it, which visibleSheets being empty
        // afterwards confirms.
        reminderSheet(3)->showInView(owner);
        const UIRecord shown = ScreenDriver::lastActionSheet();
        EXPECT_TRUE(shown.title.isEmpty());
        EXPECT_EQ(shown.destructiveIndex, 3);
        EXPECT_EQ(shown.cancelIndex, 6);
        EXPECT_EQ(shown.tag, 2);
        EXPECT_FALSE(driver().tap("tab0"));   // nothing behind the sheet can be tapped
        ASSERT_TRUE(driver().tapActionSheetButton(c.tap)) << c.tap.toStdString();
        EXPECT_EQ(owner->answers, QStringList{QString("sheet2:%1").arg(c.index)}) << c.tap.toStdString();
        EXPECT_TRUE(UIActionSheet::visibleSheets().isEmpty());
    }
}

TEST_F(SheetTest, ConstructorOrdersDestructiveOthersThenCancelAndABackgroundTapCancels)
{
    // The constructor orders the buttons destructive first, then the others, then cancel. That
    // gives 0 for the destructive title, 1 to 2 for the others and 3 for cancel.
    auto* sheet = new UIActionSheet(QString(), owner, "取消", "删除", {"分享", "收藏"});
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->buttonTitleAtIndex(2), "收藏");
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    sheet->showInView(owner);
    driver().settle();
    // A tap beside the panel, near the top of the window.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The press goes to the sheet itself at a point outside its panel. It answers with the cancel
    // index 3, and with tag 0 because no tag was set.
    QCoreApplication::sendEvent(sheet, &press);
    EXPECT_EQ(owner->answers, QStringList{"sheet0:3"});
}

TEST_F(SheetTest, AnswerToAGoneDelegateIsDropped)
{
    auto* other = new SheetOwner;
    auto* sheet = new UIActionSheet(QString(), other, "返回", QString(), {"5秒"});
    sheet->showInView(owner);
    // The delegate is deleted while its sheet is still showing, so the tap's answer must go to no
    // one.
    delete other;
    EXPECT_TRUE(driver().tapActionSheetButton("5秒"));   // no crash, nobody told
}

TEST_F(SheetTest, AlertsWithOneOrTwoButtons)
{
    auto* two = new UIAlertView("发现新版本", "修复若干问题", owner, "以后再说", {"现在更新"});
    two->show();
    const UIRecord shown = ScreenDriver::lastAlert();
    EXPECT_EQ(shown.title, "发现新版本");
    EXPECT_EQ(shown.text, "修复若干问题");
    // The cancel title comes first in the button list, so "现在更新" has index 1.
    EXPECT_EQ(shown.buttons, QStringList({"以后再说", "现在更新"}));
    EXPECT_TRUE(driver().isShowing("修复若干问题"));
    ASSERT_TRUE(driver().tapAlertButton("现在更新"));
    EXPECT_EQ(owner->answers, QStringList{"alert:1"});

    int answer = -1;
    // No delegate. The handler set next receives the index instead: 0 for the only button.
    auto* one = new UIAlertView("提示", "定位尚未完成", nullptr, "确定");
    one->setHandler(owner, [&](int index) { answer = index; });
    one->show();
    ASSERT_TRUE(driver().tap("确定"));
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(UIAlertView::visibleAlerts().isEmpty());
}

}  // namespace

namespace {

TEST_F(SheetTest, AnAlertDrawsItsTextsOnItsOwnGrey)
{
    window->setStyleSheet(QStringLiteral("background: white;"));   // as the program's window
    auto* alert = new UIAlertView("提示", "定位尚未完成", owner, "取消", {"确定"});
    alert->show();
    const QImage shot = window->grab().toImage();
    int white = 0;
    // The four parts of a two-button alert, found by object name. The area of each part in the
    // window shot must hold no white pixel.
    for (const char* name : {"alertTitle", "alertMessage", "alertButton0", "alertButton1"}) {
        auto* part = alert->findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(part, nullptr) << name;
        // mapTo gives the part's top-left corner in window coordinates, the frame the shot was
        // taken in.
        white += whitePixelsIn(shot, QRect(part->mapTo(window.get(), QPoint(0, 0)), part->size()));
    }
    EXPECT_EQ(white, 0) << "white boxes behind the alert's texts";
}

TEST_F(SheetTest, ASheetKeepsItsGreyBetweenTheButtonsInTheProgramsWindow)
{
    window->setStyleSheet(QStringLiteral("background: white;"));   // as the program's window
    UIActionSheet* sheet = reminderSheet(0);
    sheet->showInView(owner);
    auto* last = sheet->findChild<QWidget*>("actionSheetButton5");
    auto* cancel = sheet->findChild<QWidget*>("actionSheetButton6");
    ASSERT_TRUE(last && cancel);
    const QImage shot = window->grab().toImage();
    const int x = window->width() / 2;
    // The column runs from the bottom edge of the last choice down to the top of the cancel
    // button, one pixel wide at the window's middle.
    const int top = last->mapTo(window.get(), QPoint(0, last->height())).y();
    const int bottom = cancel->mapTo(window.get(), QPoint(0, 0)).y();
    // The gap must be more than 4 pixels tall so the check covers a real strip.
    ASSERT_GT(bottom, top + 4);
    EXPECT_EQ(whitePixelsIn(shot, QRect(x, top, 1, bottom - top)), 0) << "the gap before the cancel button is white";
}

TEST_F(SheetTest, ACallIsDialledOnlyAfterCall) {
    // URLOpener keeps a record of every URL opened. Clearing it before and after keeps other calls
    // out of this test's check.
    URLOpener::clear();
    // An empty number asks nothing and returns null.
    EXPECT_EQ(TelephoneCall::confirmAndDial(QString(), owner), nullptr);
    QPointer<UIAlertView> asked = TelephoneCall::confirmAndDial("057196520", owner);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->title(), "拨打电话");
    EXPECT_EQ(asked->message(), "057196520");
    EXPECT_EQ(asked->buttonTitleAtIndex(0), "取消");
    // Index 0 is the cancel button, so nothing is opened.
    asked->clickButtonAtIndex(0);
    EXPECT_TRUE(URLOpener::opened().isEmpty());
    asked = TelephoneCall::confirmAndDial("057196520", owner);
    asked->clickButtonAtIndex(1);   // 呼叫
    // The second button dials: the opener records one tel: URL built from the number.
    EXPECT_EQ(URLOpener::opened(), QList<QUrl>{QUrl("tel:057196520")});
    URLOpener::clear();
}

}  // namespace
