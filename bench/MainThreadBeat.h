#pragma once
// A 5 ms heartbeat run beside the work a benchmark measures: the longest gap between two of
// its beats is the longest the main thread went without turning. `each` runs on every beat.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

class MainThreadBeat {
public:
    explicit MainThreadBeat(std::function<void()> each = {}) : m_each(std::move(each)) {
        QObject::connect(&m_beat, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_longest = qMax(m_longest, now - m_last);
            m_last = now;
            if (m_each) m_each();
        });
    }
    void start() {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_beat.start(5);
    }
    // Stops the beat; the longest gap in ms, the one still open at the stop included.
    qint64 stop() {
        m_beat.stop();
        m_longest = qMax(m_longest, m_clock.elapsed() - m_last);
        return m_longest;
    }

private:
    std::function<void()> m_each;
    QElapsedTimer m_clock;
    QTimer m_beat;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};
