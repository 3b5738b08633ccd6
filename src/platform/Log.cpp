/*
 * Sends each console line to the capture hook when one is set, otherwise writes it to stderr and
 * flushes; one process-wide mutex guards the hook and keeps stderr lines whole.
 */
#include "platform/Log.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace {

struct LogState {
    QMutex mutex;
    std::function<void(const QString&)> hook;
};

LogState& logState() {
    static LogState state;
    return state;
}

} // namespace

void Log::line(const QString& text) {
    LogState& state = logState();
    std::function<void(const QString&)> hook;
    {
        QMutexLocker lock(&state.mutex);
        // The hook is copied under the lock but called outside it, so a hook that logs or replaces
        // the hook cannot deadlock.
        hook = state.hook;
    }
    if (hook) {
        hook(text);
        return;
    }
    const QByteArray bytes = text.toUtf8();
    QMutexLocker lock(&state.mutex);
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
}

void Log::setCaptureHook(std::function<void(const QString&)> hook) {
    LogState& state = logState();
    QMutexLocker lock(&state.mutex);
    state.hook = std::move(hook);
}
