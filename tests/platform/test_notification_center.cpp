/*
 * Tests NotificationCenter, which passes each posted notification to the handlers registered under
 * its name, each with an owning QObject, in the order they were added. The tests cover removal by
 * owner or by owner and name, automatic removal when the owner is destroyed, and changes to the
 * observer list during a post. An observer removed or destroyed mid-post is skipped for the rest
 * of that post, one added mid-post waits for the next post, and a post made from inside a handler
 * runs to its end before the outer handler continues. defaultCenter returns one shared instance.
 */
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>

#include <memory>

namespace {

class NotificationCenterTest : public ::testing::Test {
protected:
    NotificationCenter center;
    QStringList calls;
    // Records "<tag>" for each call it gets.
    NotificationCenter::Handler record(const QString& tag) {
        // The handler captures the fixture, so it must not outlive the test.
        return [this, tag](const Notification&) { calls << tag; };
    }
};

TEST_F(NotificationCenterTest, DeliversNameObjectAndUserInfoToObserversOfThatNameInOrder) {
    QObject a, b, c;
    Notification seen;
    center.addObserver(&a, "newsLoaded", [&](const Notification& n) { seen = n; calls << "a"; });
    center.addObserver(&b, "newsLoaded", record("b"));
    center.addObserver(&c, "changeCity", record("c"));

    center.postNotificationName("newsLoaded", QVariant(7), QVariantMap{{"cityname", "上海"}});

    // c observes a different name, so the post does not reach it.
    EXPECT_EQ(calls, QStringList({"a", "b"}));
    EXPECT_EQ(seen.name, "newsLoaded");
    EXPECT_EQ(seen.object, QVariant(7));
    EXPECT_EQ(seen.userInfo.value("cityname").toString(), "上海");
}

TEST_F(NotificationCenterTest, RemovalByOwnerAndByOwnerAndName) {
    QObject a, b;
    center.addObserver(&a, "one", record("a1"));
    center.addObserver(&a, "two", record("a2"));
    center.addObserver(&b, "one", record("b1"));

    // Only a's observer for "one" goes; a's observer for "two" stays.
    center.removeObserver(&a, "one");
    center.postNotificationName("one");
    center.postNotificationName("two");
    EXPECT_EQ(calls, QStringList({"b1", "a2"}));

    calls.clear();
    center.removeObserver(&b);
    center.postNotificationName("one");
    center.postNotificationName("two");
    EXPECT_EQ(calls, QStringList({"a2"}));
}

TEST_F(NotificationCenterTest, ObserverRemovedDuringPostIsNotCalled) {
    QObject a, b, c;
    center.addObserver(&a, "n", [&](const Notification&) {
        calls << "a";
        center.removeObserver(&a);   // itself, while its handler runs
        center.removeObserver(&b);   // a later one
    });
    center.addObserver(&b, "n", record("b"));
    center.addObserver(&c, "n", record("c"));

    center.postNotificationName("n");
    center.postNotificationName("n");

    // First post: a runs and removes b, so b is skipped and c runs. Second post: a is already
    // removed, so only c runs.
    EXPECT_EQ(calls, QStringList({"a", "c", "c"}));
}

TEST_F(NotificationCenterTest, OwnerDestroyedDuringPostIsNotCalled) {
    QObject a;
    auto b = std::make_unique<QObject>();
    auto c = std::make_unique<QObject>();
    center.addObserver(&a, "n", [&](const Notification&) {
        calls << "a";
        // Destroying b during the post removes b's observer before its turn comes.
        b.reset();
    });
    center.addObserver(b.get(), "n", record("b"));
    // c's own handler destroys c while it runs.
    center.addObserver(c.get(), "n", [&](const Notification&) {
        c.reset();
        calls << "c";
    });

    center.postNotificationName("n");
    center.postNotificationName("n");

    // c is called once and then destroys itself, so the second post reaches only a.
    EXPECT_EQ(calls, QStringList({"a", "c", "a"}));
}

TEST_F(NotificationCenterTest, DestroyedOwnerIsRemovedAndOthersStay) {
    QObject keep;
    center.addObserver(&keep, "n", record("keep"));
    {
        QObject gone;
        // gone is destroyed at the end of this scope, and its observer goes with it.
        center.addObserver(&gone, "n", record("gone"));
    }
    center.postNotificationName("n");
    EXPECT_EQ(calls, QStringList({"keep"}));
}

TEST_F(NotificationCenterTest, ObserverAddedDuringPostWaitsForTheNextPost) {
    QObject a, late;
    bool added = false;
    center.addObserver(&a, "n", [&](const Notification&) {
        calls << "a";
        if (!added) {
            added = true;
            // late is added while the post is running, so it is first called on the following
            // post.
            center.addObserver(&late, "n", record("late"));
        }
    });

    center.postNotificationName("n");
    EXPECT_EQ(calls, QStringList({"a"}));
    center.postNotificationName("n");
    EXPECT_EQ(calls, QStringList({"a", "a", "late"}));
}

TEST_F(NotificationCenterTest, NestedPostFromAHandler) {
    QObject a, b;
    center.addObserver(&a, "outer", [&](const Notification&) {
        calls << "outer";
        // The nested post runs inline, and its handler removes a, so the second outer post reaches
        // no one.
        center.postNotificationName("inner");
    });
    center.addObserver(&b, "inner", [&](const Notification&) {
        calls << "inner";
        center.removeObserver(&a);
    });
    center.postNotificationName("outer");
    center.postNotificationName("outer");
    EXPECT_EQ(calls, QStringList({"outer", "inner"}));
}

TEST(NotificationCenterDefault, IsOneSharedCentre) {
    // Two calls must return the same address.
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}

} // namespace
