/*
 * Tests how base screens behave as they move through a navigation stack. Each appearance points
 * the shared map view and search delegates at the shown screen, sets app->currentView, and reports
 * page views in the same order to both analytics and push services. The tests also cover how back
 * navigation honours popToViewController and a disabled back button, and that the shared map view
 * survives a screen it was put into. Clearing a screen drops a delegate only when that screen
 * holds it. Notices reach every loaded screen, and a screen is raised and lowered around the
 * simulated keyboard. PlainScreen appends each lifecycle step to log as "name.event".
 */
#include "base_fixture.h"

#include "platform/ui/KeyboardNotifier.h"
#include "platform/ui/MKAnnotation.h"
#include "platform/ui/MKOverlay.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UITextField.h"
#include "support/FingerTap.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Joining the log into one space-separated string lets a whole step order be compared and printed
// at once.
QString joined(const QStringList& l) { return l.join(u' '); }

}  // namespace

class BaseLifecycleTest : public BaseTest {};

// A pushed screen loads before the covered one hears willDisappear. On the way back, B is
// destroyed only after A's didAppear. A page view begins on each appearance and ends on each
// disappearance. So after A, B and back, the list is begin, end, begin, end, begin. Both services
// must get exactly the same list.
TEST_F(BaseLifecycleTest, EachAppearanceRepointsTheSharedDelegatesAndReportsPageViewsInOrder) {
    auto* a = new PlainScreen(u"A"_s, &log);
    UINavigationController* nav = show(a);
    EXPECT_EQ(joined(log), u"A.load A.willAppear A.didAppear"_s);
    EXPECT_EQ(app->currentView, a);
    EXPECT_EQ(app->mapView->delegate(), static_cast<MKMapViewDelegate*>(a));
    EXPECT_EQ(app->search->delegate(), static_cast<MapSearchDelegate*>(a));
    // The shared map view is resized to the shown screen's rect.
    EXPECT_EQ(app->mapView->frame(), a->rect());

    log.clear();
    auto* b = new PlainScreen(u"B"_s, &log);
    nav->pushViewController(b, true);
    EXPECT_EQ(joined(log), u"B.load A.willDisappear B.willAppear B.didAppear"_s);
    EXPECT_EQ(app->currentView, b);
    EXPECT_EQ(app->mapView->delegate(), static_cast<MKMapViewDelegate*>(b));
    EXPECT_EQ(app->search->delegate(), static_cast<MapSearchDelegate*>(b));

    // Back through the screen's own back item (goBackAction).
    log.clear();
    ASSERT_TRUE(driver().tap(u"backButton"_s));
    driver().settle();
    EXPECT_EQ(joined(log), u"B.willDisappear A.willAppear A.didAppear B.destroyed"_s);
    EXPECT_EQ(app->currentView, a);
    EXPECT_EQ(app->mapView->delegate(), static_cast<MKMapViewDelegate*>(a));

    const QStringList pages{u"begin:PlainScreen"_s, u"end:PlainScreen"_s, u"begin:PlainScreen"_s,
                            u"end:PlainScreen"_s, u"begin:PlainScreen"_s};
    EXPECT_EQ(Analytics::shared().pageViews, pages);
    EXPECT_EQ(PushService::shared().pageViews, pages);
}

// The root screen has no back button. C's popToViewController of a makes back skip B and leaves a
// alone on the stack. After setBackEnable(false), no back button is shown and a direct
// goBackAction leaves the screen on top.
TEST_F(BaseLifecycleTest, BackReturnsToTheChosenScreenAndTheLaunchScreenHasNone) {
    auto* a = new PlainScreen(u"A"_s);
    UINavigationController* nav = show(a);
    EXPECT_EQ(driver().find(u"backButton"_s), nullptr);

    auto* b = new PlainScreen(u"B"_s);
    nav->pushViewController(b, false);
    auto* c = new PlainScreen(u"C"_s);
    c->popToViewController = a;
    nav->pushViewController(c, false);
    ASSERT_TRUE(driver().tap(u"backButton"_s));
    driver().settle();
    EXPECT_EQ(nav->viewControllers(), QList<UIViewController*>{a});

    auto* locked = new PlainScreen(u"Locked"_s);
    locked->setBackEnable(false);
    nav->pushViewController(locked, false);
    EXPECT_EQ(driver().find(u"backButton"_s), nullptr);
    locked->goBackAction();
    EXPECT_EQ(nav->topViewController(), locked);
}

