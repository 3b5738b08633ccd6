#pragma once
// When the person made an input event, on the monotonic clock (Clock::monotonicMSecs), so that
// a step of the time of day or a suspend changes nothing. The window system stamps each event
// on a clock of its own; the smallest gap seen between an event's stamp and its delivery (an
// event delivered at once) turns the one into the other. A screen that appears while input
// waits in the queue (the main thread was busy) can so tell a tap made before it showed from a
// tap made on it. A press that follows the one before within the double-click time and
// distance is half of a double click, aimed at what was shown when its first half was made.
// Events without a stamp (0) say nothing.
// install() once, after the QApplication exists; main thread only.
#include <QObject>
#include <QPointF>

#include <optional>

class QInputEvent;

class InputClock : public QObject {
    Q_OBJECT
public:
    // A gap this much longer than the smallest seen means the clocks moved apart (a stamp
    // clock that wrapped, or one of another machine): start anew.
    static constexpr qint64 kRecalibrateMs = 10 * 60 * 1000;
    // The smallest gap holds while events keep coming within kPromptMs of it; one not seen
    // again for kUnconfirmedMs (the clocks may have moved apart: ours stepped) gives way to
    // the next event's.
    static constexpr qint64 kPromptMs = 100;
    static constexpr qint64 kUnconfirmedMs = 60 * 1000;

    static InputClock& shared();
    static void install();
    [[nodiscard]] static qint64 now();
    // When the person aimed it: madeAt, but for the second press of a double click (and any
    // press quickly following that one) when the first press was made.
    [[nodiscard]] std::optional<qint64> aimedAt(const QInputEvent& event) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // When the event was made, on now()'s clock; nullopt when that cannot be told.
    [[nodiscard]] std::optional<qint64> madeAt(const QInputEvent& event) const;
    struct Press {
        quint64 stamp = 0;
        QPointF at;            // global position
        qint64 aimedAt = 0;
    };

    InputClock() = default;
    void observe(const QInputEvent& event);
    // The press the event is, with when it was aimed (the last press when it is that one).
    [[nodiscard]] std::optional<Press> pressOf(const QInputEvent& event) const;

    std::optional<qint64> m_offset;   // delivery time less stamp, the smallest seen
    qint64 m_confirmedAt = 0;         // now() when an event last came within kPromptMs of it
    std::optional<Press> m_lastPress;
    bool m_installed = false;
};
