#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

// Push notifications. This implementation talks to no push server: it records its set-up,
// the device token, the payloads handed to it and the tags and alias. Main thread only.
class PushService {
public:
    static PushService& shared();
    virtual ~PushService() = default;

    // types: badge 1 | sound 2 | alert 4.
    virtual void registerForRemoteNotificationTypes(int types, const QStringList& categories);
    virtual void setupWithOption(const QVariantMap& launchOptions, const QString& appKey, const QString& channel,
                                 bool apsForProduction);
    virtual void registerDeviceToken(const QByteArray& token);
    virtual void handleRemoteNotification(const QVariantMap& payload);
    using TagsCallback = std::function<void(int code, const QStringList& tags, const QString& alias)>;
    // The callback (code 0) runs on a later turn of the main loop, unless `context` is gone.
    virtual void setTags(const QStringList& tags, const QString& alias, QObject* context, TagsCallback callback);
    // Page views, by page name.
    virtual void startLogPageView(const QString& page);
    virtual void stopLogPageView(const QString& page);

    int registeredTypes = 0;
    QStringList categories;
    bool setUp = false;
    QVariantMap launchOptions;
    QString appKey;
    QString channel;
    bool apsForProduction = false;
    QByteArray deviceToken;
    QList<QVariantMap> handledPayloads;
    QStringList tags;
    QString alias;
    QStringList pageViews;   // "begin:NAME" / "end:NAME"

    void reset();
};
