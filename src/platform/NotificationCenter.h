#pragma once

#include "platform/Notification.h"

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Observers keyed by name and owner. Main thread only.
// An observer is removed automatically when its owner is destroyed. Posting calls the
// observers registered when the post started, in the order they were added; one removed
// (or whose owner is destroyed) during the post is not called, one added during the post
// is first called by the next post.
class NotificationCenter {
public:
    static NotificationCenter& defaultCenter();

    using Handler = std::function<void(const Notification&)>;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // Observer is identified by its owner; removed automatically when the owner is destroyed.
    void addObserver(QObject* owner, const QString& name, Handler handler);
    void removeObserver(QObject* owner);                      // all of the owner's
    void removeObserver(QObject* owner, const QString& name);
    void postNotificationName(const QString& name, const QVariant& object = {}, const QVariantMap& userInfo = {});

private:
    struct Observer;
    void watchOwner(QObject* owner);
    void removeIf(const std::function<bool(const Observer&)>& match);

    std::vector<std::shared_ptr<Observer>> m_observers;
    std::unique_ptr<QObject> m_context;   // receiver of the owners' destroyed() signals
    QHash<const QObject*, QMetaObject::Connection> m_watched;
};
