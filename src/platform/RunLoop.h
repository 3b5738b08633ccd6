#pragma once

#include <QDateTime>
#include <QObject>

#include <functional>

class Timer;

// Access to the main loop, and the virtual time that tests drive. Main thread only.
// In virtual mode no timer fires by itself: advance() moves the clock and fires what is due.
class RunLoop {
public:
    // Tests: timers and Clock follow virtual time, starting at `start` (now when invalid).
    // Switching the mode forgets the virtual timers pending (they never fire); timers
    // scheduled before switching it on keep real time.
    static void setVirtualTime(bool on, const QDateTime& start = {});
    static bool isVirtualTime();
    // Virtual mode: moves the clock, fires due timers in time order (also timers scheduled
    // during the advance), and processes posted events before, between and after them.
    // In real time it only processes events.
    static void advance(double seconds);
    // Virtual mode: the time of day (Clock) jumps by `seconds`, either way, as when the system
    // clock is set or the machine wakes from a suspend; timers and Clock::monotonicMSecs() stay.
    static void shiftWallClock(double seconds);
    // Runs fn on a later turn of the main loop (never inside this call); dropped if context is gone.
    static void post(QObject* context, std::function<void()> fn);
    // Runs pending posted events (and Qt events) once; in virtual mode also deferred deletions.
    static void processEvents();

private:
    friend class Timer;
    friend class Clock;
    static qint64 virtualNowMSecs();    // the virtual monotonic time, which timers follow
    static qint64 virtualWallMSecs();   // the virtual time of day
    static void scheduleVirtual(Timer* timer, qint64 dueMSecs);
    static void unscheduleVirtual(Timer* timer);
};
