/*
 * Keeps observers as shared records in the order they were added, each tied to an owner QObject.
 * watchOwner gives each owner one destroyed() link, and that link removes the owner's records.
 * removeIf marks matching records dead, erases them, and drops an owner's link once none of its
 * records remain. Posting copies the matching records first, and the alive flag and owner pointer
 * keep removed records silent.
 */
#include "platform/NotificationCenter.h"

#include <algorithm>

struct NotificationCenter::Observer {
    QPointer<QObject> owner;
    const QObject* key = nullptr;   // the owner's address, for removal after it is gone
    QString name;
    Handler handler;
    // Cleared when the record is removed, so a post that already holds the record in its copy can
    // see it and skip it.
    bool alive = true;
};

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::NotificationCenter() : m_context(std::make_unique<QObject>()) {}

NotificationCenter::~NotificationCenter() {
    // Ends the destroyed() links of owners that are still alive, so destroying one later no longer
    // reaches this center.
    for (const auto& connection : std::as_const(m_watched))
        QObject::disconnect(connection);
    for (const auto& observer : m_observers)
        observer->alive = false;
}

void NotificationCenter::addObserver(QObject* owner, const QString& name, Handler handler) {
    if (!owner || !handler)
        return;
    auto observer = std::make_shared<Observer>();
    observer->owner = owner;
    observer->key = owner;
    observer->name = name;
    observer->handler = std::move(handler);
    m_observers.push_back(std::move(observer));
    watchOwner(owner);
}

void NotificationCenter::watchOwner(QObject* owner) {
    auto& watched = m_watched;
    // Each owner gets one destroyed() link, however many observers it adds.
    if (watched.contains(owner))
        return;
    const QObject* key = owner;
    watched.insert(key, QObject::connect(owner, &QObject::destroyed, m_context.get(), [this, key] {
        m_watched.remove(key);
        // Runs while the owner is being destroyed, so its records are matched by the stored
        // address rather than through the pointer.
        removeIf([key](const Observer& o) { return o.key == key; });
    }));
}

void NotificationCenter::removeObserver(QObject* owner) {
    if (!owner)
        return;
    removeIf([owner](const Observer& o) { return o.key == owner; });
}

void NotificationCenter::removeObserver(QObject* owner, const QString& name) {
    if (!owner)
        return;
    removeIf([owner, &name](const Observer& o) { return o.key == owner && o.name == name; });
}

void NotificationCenter::removeIf(const std::function<bool(const Observer&)>& match) {
    std::vector<const QObject*> touched;
    auto end = std::remove_if(m_observers.begin(), m_observers.end(), [&](const std::shared_ptr<Observer>& o) {
        if (!match(*o))
            return false;
        o->alive = false;
        touched.push_back(o->key);
        return true;
    });
    m_observers.erase(end, m_observers.end());

    // Stop watching owners that have no observer left.
    auto& watched = m_watched;
    // Only owners that lost records are checked. An owner observing two names that loses one of
    // them keeps its link.
    for (const QObject* key : touched) {
        const bool stillObserving = std::any_of(m_observers.begin(), m_observers.end(),
                                                [key](const std::shared_ptr<Observer>& o) { return o->key == key; });
        if (!stillObserving) {
            if (auto it = watched.find(key); it != watched.end()) {
                QObject::disconnect(*it);
                watched.erase(it);
            }
        }
    }
}

void NotificationCenter::postNotificationName(const QString& name, const QVariant& object, const QVariantMap& userInfo) {
    // The copy lets handlers add or remove observers without disturbing this loop. Shared
    // ownership keeps a removed record readable until the loop ends.
    std::vector<std::shared_ptr<Observer>> snapshot;
    for (const auto& observer : m_observers) {
        if (observer->name == name)
            snapshot.push_back(observer);
    }
    if (snapshot.empty())
        return;
    const Notification notification{name, object, userInfo};
    for (const auto& observer : snapshot) {
        if (!observer->alive || observer->owner.isNull())
            continue;
        observer->handler(notification);
    }
}