// attachMapView reparents the shared map view into the screen and shows it. When that screen is
// popped, the view is unparented instead of deleted, and its delegate returns to the screen now
// shown.
TEST_F(BaseLifecycleTest, TheSharedMapViewOutlivesTheScreenItWasPutInto) {
    auto* a = new PlainScreen(u"A"_s);
    UINavigationController* nav = show(a);
    auto* mapScreen = new PlainScreen(u"Map"_s);
    nav->pushViewController(mapScreen, false);
    mapScreen->attachMapView();
    EXPECT_EQ(app->mapView->parentWidget(), mapScreen);
    EXPECT_TRUE(app->mapView->isVisible());

    nav->popViewControllerAnimated(false);
    driver().settle();
    ASSERT_TRUE(app->mapView);   // not deleted with the screen
    EXPECT_EQ(app->mapView->parentWidget(), nullptr);
    EXPECT_EQ(app->mapView->delegate(), static_cast<MKMapViewDelegate*>(a));
}

// clearMapView and clearSearch empty the map for any screen. A screen that is not the delegate
// leaves the delegates alone, while the delegate screen itself sets them to null.
TEST_F(BaseLifecycleTest, ClearingLetsGoOnlyOfWhatTheScreenHolds) {
    auto* a = new PlainScreen(u"A"_s);
    show(a);
    app->mapView->addAnnotation(std::make_shared<MKAnnotation>());
    app->mapView->addOverlay(std::make_shared<MKOverlay>());
    PlainScreen other(u"Other"_s);
    other.clearMapView();   // not its delegate: the delegate stays, the map is emptied
    other.clearSearch();
    EXPECT_TRUE(app->mapView->annotations().isEmpty());
    EXPECT_TRUE(app->mapView->overlays().isEmpty());
    EXPECT_EQ(app->mapView->delegate(), static_cast<MKMapViewDelegate*>(a));
    EXPECT_EQ(app->search->delegate(), static_cast<MapSearchDelegate*>(a));
    a->clearMapView();
    a->clearSearch();
    EXPECT_EQ(app->mapView->delegate(), nullptr);
    EXPECT_EQ(app->search->delegate(), nullptr);

    // observe gives the list of objects posted under a name. annotationViewAction posts
    // clickAnnButtonAction once, with no object.
    QVariantList& clicks = observe(u"clickAnnButtonAction"_s);
    a->annotationViewAction();
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_FALSE(clicks.at(0).isValid());
}

// The covered screen A receives the notice too, not only the top one. Each screen records it as
// "name:object".
TEST_F(BaseLifecycleTest, LocatedCityNoticeReachesEveryLoadedScreen) {
    auto* a = new PlainScreen(u"A"_s);
    UINavigationController* nav = show(a);
    auto* b = new PlainScreen(u"B"_s);
    nav->pushViewController(b, false);
    NotificationCenter::defaultCenter().postNotificationName(u"cityLocate"_s, u"厦门"_s);
    EXPECT_EQ(a->notices, QStringList{u"cityLocate:厦门"_s});
    EXPECT_EQ(b->notices, QStringList{u"cityLocate:厦门"_s});
}

