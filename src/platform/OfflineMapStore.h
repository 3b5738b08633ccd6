#pragma once
// The offline map store: the package list of the offline-map server (a setting, HOST:PORT),
// per item its state and download progress, downloads with pause and resume, deletion,
// clearing, and the newest-version check. Packages are MBTiles files named "<adcode>.mbtiles"
// (six digits) in one folder, <documents>/offline-maps, owner-only. A "<adcode>.checking" left
// there (a check that never ended: the program died in it), the -wal, -shm and -journal files
// an earlier version let SQLite leave beside a package, and an empty part are removed when the
// folder is first read.
//
// The store lives on the main thread; its transfers run on a thread of its own
// (OfflineMapWorker), and the callbacks given to download() and checkNewestVersion() are
// called ON THAT THREAD: hand their work to the main thread. The store's own state is updated
// on the main thread before a callback's hand-over arrives there. One shared instance.
#include "platform/OfflineMapList.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThread>

#include <functional>
#include <optional>

class OfflineMapWorker;

class OfflineMapStore : public QObject {
    Q_OBJECT
public:
    using DownloadCallback =
        std::function<void(const OfflineItem& item, OfflineMapStage stage, qint64 received, qint64 total)>;

    static OfflineMapStore& shared();

    // HOST:PORT of the offline-map server (empty: none).
    void setServiceAddress(const QString& hostPort) { m_address = hostPort; }
    [[nodiscard]] QString serviceAddress() const { return m_address; }
    // The package folder (default <documents>/offline-maps); re-reads what is there.
    void setDirectory(const QString& dir);
    [[nodiscard]] QString directory() const;

    [[nodiscard]] QString version();
    [[nodiscard]] std::optional<OfflineItem> nationwide();
    [[nodiscard]] QList<OfflineItem> municipalities();
    [[nodiscard]] QList<OfflineProvince> provinces();
    // Every city: the municipalities and the provinces' cities.
    [[nodiscard]] QList<OfflineItem> cities();
    [[nodiscard]] std::optional<OfflineItem> item(const QString& adcode);
    [[nodiscard]] bool isDownloading(const QString& adcode) const { return m_downloading.contains(adcode); }
    // Paths of the installed packages.
    [[nodiscard]] QStringList installedPackages();

    // false when the item is unknown, already downloading, or no server is set.
    bool download(const OfflineItem& item, bool background, DownloadCallback callback);
    // Stops its download; what came stays as the part, a whole one too when its check was
    // under way (so does quitting), and the next download() goes on from there.
    void pause(const OfflineItem& item);
    // Stops its download and removes its package and partial file; its download's reports
    // still on their way change nothing here.
    void remove(const OfflineItem& item);
    // Removes an installed package that cannot be read (its readers have closed it); tells no one.
    void uninstall(const QString& adcode);
    // Stops every download and returns once they have stopped.
    void cancelAll();
    // cancelAll(), then removes every package and partial file of the folder (nothing else);
    // the stopped downloads' reports still on their way change nothing here.
    bool clearDisk();
    // Fetches the list again; completion(refresh) on the store's thread, refresh when the
    // list's version or content changed.
    void checkNewestVersion(std::function<void(bool refresh)> completion);

    // Tests: stop everything and forget the list and the folder's state.
    void resetForTest();

Q_SIGNALS:
    // The set of installed packages changed (main thread).
    void packagesChanged();
    // Packages are about to be removed: readers close them (main thread).
    void packagesClosing();

private:
    OfflineMapStore();
    void ensureLoaded();
    void ensureThread();
    void adoptList(const OfflineMapList& list);
    void apply(const QString& adcode, OfflineMapStage stage, qint64 received);
    OfflineItem decorated(OfflineItem item) const;
    [[nodiscard]] QString packagePath(const QString& adcode) const;
    [[nodiscard]] QString partPath(const QString& adcode) const;
    [[nodiscard]] QString checkPath(const QString& adcode) const;
    void saveInstalled() const;

    QString m_address;
    QString m_directory;
    bool m_loaded = false;
    OfflineMapList m_list;
    QHash<QString, QString> m_installedVersions;   // adcode -> list version it came with
    QSet<QString> m_downloading;
    // The download whose reports count, per item: removing and clearing forget it.
    QHash<QString, quint64> m_tickets;
    quint64 m_lastTicket = 0;
    QHash<QString, qint64> m_received;             // transfers under way
    QHash<QString, qint64> m_parts;                // partial files at rest, by size
    QThread m_thread;
    OfflineMapWorker* m_worker = nullptr;
};
