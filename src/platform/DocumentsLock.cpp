#include "platform/DocumentsLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

DocumentsLock::DocumentsLock(QString directory) : m_directory(std::move(directory)) {}

DocumentsLock::~DocumentsLock() {
    if (m_fd < 0) return;
    // The file stays (removing it could let two programs lock two different files); emptied,
    // it names no holder.
    if (::ftruncate(m_fd, 0) != 0) {
        // Nothing to do: closing ends the lock all the same.
    }
    ::close(m_fd);
}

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
    if (m_fd >= 0) return true;
    const int fd = ::open(QFile::encodeName(lockFilePath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return fail(QStringLiteral("the documents directory %1 cannot be locked").arg(m_directory));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        ::close(fd);
        if (why == EWOULDBLOCK)
            return fail(QStringLiteral("another trovu is already running on the documents directory %1").arg(m_directory));
        return fail(QStringLiteral("the documents directory %1 cannot be locked").arg(m_directory));
    }
    const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.constData(), static_cast<size_t>(pid.size()), 0) != pid.size()) {
        // The lock holds without the note of its holder.
    }
    m_fd = fd;
    return true;
}
