#include "platform/web/WebPageProfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QWebEngineProfile>

#include <cerrno>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <signal.h>
#include <unistd.h>

namespace {

// Profiles released and not yet deleted.
QSet<WebPageProfile*>& released() {
    static QSet<WebPageProfile*> set;
    return set;
}

// The folders of this run, removed once more when the program ends (the engine is gone by then).
struct Folders {
    QStringList paths;
    ~Folders() {
        for (const QString& path : paths) QDir(path).removeRecursively();
    }
};

Folders& folders() {
    static Folders f;
    return f;
}

QString folderPrefix() { return QStringLiteral("trovu-web-"); }

// Folders that runs left behind (a run that ended before their last removal, or crashed): those
// whose process is gone. Off the main thread.
void sweepLeftovers() {
    QThreadPool::globalInstance()->start([temp = QDir::tempPath()] {
        const QDir dir(temp);
        for (const QString& name : dir.entryList({folderPrefix() + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool ok = false;
            const qint64 pid = name.mid(folderPrefix().size()).section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
            if (ok && pid > 0 && pid != getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                QDir(dir.filePath(name)).removeRecursively();
        }
    });
}

// The engine frees what a page held, but the C library keeps the freed pages for the process:
// they go back to the system.
void returnFreeMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void removeFolder(const QString& path, int delayMs) {
    const auto remove = [path] { QThreadPool::globalInstance()->start([path] { QDir(path).removeRecursively(); }); };
    if (delayMs <= 0) remove();
    else QTimer::singleShot(delayMs, qApp, remove);
}

// The bytes of the regular files under path, counted up to limit (then limit + 1).
qint64 bytesUnder(const QString& path, qint64 limit) {
    qint64 total = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink()) continue;
        total += info.size();
        if (total > limit) return limit + 1;
    }
    return total;
}

}  // namespace

WebPageProfile::WebPageProfile(QObject* parent) : QObject(parent) {
    sweepLeftovers();
    QTemporaryDir folder(QDir(QDir::tempPath()).filePath(folderPrefix() + QString::number(getpid()) + QStringLiteral("-XXXXXX")));
    folder.setAutoRemove(false);
    if (folder.isValid()) {
        m_path = folder.path();
        folders().paths << m_path;
        // A storage name of its own (the folder's), so no two live profiles share one.
        m_profile = new QWebEngineProfile(QFileInfo(m_path).fileName(), this);
        m_profile->setPersistentStoragePath(m_path + QStringLiteral("/storage"));
        m_profile->setCachePath(m_path + QStringLiteral("/cache"));
    } else {
        m_profile = new QWebEngineProfile(this);   // no folder to be had: off the record, in memory
    }
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setHttpCacheMaximumSize(kHttpCacheBytes);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_watch = new QTimer(this);
    connect(m_watch, &QTimer::timeout, this, [this] { watch(); });
    if (!m_path.isEmpty()) m_watch->start(kWatchIntervalMs);
}

WebPageProfile::~WebPageProfile() {
    *m_alive = false;
    delete m_profile;
    if (m_path.isEmpty()) return;
    removeFolder(m_path, 0);
    removeFolder(m_path, kSweepAgainMs);
}

void WebPageProfile::release(WebPageProfile* profile) {
    if (!profile) return;
    profile->storageFull = nullptr;
    profile->m_watch->stop();
    profile->setParent(nullptr);
    released().insert(profile);
    static const bool atQuit = [] {
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
            for (WebPageProfile* p : std::exchange(released(), {})) delete p;
        });
        return true;
    }();
    Q_UNUSED(atQuit);
    QTimer::singleShot(kReleaseDelayMs, qApp, [profile] {
        if (!released().remove(profile)) return;
        delete profile;
        returnFreeMemory();
    });
}

void WebPageProfile::watch() {
    if (m_counting) return;
    m_counting = true;
    QThreadPool::globalInstance()->start([path = m_path, alive = m_alive, self = this] {
        const qint64 bytes = bytesUnder(path, kMaxStorageBytes);
        QMetaObject::invokeMethod(qApp, [alive, self, bytes] {
            if (!*alive) return;
            self->m_counting = false;
            if (bytes > kMaxStorageBytes && self->storageFull) self->storageFull();
        }, Qt::QueuedConnection);
    });
}
