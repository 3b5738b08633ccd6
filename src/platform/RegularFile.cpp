#include "platform/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RegularFile::Result RegularFile::read(const QString& path, qint64 maxBytes) {
    const auto refuse = [](const QString& why) { return Result{Status::Refused, {}, why}; };
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return {};
        return refuse(QStringLiteral("cannot read: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(QStringLiteral("not a regular file"));
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        return refuse(QStringLiteral("file too large"));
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
            const int why = errno;
            ::close(fd);
            return refuse(QStringLiteral("cannot read: %1").arg(QString::fromLocal8Bit(std::strerror(why))));
        }
        if (n == 0)
            break;
        if (bytes.size() + n > maxBytes) {
            ::close(fd);
            return refuse(QStringLiteral("file too large"));
        }
        bytes.append(chunk, static_cast<qsizetype>(n));
    }
    ::close(fd);
    return {Status::Ok, bytes, {}};
}
