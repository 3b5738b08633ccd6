#include "platform/DocumentsLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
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
    // What could not be done, with the system's words for why.
    const auto failWithReason = [&](const QString& what, int why) {
        return fail(QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(why))));
    };
    if (m_fd >= 0) return true;
    const QFileInfo info(m_directory);
    const QByteArray path = QFile::encodeName(m_directory);
    if (!info.isDir()) {
        if (info.exists()) return fail(QStringLiteral("the documents directory %1 is not a directory").arg(m_directory));
        (void)QDir().mkpath(info.absolutePath());   // what fails shows in the mkdir below
        if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
            const int why = errno;
            return failWithReason(QStringLiteral("cannot create the documents directory %1").arg(m_directory), why);
        }
    }
    // Every file is written beside its name and renamed: a directory the program cannot add
    // files to keeps nothing, even with a lock file left in it.
    const QString cannotWrite = QStringLiteral("cannot write in the documents directory %1").arg(m_directory);
    if (::faccessat(AT_FDCWD, path.constData(), W_OK | X_OK, AT_EACCESS) != 0) return failWithReason(cannotWrite, errno);
    const QByteArray lockPath = QFile::encodeName(lockFilePath());
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return failWithReason(cannotWrite, errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        ::close(fd);
        if (why == EWOULDBLOCK)
            return fail(QStringLiteral("another trovu is already running on the documents directory %1").arg(m_directory));
        return failWithReason(QStringLiteral("cannot lock the documents directory %1").arg(m_directory), why);
    }
    const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.constData(), static_cast<size_t>(pid.size()), 0) != pid.size()) {
        // The lock holds without the note of its holder.
    }
    m_fd = fd;
    return true;
}
