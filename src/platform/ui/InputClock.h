#pragma once
// When the person made an input event, on the application's clock (Clock). The window system
// stamps each event on a clock of its own; the smallest gap seen between an event's stamp and
// its delivery (an event delivered at once) turns the one into the other. A screen that
// appears while input waits in the queue (the main thread was busy) can so tell a tap made
// before it showed from a tap made on it. Events without a stamp (0) say nothing.
// install() once, after the QApplication exists; main thread only.
#include <QObject>

#include <optional>

class QInputEvent;

class InputClock : public QObject {
    Q_OBJECT
public:
    // A gap this much longer than the smallest seen means the clocks moved apart: start anew.
    static constexpr qint64 kRecalibrateMs = 10 * 60 * 1000;

    static InputClock& shared();
    static void install();
    [[nodiscard]] static qint64 now();
    // When the event was made, on now()'s clock; nullopt when that cannot be told.
    [[nodiscard]] std::optional<qint64> madeAt(const QInputEvent& event) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    InputClock() = default;
    void observe(const QInputEvent& event);
    std::optional<qint64> m_offset;   // delivery time less stamp, the smallest seen
    bool m_installed = false;
};
