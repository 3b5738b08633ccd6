#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

// The map's place, address and route search. Minimal for now: the service key, the one
// shared object and its delegate (held weakly). Main thread only.
class MapSearch : public QObject {
public:
    explicit MapSearch(QObject* parent = nullptr);

    static void setApiKey(const QString& key);
    [[nodiscard]] static QString apiKey();

    void setDelegate(QObject* delegate) { m_delegate = delegate; }
    [[nodiscard]] QObject* delegate() const { return m_delegate; }

private:
    QPointer<QObject> m_delegate;
};
