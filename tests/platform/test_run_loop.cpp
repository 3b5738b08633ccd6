/*
 * Exercises virtual time under TestEnvironment: Clock starts at a fixed moment, and
 * RunLoop::advance moves it forward and fires due Timers in time order, including ones scheduled
 * during the advance. RunLoop::post queues work for a later turn. Timers and posts are tied to an
 * owner QObject and are dropped once it is destroyed, even when another callback destroys it in
 * the middle of an advance. The fixture declares env before owner, so owner is destroyed first,
 * while virtual time is still in effect. Two tests outside the fixture check that TestEnvironment
 * restores the real clock and the documents folder, and that in real time zero-second timers and
 * posts wait for the event loop.
 */
#include "platform/Clock.h"
#include "platform/RunLoop.h"
#include "platform/Timer.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

namespace {

// Seconds of virtual time since the environment started.
double elapsed() {
    // A millisecond difference divided by 1000, so an advance of 90.5 seconds reads back as 90.5.
    return (Clock::currentMSecsSinceEpoch() - TestEnvironment::startTime().toMSecsSinceEpoch()) / 1000.0;
}

class VirtualTimeTest : public ::testing::Test {
protected:
    TestEnvironment env;
    QObject owner;
};

TEST_F(VirtualTimeTest, ClockStartsAtTheFixedTimeInShanghai) {
    EXPECT_EQ(Clock::currentDateTime().toString("yyyy-MM-dd HH:mm:ss"), "2026-12-13 08:00:00");
    RunLoop::advance(90.5);
    EXPECT_EQ(Clock::currentDateTime().toString("yyyy-MM-dd HH:mm:ss.zzz"), "2026-12-13 08:01:30.500");
}

TEST_F(VirtualTimeTest, OneShotFiresOnceWhenDueAndThenIsInvalid) {
    int fired = 0;
    double firedAt = -1;
    QPointer<Timer> timer = Timer::scheduledTimer(&owner, 5, false, [&] {
        ++fired;
        firedAt = elapsed();
    });
    EXPECT_TRUE(timer->isValid());
    EXPECT_DOUBLE_EQ(timer->timeInterval(), 5);

    // 4.999 stops just short of the 5-second due time. The next advance of 10 reaches 14.999, yet
    // the callback records 5, so the clock stands at each timer's due time while it fires.
    RunLoop::advance(4.999);
    EXPECT_EQ(fired, 0);
    RunLoop::advance(10);
    EXPECT_EQ(fired, 1);
    EXPECT_DOUBLE_EQ(firedAt, 5);
    EXPECT_DOUBLE_EQ(elapsed(), 14.999);
    // The QPointer is still set after the single shot: firing invalidates the timer but has not
    // destroyed it while its owner lives.
    ASSERT_TRUE(timer);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(VirtualTimeTest, RepeatingFiresAsOftenAsFitsAtEachDueTime) {
    QList<double> times;
    Timer::scheduledTimer(&owner, 10, true, [&] { times << elapsed(); });
    // Advancing 35 seconds fires only at 10, 20 and 30. The firing at 40 comes from the next 5
    // seconds, so the 5 left over carries into the next advance.
    RunLoop::advance(35);
    EXPECT_EQ(times, QList<double>({10, 20, 30}));
    RunLoop::advance(5);
    EXPECT_EQ(times, QList<double>({10, 20, 30, 40}));
}

TEST_F(VirtualTimeTest, TimersFireInTimeOrderIncludingOnesScheduledDuringTheAdvance) {
    QStringList order;
    Timer::scheduledTimer(&owner, 3, false, [&] { order << "3s"; });
    Timer::scheduledTimer(&owner, 1, false, [&] {
        order << "1s";
        // Scheduled at virtual time 1, so due at 1.5, inside this advance and ahead of the
        // 2-second timers. The 10-second one falls due at 11, past the advance of 3, and never
        // appears in order.
        Timer::scheduledTimer(&owner, 0.5, false, [&] { order << QString("chained at %1").arg(elapsed()); });
        Timer::scheduledTimer(&owner, 10, false, [&] { order << "beyond"; });
    });
    Timer::scheduledTimer(&owner, 2, false, [&] { order << "2s"; });
    // Same due time as the previous timer; the expected order shows that timers due together fire
    // in the order they were scheduled.
    Timer::scheduledTimer(&owner, 2, false, [&] { order << "2s second"; });

    RunLoop::advance(3);
    EXPECT_EQ(order, QStringList({"1s", "chained at 1.5", "2s", "2s second", "3s"}));
}

TEST_F(VirtualTimeTest, RepeatingTimerInvalidatedInItsOwnCallback) {
    int fired = 0;
    Timer* timer = nullptr;
    // timer is set before any callback can run, because callbacks run only inside advance.
    // Invalidating from the callback ends the repeat after the second firing, although 10 seconds
    // would allow ten.
    timer = Timer::scheduledTimer(&owner, 1, true, [&] {
        if (++fired == 2)
            timer->invalidate();
    });
    RunLoop::advance(10);
    EXPECT_EQ(fired, 2);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(VirtualTimeTest, InvalidatedBeforeDueNeverFires) {
    bool fired = false;
    Timer* timer = Timer::scheduledTimer(&owner, 1, false, [&] { fired = true; });
    timer->invalidate();
    RunLoop::advance(5);
    EXPECT_FALSE(fired);
}

TEST_F(VirtualTimeTest, TimerDiesWithItsOwner) {
    int fired = 0;
    auto screen = std::make_unique<QObject>();
    QPointer<Timer> timer = Timer::scheduledTimer(screen.get(), 1, true, [&] { ++fired; });
    RunLoop::advance(1);
    // Destroying the owner after one firing also destroys its timer, as the null QPointer shows,
    // so the later 10 seconds add no firing.
    screen.reset();
    EXPECT_TRUE(timer.isNull());
    RunLoop::advance(10);
    EXPECT_EQ(fired, 1);
}

TEST_F(VirtualTimeTest, OwnerDeletedByAnotherTimerDueAtTheSameTime) {
    QStringList order;
    auto screen = std::make_unique<QObject>();
    Timer::scheduledTimer(&owner, 2, false, [&] {
        order << "first";
        // Destroying screen here also takes the second timer, due at the same moment, which must
        // then be skipped rather than run.
        screen.reset();
    });
    Timer::scheduledTimer(screen.get(), 2, false, [&] { order << "second"; });
    RunLoop::advance(2);
    EXPECT_EQ(order, QStringList({"first"}));
}

TEST_F(VirtualTimeTest, CallbackThatDeletesItsOwnTimerAndOwner) {
    int fired = 0;
    auto screen = std::make_unique<QObject>();
    Timer::scheduledTimer(screen.get(), 1, true, [&] {
        ++fired;
        // The callback destroys its own owner, and with it the timer whose call is running; the
        // remaining four seconds bring no further firing.
        screen.reset();
    });
    RunLoop::advance(5);
    EXPECT_EQ(fired, 1);
}

TEST_F(VirtualTimeTest, PostRunsOnALaterTurnAndIsDroppedWithItsContext) {
    QStringList order;
    auto context = std::make_unique<QObject>();
    RunLoop::post(&owner, [&] {
        order << "first";
        RunLoop::post(&owner, [&] { order << "chained"; });
    });
    RunLoop::post(context.get(), [&] { order << "dropped"; });
    order << "after post";
    // context goes before the loop turns, so its post is dropped. advance(0) then runs the queued
    // posts, including one posted from inside a post, without moving time.
    context.reset();

    RunLoop::advance(0);
    EXPECT_EQ(order, QStringList({"after post", "first", "chained"}));
}

TEST_F(VirtualTimeTest, PostFromATimerRunsBeforeTheNextTimer) {
    QStringList order;
    // The post made at 1 second runs before the timer due at 2, so posts queued by a timer run
    // before time moves to the next due timer.
    Timer::scheduledTimer(&owner, 1, false, [&] { RunLoop::post(&owner, [&] { order << "posted"; }); });
    Timer::scheduledTimer(&owner, 2, false, [&] { order << "2s"; });
    RunLoop::advance(2);
    EXPECT_EQ(order, QStringList({"posted", "2s"}));
}

TEST(TestEnvironmentTest, RestoresRealTimeAndDocumentsDirectory) {
    const QString before = DocumentStore::instance().documentsDirectory();
    QString during;
    {
        TestEnvironment env;
        during = DocumentStore::instance().documentsDirectory();
        // Virtual time and a separate documents folder hold only for env's lifetime.
        EXPECT_TRUE(RunLoop::isVirtualTime());
        EXPECT_EQ(during, env.documentsDirectory());
    }
    EXPECT_FALSE(RunLoop::isVirtualTime());
    EXPECT_NE(during, before);
    EXPECT_EQ(DocumentStore::instance().documentsDirectory(), before);
    // Once env is gone, Clock follows the real clock again, to within a second.
    EXPECT_LT(qAbs(Clock::currentMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()), 1000);
}

TEST(RealTimeTest, ZeroSecondTimerFiresFromTheEventLoopAndNotInsideTheCall) {
    QObject owner;
    int fired = 0;
    // In real time even a zero-second timer does not run inside scheduledTimer; it waits for the
    // event loop.
    Timer::scheduledTimer(&owner, 0, false, [&] { ++fired; });
    EXPECT_EQ(fired, 0);
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return fired == 1; }));

    auto screen = std::make_unique<QObject>();
    bool ownerGoneFired = false;
    Timer::scheduledTimer(screen.get(), 0, false, [&] { ownerGoneFired = true; });
    // The owner is destroyed before the loop runs. Waiting for a later post and then processing
    // events once more gives the zero-second timer every chance to fire, and it must not.
    screen.reset();
    bool posted = false;
    RunLoop::post(&owner, [&] { posted = true; });
    EXPECT_FALSE(posted);
    ASSERT_TRUE(TestEnvironment::spinUntil([&] { return posted; }));
    RunLoop::processEvents();
    EXPECT_FALSE(ownerGoneFired);
    EXPECT_EQ(fired, 1);
}

} // namespace
