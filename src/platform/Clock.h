#pragma once

#include <QDateTime>

// The time of day the application sees: the system clock, or the virtual clock that
// RunLoop::setVirtualTime switches on for tests. Durations and the order of events are
// measured on monotonicMSecs(), which a change of the time of day leaves alone.
class Clock {
public:
    static QDateTime currentDateTime();   // local time zone
    static qint64 currentMSecsSinceEpoch();
    // Milliseconds from an arbitrary start on the system's monotonic clock (stopped while the
    // machine is suspended, as the window system's event stamps are); in virtual time the
    // virtual clock that RunLoop::advance moves and RunLoop::shiftWallClock does not.
    static qint64 monotonicMSecs();
};
