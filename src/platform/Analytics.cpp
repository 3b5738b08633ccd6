/*
 * Records each call in public fields of one shared instance instead of sending anything; reset
 * restores them all.
 */
#include "platform/Analytics.h"

Analytics& Analytics::shared() {
    // Built on first use; the same object is returned every time after that.
    static Analytics instance;
    return instance;
}

void Analytics::startWithAppkey(const QString& key, int policy, const QString& channel) {
    started = true;
    appKey = key;
    reportPolicy = policy;
    channelId = channel;
}

void Analytics::setCrashReportEnabled(bool enabled) { crashReportEnabled = enabled; }
void Analytics::setAppVersion(const QString& version) { appVersion = version; }
void Analytics::beginLogPageView(const QString& page) { pageViews.append(QStringLiteral("begin:") + page); }
void Analytics::endLogPageView(const QString& page) { pageViews.append(QStringLiteral("end:") + page); }
void Analytics::event(const QString& eventId) { events.append(eventId); }

void Analytics::profileSignInWithPUID(const QString& puid) { signedInUser = puid; }
void Analytics::profileSignOff() { signedInUser.clear(); }

// Assigns a default-built object, so started becomes false, reportPolicy -1 and both lists empty.
void Analytics::reset() { *this = Analytics(); }
