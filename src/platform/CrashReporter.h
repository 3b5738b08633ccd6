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
    // The user the reports belong to (the signed-in user's mobile; empty for nobody).
    virtual void setUserIdentifier(const QString& identifier);

    bool installed = false;
    QString appId;
    QString userIdentifier;
    int userIdentifierSets = 0;
    // Tests: the next startWithAppId throws std::runtime_error with this text.
    QString failNextInstall;

    void reset();
};
