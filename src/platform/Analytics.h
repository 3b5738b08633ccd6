#pragma once

#include <QString>
#include <QStringList>

// Usage analytics. This implementation sends nothing: it records what it was given so that
// tests and the test driver can look. Main thread only.
class Analytics {
public:
    static Analytics& shared();
    virtual ~Analytics() = default;

    virtual void startWithAppkey(const QString& appKey, int reportPolicy, const QString& channelId);
    virtual void setCrashReportEnabled(bool enabled);
    virtual void setAppVersion(const QString& version);
    virtual void beginLogPageView(const QString& page);
    virtual void endLogPageView(const QString& page);
    virtual void event(const QString& eventId);
    // The signed-in user (by the mobile number) and the sign-off.
    virtual void profileSignInWithPUID(const QString& puid);
    virtual void profileSignOff();

    // What was given; `started` is false until startWithAppkey.
    bool started = false;
    QString appKey;
    int reportPolicy = -1;
    QString channelId;
    bool crashReportEnabled = true;
    QString appVersion;
    QStringList pageViews;   // "begin:NAME" / "end:NAME"
    QStringList events;
    QString signedInUser;     // empty while nobody is signed in

    void reset();
};
