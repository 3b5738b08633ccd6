#include "platform/DocumentsLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>
#include <sys/stat.h>

DocumentsLock::DocumentsLock(QString directory) : m_directory(std::move(directory)) {}

DocumentsLock::~DocumentsLock() = default;   // QLockFile unlocks when it goes

QString DocumentsLock::lockFilePath() const { return QDir(m_directory).filePath(QStringLiteral("trovu.lock")); }

bool DocumentsLock::tryLock(QString* error) {
    const auto fail = [error](const QString& message) {
        if (error) *error = message;
        return false;
    };
    const QFileInfo info(m_directory);
    if (!info.isDir()) {
        if (info.exists()) return fail(QStringLiteral("%1 is not a directory").arg(m_directory));
        if (!QDir().mkpath(info.absolutePath())
            || (::mkdir(QFile::encodeName(m_directory).constData(), 0700) != 0 && errno != EEXIST))
            return fail(QStringLiteral("the documents directory %1 cannot be created").arg(m_directory));
    }
    auto lock = std::make_unique<QLockFile>(lockFilePath());
    // Only a dead holder makes the lock stale, never its age.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError)
            return fail(QStringLiteral("another trovu is already running on the documents directory %1").arg(m_directory));
        return fail(QStringLiteral("the documents directory %1 cannot be locked").arg(m_directory));
    }
    m_lock = std::move(lock);
    return true;
}
