#pragma once

#include <QString>

#include <functional>

// Crash reporting. This implementation reports nothing: it records the identifier it was
// started with. Main thread only.
class CrashReporter {
public:
    static CrashReporter& shared();
    virtual ~CrashReporter() = default;

    // May throw (std::exception) when installing fails; see failNextInstall.
    virtual void startWithAppId(const QString& appId);

    bool installed = false;
    QString appId;
    // Tests: the next startWithAppId throws std::runtime_error with this text.
    QString failNextInstall;

    void reset();
};
