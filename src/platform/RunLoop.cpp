#include "platform/RunLoop.h"

#include "platform/Timer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

struct VirtualEntry {
    QPointer<Timer> timer;
    const Timer* key = nullptr;
    qint64 due = 0;
    quint64 order = 0;   // scheduling order breaks ties between equal due times
};

struct VirtualState {
    bool on = false;
    qint64 nowMSecs = 0;         // monotonic: only advance() moves it
    qint64 wallShiftMSecs = 0;   // the time of day less nowMSecs, beyond the start's
    quint64 nextOrder = 0;
    std::vector<VirtualEntry> entries;
    int pendingPosts = 0;   // RunLoop::post calls whose function has neither run nor been dropped
};

// Never destroyed: posted functions that Qt drops at exit still count themselves out here.
VirtualState& state() {
    static auto* s = new VirtualState;
    return *s;
}

// Lives inside a posted function: counts it as pending until it ran or Qt dropped it.
struct PendingPost {
    PendingPost() { ++state().pendingPosts; }
    ~PendingPost() { --state().pendingPosts; }
    PendingPost(const PendingPost&) = delete;
    PendingPost& operator=(const PendingPost&) = delete;
};

// Runs posted work until none is left; the bound stops a function that keeps re-posting itself.
void drainPosts() {
    constexpr int maxRounds = 1000;
    RunLoop::processEvents();
    for (int round = 0; round < maxRounds && state().pendingPosts > 0; ++round)
        RunLoop::processEvents();
}

} // namespace

void RunLoop::setVirtualTime(bool on, const QDateTime& start) {
    VirtualState& s = state();
    s.entries.clear();
    s.on = on;
    s.wallShiftMSecs = 0;
    s.nowMSecs = start.isValid() ? start.toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
}

bool RunLoop::isVirtualTime() {
    return state().on;
}

void RunLoop::advance(double seconds) {
    VirtualState& s = state();
    if (!s.on) {
        processEvents();
        return;
    }
    constexpr double maxSeconds = 1e9;
    const qint64 step = seconds > 0 ? std::llround(std::min(seconds, maxSeconds) * 1000.0) : 0;
    const qint64 end = s.nowMSecs + step;
    drainPosts();
    for (;;) {
        std::erase_if(s.entries, [](const VirtualEntry& e) { return e.timer.isNull(); });
        auto next = std::min_element(s.entries.begin(), s.entries.end(), [](const VirtualEntry& a, const VirtualEntry& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (next == s.entries.end() || next->due > end)
            break;
        QPointer<Timer> timer = next->timer;
        s.nowMSecs = std::max(s.nowMSecs, next->due);
        s.entries.erase(next);
        timer->fire();
        drainPosts();
        if (!s.on)
            return;   // the callback left virtual time
    }
    s.nowMSecs = std::max(s.nowMSecs, end);
    drainPosts();
}

void RunLoop::shiftWallClock(double seconds) {
    constexpr double maxSeconds = 1e9;
    if (state().on)
        state().wallShiftMSecs += std::llround(std::clamp(seconds, -maxSeconds, maxSeconds) * 1000.0);
}

void RunLoop::post(QObject* context, std::function<void()> fn) {
    if (!fn)
        return;
    QObject* receiver = context ? context : QCoreApplication::instance();
    if (!receiver)
        return;
    auto pending = std::make_shared<PendingPost>();
    QMetaObject::invokeMethod(
        receiver, [fn = std::move(fn), pending]() { fn(); }, Qt::QueuedConnection);
}

void RunLoop::processEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (state().on)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

qint64 RunLoop::virtualNowMSecs() {
    return state().nowMSecs;
}

qint64 RunLoop::virtualWallMSecs() {
    return state().nowMSecs + state().wallShiftMSecs;
}

void RunLoop::scheduleVirtual(Timer* timer, qint64 dueMSecs) {
    VirtualState& s = state();
    s.entries.push_back(VirtualEntry{timer, timer, dueMSecs, s.nextOrder++});
}

void RunLoop::unscheduleVirtual(Timer* timer) {
    std::erase_if(state().entries, [timer](const VirtualEntry& e) { return e.key == timer; });
}
