#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class HttpExchange;

// One download of the published city list (HTTP GET). Owned by whoever starts it (a QObject
// parent); deleting it aborts the download and no callback runs. Exactly one of the two
// callbacks runs, on a later turn of the main loop, then the request deletes itself.
// Main thread only.
class CityListRequest : public QObject {
public:
    static constexpr qint64 kMaxBytes = 4 * 1024 * 1024;
    static constexpr int kTimeoutMs = 15000;   // the whole exchange, from the request on

    using Finished = std::function<void(const QByteArray& body)>;
    using Failed = std::function<void(const QString& statusMessage)>;

    CityListRequest(const QUrl& url, QObject* parent, Finished finished, Failed failed);
    ~CityListRequest() override;

    void start();

private:
    void done();
    void failLater(const QString& message);

    QUrl m_url;
    Finished m_finished;
    Failed m_failed;
    QPointer<HttpExchange> m_reply;
    bool m_over = false;
};
