/*
 * Reads or opens a path only when the opened descriptor is a regular file. openRegular opens with
 * O_NONBLOCK, so opening a FIFO returns at once, and checks the type with fstat on that same
 * descriptor, so the check and the later use concern one file. read() then pulls the bytes in
 * chunks under a running cap, while open() clears the non-blocking flag and hands the descriptor
 * to a QFile. A missing path comes back as a default Result, whose status is Missing.
 */
#include "platform/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
RegularFile::Result refused(const QString& why, bool notRegular = false) {
    return {RegularFile::Status::Refused, {}, why, notRegular};
}

QString systemError(int error) {
    return QStringLiteral("cannot read: %1").arg(QString::fromLocal8Bit(std::strerror(error)));
}

// A descriptor of a regular file at path, opened without blocking; -1 with the result otherwise.
int openRegular(const QString& path, int flags, RegularFile::Result* result, struct stat* st) {
    // O_CLOEXEC keeps the descriptor out of child processes; the 0600 mode only applies when
    // O_CREAT makes the file.
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A missing file is not an error: the default Result already says Missing.
        if (errno == ENOENT) *result = {};
        else if (errno == ELOOP && (flags & O_NOFOLLOW)) *result = refused(QStringLiteral("a symbolic link"), true);
        else *result = refused(systemError(errno));
        return -1;
    }
    if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        ::close(fd);
        *result = refused(QStringLiteral("not a regular file"), true);
        return -1;
    }
    return fd;
}
}  // namespace

RegularFile::Result RegularFile::read(const QString& path, qint64 maxBytes) {
    Result result;
    struct stat st {};
    const int fd = openRegular(path, O_RDONLY, &result, &st);
    if (fd < 0) return result;
    // The reported size refuses a large file before anything is read.
    if (st.st_size > maxBytes) {
        ::close(fd);
        return refused(QStringLiteral("file too large"));
    }
    // The size is a hint only: the file may grow while it is read, and some report none.
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(st.st_size));
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // errno is saved first because close may overwrite it.
            const int why = errno;
            ::close(fd);
            return refused(systemError(why));
        }
        if (n == 0)
            break;
        // For example, with maxBytes 100000 the second 65536-byte chunk brings the total to 131072
        // and refuses the file.
        if (bytes.size() + n > maxBytes) {
            ::close(fd);
            return refused(QStringLiteral("file too large"));
        }
        bytes.append(chunk, static_cast<qsizetype>(n));
    }
    ::close(fd);
    return {Status::Ok, bytes, {}};
}

RegularFile::Result RegularFile::open(QFile& file, const QString& path, QIODevice::OpenMode mode) {
    const bool write = mode.testFlag(QIODevice::WriteOnly);
    Result result;
    struct stat st {};
    const int fd = openRegular(path, write ? O_RDWR | O_CREAT | O_NOFOLLOW : O_RDONLY, &result, &st);
    if (fd < 0) return result;
    // Reads and writes wait for the disk as usual from here on.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // A file that already existed with other permission bits is narrowed to owner-only when opened
    // for writing.
    if (write && (st.st_mode & 0777) != 0600) ::fchmod(fd, 0600);
    // With AutoCloseHandle the QFile closes the descriptor once it has opened; on failure it is
    // still ours to close.
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refused(QStringLiteral("cannot read: %1").arg(file.errorString()));
    }
    result.status = Status::Ok;
    return result;
}
