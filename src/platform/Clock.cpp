/*
 * Takes wall and monotonic time from RunLoop's virtual clock in virtual time, and from the system
 * otherwise.
 */
#include "platform/Clock.h"

#include "platform/RunLoop.h"

#include <QElapsedTimer>

QDateTime Clock::currentDateTime() {
    if (RunLoop::isVirtualTime())
        return QDateTime::fromMSecsSinceEpoch(RunLoop::virtualWallMSecs());
    return QDateTime::currentDateTime();
}

qint64 Clock::currentMSecsSinceEpoch() {
    if (RunLoop::isVirtualTime())
        return RunLoop::virtualWallMSecs();
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 Clock::monotonicMSecs() {
    if (RunLoop::isVirtualTime())
        return RunLoop::virtualNowMSecs();
    QElapsedTimer clock;
    clock.start();
    // A fresh timer's reference is the monotonic clock's own reading, so this is that clock's
    // current value.
    return clock.msecsSinceReference();
}
