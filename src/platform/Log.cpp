#include "platform/Log.h"

#include <cstdio>

namespace {
std::function<void(const QString&)>& captureHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}
} // namespace

void Log::line(const QString& text) {
    if (const auto& hook = captureHook()) {
        hook(text);
        return;
    }
    const QByteArray bytes = text.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
}

void Log::setCaptureHook(std::function<void(const QString&)> hook) {
    captureHook() = std::move(hook);
}
