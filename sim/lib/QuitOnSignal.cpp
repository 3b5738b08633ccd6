/*
 * Quits the application on SIGTERM or SIGINT by way of a non-blocking pipe. The signal handler
 * only writes the signal number as one byte. A notifier on the read end runs drain on the main
 * thread, where quitting is allowed. The constructor keeps the earlier handlers in g_previous, and
 * the destructor restores them.
 */
#include "sim/lib/QuitOnSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {
int g_pipe[2] = {-1, -1};
struct sigaction g_previous[2];
constexpr int kSignals[2] = {SIGTERM, SIGINT};

void onSignal(int signal) {
    // write may change errno, so it is put back for the interrupted code.
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);   // non-blocking; a full pipe already wakes the loop
    errno = saved;
}
}  // namespace

QuitOnSignal::QuitOnSignal(QObject* parent) : QObject(parent) {
    // A pipe that is still open means another instance owns the handlers; this one then stays
    // uninstalled.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::fprintf(stderr, "trovu-sim: no signal pipe; SIGTERM ends the program without cleaning up\n");
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { drain(); });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by the signal are restarted instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &action, &g_previous[i]);
}

QuitOnSignal::~QuitOnSignal() {
    if (!m_notifier) return;
    for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void QuitOnSignal::drain() {
    char bytes[16];
    // Reading until the non-blocking read returns nothing empties the pipe, so the notifier does
    // not fire again for bytes already handled.
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {}
    QCoreApplication::quit();
}