// install must come first for typing to show the simulated keyboard. The stretch puts the field at
// the bottom, under the keyboard. An autoKeyboardTop screen moves up by its keyboardShift, which
// is above 0 and at most kKeyboardHeight. The return key and tapAnywhereToDismissKeyboard each
// lower it back to the resting position.
TEST_F(BaseLifecycleTest, KeyboardMovesAnAutoTopScreenUpAndATapElsewhereEndsEditing) {
    KeyboardNotifier::install();
    auto* a = new PlainScreen(u"A"_s);
    a->autoKeyboardTop = true;
    auto* layout = new QVBoxLayout(a);
    layout->addStretch(1);
    auto* field = new UITextField(a);
    field->setObjectName(u"field"_s);
    field->setDelegate(a);
    layout->addWidget(field);   // at the bottom: the keyboard would cover it
    show(a);
    a->endEditing(true);   // the window's activation may have focused the field
    driver().settle();
    ASSERT_FALSE(KeyboardNotifier::isKeyboardShown());
    // The resting position is taken only after editing has ended and the keyboard is known to be
    // hidden.
    const QPoint rest = a->pos();

    ASSERT_TRUE(driver().type(u"field"_s, u"武林广场"_s));
    EXPECT_TRUE(KeyboardNotifier::isKeyboardShown());
    EXPECT_GT(a->keyboardShift(), 0);
    EXPECT_LE(a->keyboardShift(), KeyboardNotifier::kKeyboardHeight);
    EXPECT_EQ(a->pos(), rest - QPoint(0, a->keyboardShift()));

    // The return key resigns the field: the keyboard goes and the screen is back.
    ASSERT_TRUE(driver().pressReturn(u"field"_s));
    driver().settle();
    EXPECT_FALSE(KeyboardNotifier::isKeyboardShown());
    EXPECT_EQ(a->pos(), rest);

    // Again, and a tap on the screen outside the field ends editing.
    field->becomeFirstResponder();
    driver().settle();
    ASSERT_TRUE(KeyboardNotifier::isKeyboardShown());
    a->tapAnywhereToDismissKeyboard();
    driver().settle();
    EXPECT_FALSE(KeyboardNotifier::isKeyboardShown());
    EXPECT_EQ(a->pos(), rest);
}

// A finger on a button of a screen raised with the keyboard: the press takes the focus from the
// field, but the screen stays up until the finger lifts, so the button is pressed by that tap.
// A tap on a plain part of the screen ends editing too.
TEST_F(BaseLifecycleTest, ATapOnAButtonOfARaisedScreenPressesItAndThenLowersTheScreen) {
    KeyboardNotifier::install();
    auto* a = new PlainScreen(u"A"_s);
    a->autoKeyboardTop = true;
    auto* layout = new QVBoxLayout(a);
    auto* plain = new QWidget(a);
    layout->addWidget(plain, 1);
    auto* field = new UITextField(a);
    field->setObjectName(u"field"_s);
    layout->addWidget(field);
    // The stretch gives plain the spare height, which pushes the field and the button to the
    // bottom.
    auto* button = new UIButton(u"提交"_s, a);
    layout->addWidget(button);   // at the bottom, under the keyboard
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, button, [&clicks] { ++clicks; });
    show(a);
    a->endEditing(true);
    driver().settle();
    const QPoint rest = a->pos();

    ASSERT_TRUE(driver().type(u"field"_s, u"末班车"_s));
    driver().settle();
    ASSERT_GT(a->keyboardShift(), 0);
    // tapLikeAFinger presses and releases separately. The screen stays raised between the two, so
    // the release lands on the button and clicks it once. Only then are the keyboard and the shift
    // gone.
    ASSERT_TRUE(tapLikeAFinger(button));
    driver().settle();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(KeyboardNotifier::isKeyboardShown());
    EXPECT_EQ(a->pos(), rest);

    field->becomeFirstResponder();
    driver().settle();
    ASSERT_GT(a->keyboardShift(), 0);
    // A tap on a widget that takes no focus also ends editing and lowers the screen, and it clicks
    // nothing.
    ASSERT_TRUE(tapLikeAFinger(plain));
    driver().settle();
    EXPECT_FALSE(KeyboardNotifier::isKeyboardShown());
    EXPECT_EQ(a->pos(), rest);
    EXPECT_EQ(clicks, 1);
}
