/*
 * Manages the offline-map packages kept in one directory: the list saved from the server, the
 * installed versions, the package, part and checking files, and the state of each download.
 * Transfers and list fetches run on an OfflineMapWorker, on a thread created on first need. The
 * worker's reports come back through queued calls, and apply() folds them into the store's maps on
 * the main thread after checking each against a per-download ticket. ensureLoaded reads the
 * directory once, lazily, and the queries call it first; decorated then joins the list's entries
 * with that state. setDirectory, cancelAll and clearDisk stop the worker's transfers before they
 * touch paths or files, and remove does the same when its code is downloading.
 */
#include "platform/OfflineMapStore.h"

#include "platform/DocumentStore.h"
#include "platform/Log.h"
#include "platform/OfflineMapWorker.h"
#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

namespace {
const QString kListFile = QStringLiteral("list.json");
const QString kInstalledFile = QStringLiteral("installed.json");

// The files SQLite may have left beside a package opened by an earlier version.
const QStringList kSideSuffixes = {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};

void removeWithSideFiles(const QString& path) {
    QFile::remove(path);
    for (const QString& suffix : kSideSuffixes) QFile::remove(path + suffix);
}

// QSaveFile writes to a temporary file, and only commit() replaces the target, so a failed write
// leaves the old file whole. The file is readable and writable by its owner only.
bool writeWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(bytes);
    return f.commit();
}
}  // namespace

OfflineMapStore& OfflineMapStore::shared() {
    static OfflineMapStore* store = new OfflineMapStore();   // lives for the process
    return *store;
}

OfflineMapStore::OfflineMapStore() {
    // On quit, this thread waits while the worker shuts down, then stops and joins the worker's
    // thread before the application ends.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
            if (!m_worker) return;
            // A check under way gives its file back as the part, for the next start.
            QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->shutDown(); }, Qt::BlockingQueuedConnection);
            m_thread.quit();
            m_thread.wait();
            m_worker = nullptr;   // deleted with the thread's end; another is made if asked again
        });
}

// The worker is created lazily and moved to m_thread. The finished() link deletes it when the
// thread stops, so the quit handler only has to null m_worker.
void OfflineMapStore::ensureThread() {
    if (m_worker) return;
    m_worker = new OfflineMapWorker();
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.setObjectName(QStringLiteral("offline-maps"));
    m_thread.start();
}

QString OfflineMapStore::directory() const {
    if (!m_directory.isEmpty()) return m_directory;
    return QDir(DocumentStore::instance().documentsDirectory()).filePath(QStringLiteral("offline-maps"));
}

void OfflineMapStore::setDirectory(const QString& dir) {
    // Transfers are stopped before the path changes, because their files live under the old
    // directory. Clearing m_loaded makes the next query read the new directory.
    cancelAll();
    m_directory = dir;
    m_loaded = false;
}

QString OfflineMapStore::packagePath(const QString& adcode) const {
    return QDir(directory()).filePath(adcode + QStringLiteral(".mbtiles"));
}

QString OfflineMapStore::partPath(const QString& adcode) const {
    return QDir(directory()).filePath(adcode + QStringLiteral(".part"));
}

QString OfflineMapStore::checkPath(const QString& adcode) const {
    return QDir(directory()).filePath(adcode + QStringLiteral(".checking"));
}

