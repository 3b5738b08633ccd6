#pragma once
// Drops a press made before the screen it lands on came into view, with the rest of that
// click: input that waited in the queue while a screen was pushed, popped, presented or
// dismissed, or a tab changed, was meant for what was shown then, and so was the second half
// of a double click whose first half was (InputClock::aimedAt). A screen comes into view
// with the first frame its window paints after it appeared (a container's too, when what it
// shows changed); until then no stamped press reaches it. When a press was made is told by
// InputClock; events without a stamp pass. install() once, after the QApplication exists (the
// wiring does, beside InputClock); main thread only.
#include <QObject>
#include <QPointer>

#include <optional>
#include <vector>

class QInputEvent;
class QWidget;
class UIViewController;

class StalePressFilter : public QObject {
    Q_OBJECT
public:
    static void install();
    // The screen just came into view: it waits for its window's next frame.
    static void cameIntoView(UIViewController* screen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    StalePressFilter() = default;
    static StalePressFilter& shared();
    void framePainted(const QWidget* window);
    [[nodiscard]] bool aimedBeforeInView(QObject* receiver, const QInputEvent& event) const;

    std::vector<QPointer<UIViewController>> m_awaitingFrame;
    bool m_installed = false;
    bool m_dropping = false;   // from a dropped press up to its release
};
