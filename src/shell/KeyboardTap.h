#pragma once
// While the keyboard shows on a screen: a tap anywhere in the screen outside a text input ends
// editing. The tap counts once it is over (at the release, after its widget has had it), and
// a screen raised with the keyboard comes down only then: a button under the finger is still
// there when the finger lifts, so the tap that ends editing also presses it. Installed on the
// application, so it sees every press and release; owned by the screen. Main thread only.
#include <QObject>

class BaseUIViewController;

class KeyboardTap : public QObject {
public:
    explicit KeyboardTap(BaseUIViewController* screen);

    // Focus moved by a press before this filter saw it: the screen comes down once that
    // press ends.
    void holdUntilRelease() { m_held = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BaseUIViewController* m_screen;
    bool m_pressed = false;   // the press seen, on its way up through the parents
    bool m_held = false;
    bool m_dismiss = false;   // the press was in the screen, outside a text input
};
