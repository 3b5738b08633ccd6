/*
 * Runs a callback after an interval, once or repeatedly. In real time a QTimer drives it; in
 * virtual time the timer is registered with RunLoop, which calls fire. invalidate, the destructor
 * and fire each undo whichever of the two was set up, and they tell the two apart by whether
 * m_qtimer exists.
 */
#include "platform/Timer.h"

#include "platform/RunLoop.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

Timer* Timer::scheduledTimer(QObject* owner, double seconds, bool repeats, std::function<void()> fn) {
    Q_ASSERT(owner);
    return new Timer(owner, seconds, repeats, std::move(fn));
}

Timer::Timer(QObject* owner, double seconds, bool repeats, std::function<void()> fn)
    : QObject(owner ? owner : QCoreApplication::instance()),
      m_seconds(std::max(0.0, seconds)),
      m_repeats(repeats),
      m_fn(std::move(fn)) {
    // Without a callback nothing is scheduled, so the timer is invalid from the start.
    if (!m_fn)
        return;
    if (RunLoop::isVirtualTime()) {
        RunLoop::scheduleVirtual(this, RunLoop::virtualNowMSecs() + intervalMSecs());
        return;
    }
    m_qtimer = new QTimer(this);
    m_qtimer->setSingleShot(!m_repeats);
    m_qtimer->setTimerType(Qt::PreciseTimer);
    connect(m_qtimer, &QTimer::timeout, this, &Timer::fire);
    // QTimer takes int milliseconds, so longer intervals are clamped to about 24.8 days.
    m_qtimer->start(static_cast<int>(std::min<qint64>(intervalMSecs(), std::numeric_limits<int>::max())));
}

Timer::~Timer() {
    // Only a virtual schedule needs removing; the QTimer is a child and is deleted with this
    // object.
    if (!m_qtimer)
        RunLoop::unscheduleVirtual(this);
}

void Timer::invalidate() {
    m_fn = nullptr;
    if (m_qtimer)
        m_qtimer->stop();
    else
        RunLoop::unscheduleVirtual(this);
}

bool Timer::isValid() const {
    return static_cast<bool>(m_fn);
}

double Timer::timeInterval() const {
    return m_seconds;
}

qint64 Timer::intervalMSecs() const {
    constexpr double maxSeconds = 1e9;   // about 31 years; keeps the arithmetic in range
    // For example, 0.0004 s rounds to 0 ms, and a repeating timer then gets 1 ms.
    const qint64 ms = std::llround(std::min(m_seconds, maxSeconds) * 1000.0);
    // A repeating timer must move time forward, or advance() would never finish.
    return m_repeats ? std::max<qint64>(1, ms) : ms;
}

void Timer::fire() {
    if (!m_fn)
        return;
    // A copy: the callback may invalidate or delete this timer (or its owner).
    const std::function<void()> fn = m_fn;
    // A one-shot timer is invalidated before the callback runs, so isValid() is already false
    // inside it. A virtual repeating timer is rescheduled first, so a callback that invalidates it
    // removes the new entry.
    if (!m_repeats)
        invalidate();
    else if (!m_qtimer)
        RunLoop::scheduleVirtual(this, RunLoop::virtualNowMSecs() + intervalMSecs());
    fn();
}
