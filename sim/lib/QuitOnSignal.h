#pragma once
// Ends the event loop on SIGTERM or SIGINT, so that main() returns as on a normal quit and
// what it owns (the demo camera's temporary folder among it) is cleaned up. The handler only
// writes a byte to a pipe; a socket notifier reads it on the main thread and quits there.
// One at a time per process; the earlier handlers are restored when it goes. Main thread only.
#include <QObject>

class QSocketNotifier;

class QuitOnSignal : public QObject {
public:
    explicit QuitOnSignal(QObject* parent = nullptr);
    ~QuitOnSignal() override;

    [[nodiscard]] bool isInstalled() const { return m_notifier != nullptr; }

private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
};
