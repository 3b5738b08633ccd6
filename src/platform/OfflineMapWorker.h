#pragma once
// The offline-map store's transfers. Lives on the store's own thread and does its work there:
// fetching the package list, downloading a package into "<adcode>.part" (resumed with a byte
// range) as its bytes arrive, moving it aside to "<adcode>.checking", and once the
// check passed moving it to "<adcode>.mbtiles"; a file that fails is removed, and so is a part
// with nothing in it; the part is written as a regular file only (RegularFile: anything else
// in its place is removed first). The check (size, SHA-256 and tiles, MBTilesFile, bounded in
// time) runs on a pool of the worker's own, so that other transfers go on meanwhile; an abort
// stops it at once and the file goes back to being the part, whole (a start() of a whole part
// goes straight to the check). A look at the tiles that cannot finish (too slow, a moment's
// trouble) refuses nothing: the bytes the list announced are installed. Progress is reported at
// most every kProgressEveryMs. Results are reported by the callbacks it is given, on its thread.
#include "platform/OfflineMapList.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

class HttpExchange;
class QFile;

class OfflineMapWorker : public QObject {
    Q_OBJECT
public:
    // The list's whole exchange; a package's headers, and the longest its bytes may pause.
    static constexpr int kTimeoutMs = 30000;
    // The longest the tiles check of a downloaded file may take.
    static constexpr int kCheckBudgetMs = 5000;
    static constexpr int kProgressEveryMs = 100;

    struct Job {
        OfflineItem item;
        QUrl url;
        QString partPath;
        QString checkPath;
        QString finalPath;
    };
    using Report = std::function<void(const OfflineItem& item, OfflineMapStage stage, qint64 received, qint64 total)>;
    // Tests: runs on the check's thread before a downloaded file is checked, with the check's
    // stop, so a test can hold a check for as long as it needs. Empty: nothing runs.
    using CheckHook = std::function<void(const QString& adcode, const std::atomic<bool>& stop)>;
    static void setCheckHook(CheckHook hook);

    // Call these through queued invocations (the worker's thread).
    void fetchList(const QUrl& url, const std::function<void(std::optional<QByteArray>)>& done);
    void start(const Job& job, const Report& report);
    // Stops a transfer or its check (the part file stays, for a later resume); reports Cancelled.
    void abort(const QString& adcode);
    void abortAll();
    // Stops every transfer, check and list fetch under way; on this thread.
    void shutDown();
    // Tests: another budget for the tiles check than kCheckBudgetMs (negative: that again).
    static void setCheckBudgetMs(int ms);

private:
    struct Transfer {
        Job job;
        Report report;
        QPointer<HttpExchange> reply;
        QFile* file = nullptr;
        qint64 received = 0;
        bool started = false;
        quint64 serial = 0;
        QElapsedTimer sinceReport;
        // The check under way, if any, and its stop.
        std::shared_ptr<std::atomic<bool>> stopCheck;
        QFuture<bool> check;
    };
    // Takes a package's bytes as they arrive; false ends the transfer.
    bool onData(const QString& adcode, const QByteArray& data);
    void onFinished(const QString& adcode);
    void install(Transfer& t);
    void checked(const QString& adcode, quint64 serial, bool good);
    void stopCheck(Transfer& t);
    void finish(const QString& adcode, OfflineMapStage stage);

    QHash<QString, Transfer> m_transfers;
    quint64 m_serial = 0;
    QThreadPool m_checks;
};
