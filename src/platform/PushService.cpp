/*
 * Keeps a process-wide instance whose methods only store their arguments in public fields. setTags
 * also schedules its callback through RunLoop, and reset returns every field to its default.
 */
#include "platform/PushService.h"

#include "platform/RunLoop.h"

PushService& PushService::shared() {
    // A function-local static, built on the first call to shared.
    static PushService instance;
    return instance;
}

void PushService::registerForRemoteNotificationTypes(int types, const QStringList& cats) {
    registeredTypes = types;
    categories = cats;
}

void PushService::setupWithOption(const QVariantMap& options, const QString& key, const QString& ch, bool production) {
    setUp = true;
    launchOptions = options;
    appKey = key;
    channel = ch;
    apsForProduction = production;
}

void PushService::registerDeviceToken(const QByteArray& token) { deviceToken = token; }

void PushService::handleRemoteNotification(const QVariantMap& payload) { handledPayloads.append(payload); }

void PushService::setTags(const QStringList& t, const QString& a, QObject* context, TagsCallback callback) {
    tags = t;
    alias = a;
    if (!callback || !context) return;
    // The lambda holds its own copies of the tags and alias, so later calls to setTags do not
    // change what this callback receives.
    RunLoop::post(context, [callback, t, a] { callback(0, t, a); });
}

void PushService::startLogPageView(const QString& page) { pageViews.append(QStringLiteral("begin:") + page); }
void PushService::stopLogPageView(const QString& page) { pageViews.append(QStringLiteral("end:") + page); }

// Assigning a default-constructed instance clears every field, including recorded payloads and
// page views.
void PushService::reset() { *this = PushService(); }
