#pragma once

#include <QString>

#include <functional>

// Plain console lines on stderr, from any thread. Never pass personal data or secrets.
class Log {
public:
    static void line(const QString& text);   // a plain console line (stderr)
    // Tests: while a hook is set it receives every line instead of stderr; empty to clear.
    static void setCaptureHook(std::function<void(const QString&)> hook);
};
