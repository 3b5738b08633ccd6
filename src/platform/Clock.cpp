#include "platform/Clock.h"

#include "platform/RunLoop.h"

QDateTime Clock::currentDateTime() {
    if (RunLoop::isVirtualTime())
        return QDateTime::fromMSecsSinceEpoch(RunLoop::virtualNowMSecs());
    return QDateTime::currentDateTime();
}

qint64 Clock::currentMSecsSinceEpoch() {
    if (RunLoop::isVirtualTime())
        return RunLoop::virtualNowMSecs();
    return QDateTime::currentMSecsSinceEpoch();
}
