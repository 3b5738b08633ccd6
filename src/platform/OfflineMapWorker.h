#pragma once
// The offline-map store's transfers. Lives on the store's own thread and does everything
// there: fetching the package list, downloading a package into "<adcode>.part" (resumed with a
// byte range), checking its size, SHA-256 and tiles table, and moving it to "<adcode>.mbtiles".
// Results are reported by the callbacks it is given, on its thread.
#include "platform/OfflineMapList.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

class OfflineMapWorker : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 30000;

    struct Job {
        OfflineItem item;
        QUrl url;
        QString partPath;
        QString finalPath;
    };
    using Report = std::function<void(const OfflineItem& item, OfflineMapStage stage, qint64 received, qint64 total)>;

    // Call these through queued invocations (the worker's thread).
    void fetchList(const QUrl& url, const std::function<void(std::optional<QByteArray>)>& done);
    void start(const Job& job, const Report& report);
    // Stops a transfer (the part file stays, for a later resume); reports Cancelled.
    void abort(const QString& adcode);
    void abortAll();
    // Deleting the network stack must happen on this thread.
    void shutDown();

private:
    struct Transfer {
        Job job;
        Report report;
        QPointer<QNetworkReply> reply;
        QFile* file = nullptr;
        qint64 received = 0;
        bool started = false;
        bool aborted = false;
    };
    QNetworkAccessManager* network();
    void onData(const QString& adcode);
    void onFinished(const QString& adcode);
    void install(Transfer& t);
    void finish(const QString& adcode, OfflineMapStage stage);

    QNetworkAccessManager* m_network = nullptr;
    QHash<QString, Transfer> m_transfers;
};
