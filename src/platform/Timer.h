#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QTimer;

// A one-shot or repeating timer owned by its owner (QObject parent): gone with it.
// Main thread only. A timer that is invalidated, or whose owner is gone, never fires again.
// A one-shot timer becomes invalid after it fired. An invalid timer lets go of its function
// but stays a child of the owner until the owner goes (hold it as QPointer<Timer> anyway).
// In virtual time (RunLoop::setVirtualTime) it fires only from RunLoop::advance.
class Timer : public QObject {
    Q_OBJECT
public:
    // owner must not be null. seconds below zero count as zero.
    static Timer* scheduledTimer(QObject* owner, double seconds, bool repeats, std::function<void()> fn);
    ~Timer() override;

    void invalidate();
    [[nodiscard]] bool isValid() const;
    [[nodiscard]] double timeInterval() const;
    [[nodiscard]] bool repeats() const { return m_repeats; }

private:
    friend class RunLoop;
    Timer(QObject* owner, double seconds, bool repeats, std::function<void()> fn);
    void fire();
    [[nodiscard]] qint64 intervalMSecs() const;

    double m_seconds = 0;
    bool m_repeats = false;
    std::function<void()> m_fn;
    QTimer* m_qtimer = nullptr;   // real time only
};
