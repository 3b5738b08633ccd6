#pragma once

#include <QDateTime>

// The time of day the application sees: the system clock, or the virtual clock that
// RunLoop::setVirtualTime switches on for tests.
class Clock {
public:
    static QDateTime currentDateTime();   // local time zone
    static qint64 currentMSecsSinceEpoch();
};
