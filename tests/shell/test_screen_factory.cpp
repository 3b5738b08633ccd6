// Opening screens through ScreenFactory: intent, bottom bar, push; nothing for an unknown name.
#include "base_fixture.h"

#include "shell/ScreenFactory.h"

#include <QPointer>

namespace {

// Keeps the intent it had when its view loaded, which is when screens read it.
class IntentProbe : public BaseUIViewController {
public:
    void viewDidLoad() override {
        BaseUIViewController::viewDidLoad();
        intentAtLoad = intent;
    }
    QVariantMap intentAtLoad;
};

class ScreenFactoryTest : public BaseTest {
protected:
    void SetUp() override {
        BaseTest::SetUp();
        ScreenFactory::registerScreen(QStringLiteral("Probe"), [this] {
            ++made;
            return new IntentProbe();
        });
        root = new PlainScreen(QStringLiteral("Root"));
        nav = show(root);
    }
    void TearDown() override {
        ScreenFactory::clear();
        BaseTest::TearDown();
    }

    int made = 0;
    PlainScreen* root = nullptr;
    UINavigationController* nav = nullptr;
};

TEST_F(ScreenFactoryTest, OpenGivesTheIntentHidesTheBottomBarAndPushes) {
    const QVariantMap intent{{QStringLiteral("indexUrl"), QStringLiteral("https://example.org/a")}, {QStringLiteral("showType"), 2}};
    UIViewController* opened = ScreenFactory::open(QStringLiteral("Probe"), nav, {.intent = intent});
    driver().settle();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(nav->viewControllers(), (QList<UIViewController*>{root, opened}));
    EXPECT_TRUE(opened->hidesBottomBarWhenPushed());
    EXPECT_TRUE(nav->wantsBottomBarHidden());
    auto* probe = dynamic_cast<IntentProbe*>(opened);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->intentAtLoad, intent);

    // A screen that keeps the bottom bar, pushed on top without animation.
    UIViewController* second = ScreenFactory::open(QStringLiteral("Probe"), nav, {.hidesBottomBar = false, .animated = false});
    driver().settle();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(nav->topViewController(), second);
    EXPECT_FALSE(second->hidesBottomBarWhenPushed());
    EXPECT_TRUE(dynamic_cast<IntentProbe*>(second)->intentAtLoad.isEmpty());
}

TEST_F(ScreenFactoryTest, NothingIsPushedForAnUnknownNameOrWithoutAStack) {
    logLines.clear();
    EXPECT_EQ(ScreenFactory::open(QStringLiteral("NoSuchViewController"), nav), nullptr);
    EXPECT_EQ(ScreenFactory::create(QStringLiteral("NoSuchViewController")), nullptr);
    driver().settle();
    EXPECT_EQ(nav->viewControllers(), QList<UIViewController*>{root});
    EXPECT_EQ(logLines, (QStringList{QStringLiteral("NoSuchViewController is not available"),
                                     QStringLiteral("NoSuchViewController is not available")}));

    // No stack: the screen is not even made.
    EXPECT_EQ(ScreenFactory::open(QStringLiteral("Probe"), nullptr), nullptr);
    EXPECT_EQ(made, 0);
}

TEST_F(ScreenFactoryTest, AScreenOfAnotherKindThanAskedForIsDropped) {
    QPointer<UIViewController> other;
    ScreenFactory::registerScreen(QStringLiteral("Other"), [&other] { return other = new UIViewController(); });
    bool prepared = false;
    EXPECT_EQ(ScreenFactory::open<BaseUIViewController>(QStringLiteral("Other"), nav, [&](BaseUIViewController&) { prepared = true; }),
              nullptr);
    driver().settle();
    EXPECT_FALSE(prepared);
    EXPECT_TRUE(other.isNull());
    EXPECT_EQ(nav->viewControllers(), QList<UIViewController*>{root});

    // The right kind is prepared before its view loads.
    auto* probe = ScreenFactory::open<BaseUIViewController>(QStringLiteral("Probe"), nav, [&](BaseUIViewController& p) {
        prepared = !p.isViewLoaded();
        p.intent.insert(QStringLiteral("set"), true);
    });
    driver().settle();
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(prepared);
    EXPECT_EQ(dynamic_cast<IntentProbe*>(probe)->intentAtLoad.value(QStringLiteral("set")), QVariant(true));
}

TEST_F(ScreenFactoryTest, CreateGivesTheIntentWithoutPushing) {
    UIViewController* screen = ScreenFactory::create(QStringLiteral("Probe"), {{QStringLiteral("newsItem"), 7}});
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(qobject_cast<BaseUIViewController*>(screen)->intent.value(QStringLiteral("newsItem")), QVariant(7));
    EXPECT_EQ(screen->navigationController(), nullptr);
    EXPECT_EQ(nav->viewControllers(), QList<UIViewController*>{root});
    delete screen;
}

}  // namespace