void OfflineMapStore::ensureLoaded() {
    if (m_loaded) return;
    // The flag is set before reading, so a failure below is not retried on every call. The state
    // is emptied first, so a reload after setDirectory starts clean.
    m_loaded = true;
    m_list = {};
    m_installedVersions.clear();
    m_received.clear();
    m_parts.clear();
    QDir().mkpath(directory());
    QFile::setPermissions(directory(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A file whose check never ended (the program died in it; a stopped check gives its file
    // back as the part) is not looked at again, nor what SQLite left beside a package, nor a
    // part with nothing in it.
    static const QRegularExpression kStale(
        QStringLiteral("^([0-9]{6})\\.(checking|(mbtiles|checking)-(wal|shm|journal)|part)$"));
    // For example, a 123456.part of 4096 bytes is recorded as a 4096-byte part, an empty
    // 123456.part is deleted, and 123456.checking and 123456.mbtiles-wal are deleted.
    // 123456.mbtiles itself does not match. Files whose code is downloading are left alone.
    const QDir folder(directory());
    for (const QFileInfo& f : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        const auto match = kStale.match(f.fileName());
        if (!match.hasMatch() || m_downloading.contains(match.captured(1))) continue;
        if (match.captured(2) == QLatin1String("part")) {
            if (f.size() > 0) m_parts.insert(match.captured(1), f.size());
            else QFile::remove(f.absoluteFilePath());
            continue;
        }
        QFile::remove(f.absoluteFilePath());
        Log::line(QStringLiteral("offline maps: %1 removed, left by a check or a reader that never ended").arg(f.fileName()));
    }
    // A missing, oversized or unparsable list leaves m_list empty. A message is logged whenever
    // the read or the parse gave a reason.
    const RegularFile::Result list = RegularFile::read(QDir(directory()).filePath(kListFile), OfflineMapList::kMaxListBytes);
    QString error = list.error;
    if (list.status == RegularFile::Status::Ok) {
        if (auto parsed = OfflineMapList::parse(list.bytes, &error)) m_list = *parsed;
    }
    if (!error.isEmpty()) Log::line(QStringLiteral("offline maps: saved list unreadable (%1)").arg(error));
    // Only six-digit codes whose package file still exists count as installed. The version stored
    // beside each code is the list version captured when its download started.
    const RegularFile::Result installed = RegularFile::read(QDir(directory()).filePath(kInstalledFile), 1 << 16);
    if (installed.status == RegularFile::Status::Ok) {
        const QJsonObject o = QJsonDocument::fromJson(installed.bytes).object();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (OfflineMapList::isPackageCode(it.key()) && QFileInfo::exists(packagePath(it.key())))
                m_installedVersions.insert(it.key(), it.value().toString());
    }
}

void OfflineMapStore::saveInstalled() const {
    QJsonObject o;
    for (auto it = m_installedVersions.begin(); it != m_installedVersions.end(); ++it) o.insert(it.key(), it.value());
    if (!writeWhole(QDir(directory()).filePath(kInstalledFile), QJsonDocument(o).toJson(QJsonDocument::Compact)))
        Log::line(QStringLiteral("offline maps: the installed list was not written"));
}

OfflineItem OfflineMapStore::decorated(OfflineItem item) const {
    // A stored version "a" against list version "b" reads as Expired. Installed or Expired, the
    // package counts as fully downloaded.
    if (m_installedVersions.contains(item.adcode)) {
        item.itemStatus = m_installedVersions.value(item.adcode) == m_list.version ? OfflineItemStatus::Installed
                                                                                   : OfflineItemStatus::Expired;
        item.downloadedSize = item.size;
    } else if (m_received.contains(item.adcode) || m_parts.contains(item.adcode)) {
        item.itemStatus = OfflineItemStatus::Cached;
        item.downloadedSize = m_received.contains(item.adcode) ? m_received.value(item.adcode) : m_parts.value(item.adcode);
    }
    return item;
}

QString OfflineMapStore::version() {
    ensureLoaded();
    return m_list.version;
}

std::optional<OfflineItem> OfflineMapStore::nationwide() {
    ensureLoaded();
    if (!m_list.nationwide) return std::nullopt;
    return decorated(*m_list.nationwide);
}

QList<OfflineItem> OfflineMapStore::municipalities() {
    ensureLoaded();
    QList<OfflineItem> items;
    for (const OfflineItem& m : std::as_const(m_list.municipalities)) items.append(decorated(m));
    return items;
}

QList<OfflineProvince> OfflineMapStore::provinces() {
    ensureLoaded();
    QList<OfflineProvince> provinces;
    for (const OfflineProvince& p : std::as_const(m_list.provinces)) {
        OfflineProvince copy{decorated(p.item), {}};
        for (const OfflineItem& c : p.cities) copy.cities.append(decorated(c));
        provinces.append(copy);
    }
    return provinces;
}

QList<OfflineItem> OfflineMapStore::cities() {
    QList<OfflineItem> all = municipalities();
    // Municipalities come first, then each province's cities in list order. The provinces' own
    // packages are not included.
    for (const OfflineProvince& p : provinces()) all += p.cities;
    return all;
}

std::optional<OfflineItem> OfflineMapStore::item(const QString& adcode) {
    ensureLoaded();
    for (const OfflineItem* i : m_list.allItems())
        if (i->adcode == adcode) return decorated(*i);
    return std::nullopt;
}

QStringList OfflineMapStore::installedPackages() {
    ensureLoaded();
    QStringList paths;
    for (auto it = m_installedVersions.begin(); it != m_installedVersions.end(); ++it) paths << packagePath(it.key());
    return paths;
}

bool OfflineMapStore::download(const OfflineItem& requested, bool background, DownloadCallback callback) {
    Q_UNUSED(background)   // transfers go on while the program runs, shown or not
    ensureLoaded();
    // Returns false when the code is not in the saved list, is already downloading, or no service
    // address is set.
    const auto known = item(requested.adcode);
    if (!known || m_downloading.contains(known->adcode) || m_address.isEmpty()) return false;
    ensureThread();
    m_downloading.insert(known->adcode);
    OfflineMapWorker::Job job;
    job.item = *known;   // size and digest from the list, not from the caller
    job.url = QUrl(QStringLiteral("http://%1/offline/packages/%2.mbtiles").arg(m_address, known->adcode));
    job.partPath = partPath(known->adcode);
    job.checkPath = checkPath(known->adcode);
    job.finalPath = packagePath(known->adcode);
    const QString listVersion = m_list.version;
    // Each download gets a new ticket, which remove, clearDisk and a later download of the same
    // code drop or replace, so late reports from the old download fail the check below. For
    // example, if ticket 3 is removed and ticket 4 starts, a report carrying 3 changes nothing.
    const quint64 ticket = ++m_lastTicket;
    m_tickets.insert(known->adcode, ticket);
    QPointer<OfflineMapStore> self(this);
    auto report = [self, callback, listVersion, ticket](const OfflineItem& item, OfflineMapStage stage, qint64 received,
                                                        qint64 total) {
        // First the store's own state, on the main thread, then the caller (on this thread).
        // A report of a download that was removed or cleared meanwhile changes nothing.
        QMetaObject::invokeMethod(
            self.data(),
            [self, adcode = item.adcode, stage, received, listVersion, ticket] {
                if (!self || self->m_tickets.value(adcode) != ticket) return;
                // The version recorded is the one captured at start, so a list refreshed during
                // the transfer makes the finished package read as Expired.
                if (stage == OfflineMapStage::Completed) self->m_installedVersions.insert(adcode, listVersion);
                self->apply(adcode, stage, received);
            },
            Qt::QueuedConnection);
        // The caller's copy is built from the worker's item. It reads Installed only on Completed
        // and Cached at every other stage.
        OfflineItem copy = item;
        copy.downloadedSize = received;
        copy.itemStatus = stage == OfflineMapStage::Completed ? OfflineItemStatus::Installed : OfflineItemStatus::Cached;
        if (callback) callback(copy, stage, received, total);
    };
    // Only the start is queued here, so download returns true before the worker has acted on the
    // job.
    QMetaObject::invokeMethod(m_worker, [w = m_worker, job, report] { w->start(job, report); }, Qt::QueuedConnection);
    return true;
}

void OfflineMapStore::apply(const QString& adcode, OfflineMapStage stage, qint64 received) {
    switch (stage) {
    case OfflineMapStage::Completed:
        m_tickets.remove(adcode);
        m_downloading.remove(adcode);
        m_received.remove(adcode);
        m_parts.remove(adcode);
        saveInstalled();
        Q_EMIT packagesChanged();
        break;
    case OfflineMapStage::Cancelled:
    case OfflineMapStage::Error:
        // What stays on disk for a resume (the worker removes an empty part).
        m_tickets.remove(adcode);
        m_downloading.remove(adcode);
        m_received.remove(adcode);
        // For example, a download cancelled at 4096 bytes leaves a 4096-byte part to resume from,
        // and one cancelled at 0 leaves none.
        if (received > 0) m_parts.insert(adcode, received);
        else m_parts.remove(adcode);
        break;
    // Waiting, Start, Progress, Unzip and Unzipped only update the live count.
    default: m_received.insert(adcode, received); break;
    }
}

void OfflineMapStore::pause(const OfflineItem& item) {
    // The abort is only queued; the store's own state is left for the reports to change.
    if (!m_worker || !m_downloading.contains(item.adcode)) return;
    QMetaObject::invokeMethod(m_worker, [w = m_worker, adcode = item.adcode] { w->abort(adcode); }, Qt::QueuedConnection);
}

void OfflineMapStore::cancelAll() {
    if (!m_worker) return;
    // Returns once every transfer (and check) has stopped and closed its file.
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->abortAll(); }, Qt::BlockingQueuedConnection);
    // m_tickets is kept, so the Cancelled reports still on their way pass the ticket check and set
    // each part from their own count.
    m_downloading.clear();
    // The parts stay for a resume (their reports, on their way, say how much).
    for (auto it = m_received.cbegin(); it != m_received.cend(); ++it)
        if (it.value() > 0) m_parts.insert(it.key(), it.value());
    m_received.clear();
}

void OfflineMapStore::remove(const OfflineItem& item) {
    ensureLoaded();
    if (!OfflineMapList::isPackageCode(item.adcode)) return;
    if (m_worker && m_downloading.contains(item.adcode)) {
        QMetaObject::invokeMethod(m_worker, [w = m_worker, adcode = item.adcode] { w->abort(adcode); },
                                  Qt::BlockingQueuedConnection);
    }
    m_tickets.remove(item.adcode);
    m_downloading.remove(item.adcode);
    m_received.remove(item.adcode);
    // Emitted after the transfer has stopped and before any file of this code is deleted.
    Q_EMIT packagesClosing();
    QFile::remove(partPath(item.adcode));
    m_parts.remove(item.adcode);
    // The checking file and its side files are removed. uninstall then deletes the package and its
    // side files, and rewrites installed.json only if a version had been recorded.
    removeWithSideFiles(checkPath(item.adcode));
    uninstall(item.adcode);
    Q_EMIT packagesChanged();
}

void OfflineMapStore::uninstall(const QString& adcode) {
    ensureLoaded();
    if (!OfflineMapList::isPackageCode(adcode)) return;
    removeWithSideFiles(packagePath(adcode));
    if (m_installedVersions.remove(adcode) > 0) saveInstalled();
}

bool OfflineMapStore::clearDisk() {
    ensureLoaded();
    cancelAll();
    Q_EMIT packagesClosing();
    static const QRegularExpression kOurs(
        QStringLiteral("^([0-9]{6}\\.(mbtiles|part|checking)(-wal|-shm|-journal)?|installed\\.json)$"));
    bool ok = true;
    const QDir dir(directory());
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        if (kOurs.match(f.fileName()).hasMatch() && !QFile::remove(f.absoluteFilePath())) ok = false;
    m_tickets.clear();   // the stopped downloads' last reports are on their way: nothing of them stays
    m_installedVersions.clear();
    m_parts.clear();
    Q_EMIT packagesChanged();
    return ok;
}

void OfflineMapStore::adoptList(const OfflineMapList& list) {
    m_list = list;
    // A failed save is only logged; m_list still takes the new list.
    if (!writeWhole(QDir(directory()).filePath(kListFile), m_list.toJson()))
        Log::line(QStringLiteral("offline maps: the list was not saved"));
}

void OfflineMapStore::checkNewestVersion(std::function<void(bool refresh)> completion) {
    ensureLoaded();
    // With no service address, the completion gets false at once and no worker thread is started.
    if (m_address.isEmpty()) {
        if (completion) completion(false);
        return;
    }
    ensureThread();
    const QUrl url(QStringLiteral("http://%1/offline/list.json").arg(m_address));
    const QByteArray current = m_list.toJson();
    QPointer<OfflineMapStore> self(this);
    // refresh is true only when the fetched list parses and its compact JSON differs from that of
    // the list held when the check began. Refused entries are left out of both, so they do not
    // count as a change.
    auto done = [self, completion, current](std::optional<QByteArray> json) {
        bool refresh = false;
        if (json) {
            // Parsed here, once: the main thread only takes the result.
            QString error;
            auto parsed = OfflineMapList::parse(*json, &error);
            refresh = parsed && parsed->toJson() != current;
            // A parsed list is adopted even when it is unchanged, and adoptList writes list.json
            // again.
            if (parsed)
                QMetaObject::invokeMethod(
                    self.data(), [self, list = std::move(*parsed)] { if (self) self->adoptList(list); }, Qt::QueuedConnection);
            else
                QMetaObject::invokeMethod(
                    self.data(), [error] { Log::line(QStringLiteral("offline maps: list refused (%1)").arg(error)); },
                    Qt::QueuedConnection);
        }
        if (completion) completion(refresh);
    };
    QMetaObject::invokeMethod(m_worker, [w = m_worker, url, done] { w->fetchList(url, done); }, Qt::QueuedConnection);
}

void OfflineMapStore::resetForTest() {
    // Stops the transfers first, then drops all state so the next query reloads from disk.
    cancelAll();
    m_loaded = false;
    m_list = {};
    m_installedVersions.clear();
    m_tickets.clear();
    m_downloading.clear();
    m_received.clear();
    m_parts.clear();
}
