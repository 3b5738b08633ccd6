/*
 * Stores the application's files under one documents directory, addressed by plain file name only.
 * Reads go through RegularFile with a 64 MiB bound and report missing and refused files
 * separately; property lists are parsed or serialized around the byte calls. Writes create the
 * directory owner-only, skip identical content, and replace the file with an fsynced temporary
 * renamed over it. syncDirectory is a separate call that makes those renames durable. Damaged
 * files can be renamed aside and files removed, and every failure is logged through fail.
 */
#include "platform/DocumentStore.h"

#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether path is an owner-only regular file of this user that holds exactly bytes.
bool holdsAlready(const QString& path, const QByteArray& bytes) {
    const QByteArray name = QFile::encodeName(path);
    // O_NOFOLLOW refuses a symlink and O_NONBLOCK keeps a FIFO from blocking the open; in either
    // case the file is then simply written.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // A mode with any group or other bit, another owner or another size does not count as the
    // same. So a 0644 file with the right bytes is still rewritten owner-only.
    bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) == 0 && st.st_uid == ::geteuid() &&
                st.st_size == bytes.size();
    if (same) {
        QByteArray old(bytes.size(), Qt::Uninitialized);
        qsizetype got = 0;
        while (got < old.size()) {
            const ssize_t n = ::read(fd, old.data() + got, static_cast<size_t>(old.size() - got));
            // End of file or an error ends the loop early, and the shorter count then fails the
            // comparison.
            if (n <= 0) break;
            got += n;
        }
        same = got == old.size() && old == bytes;
    }
    ::close(fd);
    return same;
}

constexpr qint64 maxFileSize = 64 * 1024 * 1024;   // far above any file of ours; refuses runaway input

bool isPlainFileName(const QString& name) {
    // Refusing separators, NUL, "." and ".." keeps every path a direct child of the documents
    // directory.
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\')
           && !name.contains(QChar(u'\0'));
}

} // namespace

DocumentStore& DocumentStore::instance() {
    static DocumentStore store;
    return store;
}

void DocumentStore::setDocumentsDirectory(const QString& dir) {
    // A relative path becomes absolute and cleaned, so equal directories give equal strings for
    // comparisons such as DeviceInfo's cache; an empty path returns to the default.
    m_directory = dir.isEmpty() ? QString() : QDir::cleanPath(QDir(dir).absolutePath());
}

QString DocumentStore::documentsDirectory() const {
    if (!m_directory.isEmpty())
        return m_directory;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Documents");
}

QString DocumentStore::pathFor(const QString& fileName) const {
    // Each method here checks the name first and does not reach this throw.
    if (!isPlainFileName(fileName))
        throw std::invalid_argument("not a plain file name");
    return documentsDirectory() + u'/' + fileName;
}

DocumentStore::ReadResult DocumentStore::readPropertyList(const QString& fileName, qint64 maxEntries) const {
    // A bad name reads as Missing rather than Corrupt.
    if (!isPlainFileName(fileName))
        return {ReadStatus::Missing, {}, QStringLiteral("not a plain file name")};
    const RegularFile::Result file = RegularFile::read(pathFor(fileName), maxFileSize);
    if (file.status == RegularFile::Status::Missing)
        return {ReadStatus::Missing, {}, QStringLiteral("%1: no such file").arg(fileName)};
    // A file RegularFile refuses counts as Corrupt, with its reason in the message.
    if (file.status == RegularFile::Status::Refused)
        return {ReadStatus::Corrupt, {}, QStringLiteral("%1: %2").arg(fileName, file.error)};
    QString error;
    // maxEntries goes to the parser; a parse error is Corrupt too.
    auto value = PropertyList::fromData(file.bytes, &error, maxEntries);
    if (!value)
        return {ReadStatus::Corrupt, {}, QStringLiteral("%1: %2").arg(fileName, error)};
    return {ReadStatus::Ok, *value, {}};
}

bool DocumentStore::writePropertyList(const QString& fileName, const QVariant& value, QString* error) {
    if (!isPlainFileName(fileName))
        return fail(QStringLiteral("not a plain file name"), error);
    QString reason;
    auto bytes = PropertyList::toXml(value, &reason);
    if (!bytes)
        return fail(QStringLiteral("%1 not written: %2").arg(fileName, reason), error);
    return writeFile(fileName, *bytes, error);
}

bool DocumentStore::setAside(const QString& fileName) {
    if (!isPlainFileName(fileName))
        return false;
    const QString path = pathFor(fileName);
    // QFileInfo::exists follows links, so a dangling symlink counts as absent here.
    if (!QFileInfo::exists(path))
        return false;
    // For example, "x.plist" becomes "x.plist.corrupt-<stamp>", then "...-2" or "...-3" if that
    // name is taken; the stamp comes from Clock, so virtual time applies.
    const QString base = path + QStringLiteral(".corrupt-") + Clock::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    QString target = base;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + u'-' + QString::number(n);
    // rename(2) itself: QFile::rename falls back to copying the content, which for a FIFO or a
    // device would block or never end.
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0) {
        Log::line(QStringLiteral("DocumentStore: %1 could not be set aside").arg(fileName));
        return false;
    }
    return true;
}

bool DocumentStore::removeFile(const QString& fileName) {
    if (!isPlainFileName(fileName))
        return false;
    const QString path = pathFor(fileName);
    QFile file(path);
    // An absent file counts as success; a dangling symlink, which exists reports as absent, is
    // still removed.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return true;
    if (!file.remove()) {
        Log::line(QStringLiteral("DocumentStore: %1 could not be removed: %2").arg(fileName, file.errorString()));
        return false;
    }
    return true;
}

std::optional<QByteArray> DocumentStore::readFile(const QString& fileName) const {
    if (!isPlainFileName(fileName))
        return std::nullopt;
    RegularFile::Result file = RegularFile::read(pathFor(fileName), maxFileSize);
    // Refusals are logged and a missing file is not; both give nullopt.
    if (file.status == RegularFile::Status::Refused)
        Log::line(QStringLiteral("DocumentStore: %1 not read: %2").arg(fileName, file.error));
    if (file.status != RegularFile::Status::Ok)
        return std::nullopt;
    return std::move(file.bytes);
}

bool DocumentStore::writeFile(const QString& fileName, const QByteArray& bytes, QString* error) {
    if (!isPlainFileName(fileName))
        return fail(QStringLiteral("not a plain file name"), error);
    // The directory is made first so the temporary file can be created in it.
    if (!ensureDirectory(error))
        return false;
    const QString path = pathFor(fileName);
    // The same bytes saved again (the city list at every start): the file stays as it is, and
    // nothing waits for the disk.
    if (holdsAlready(path, bytes))
        return true;
    // A named temporary beside the file, created owner-only (0600), written and synced, then
    // renamed over the file in one step: the name never shows wider permissions or half a file.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open())
        return fail(QStringLiteral("%1 not written: %2").arg(fileName, file.errorString()), error);
    // fsync runs before the rename, so the name never points at bytes not yet on disk.
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0)
        return fail(QStringLiteral("%1 not written: %2").arg(fileName, file.errorString()), error);
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return fail(QStringLiteral("%1 not written: %2").arg(fileName, QString::fromLocal8Bit(std::strerror(errno))), error);
    // The temporary name no longer exists after the rename; on the earlier failures, auto-remove
    // deletes the half-written file.
    file.setAutoRemove(false);
    return true;
}

bool DocumentStore::syncDirectory(QString* error) {
    const QByteArray dir = QFile::encodeName(documentsDirectory());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return fail(QStringLiteral("directory not synced: %1").arg(QString::fromLocal8Bit(std::strerror(errno))), error);
    const bool synced = ::fsync(fd) == 0;
    // errno is saved before close, which may overwrite it.
    const int saved = errno;
    ::close(fd);
    if (!synced)
        return fail(QStringLiteral("directory not synced: %1").arg(QString::fromLocal8Bit(std::strerror(saved))), error);
    return true;
}

// The message is logged either way; error may be null, and the false return lets callers fail in
// one line.
bool DocumentStore::fail(const QString& message, QString* error) {
    Log::line(QStringLiteral("DocumentStore: ") + message);
    if (error)
        *error = message;
    return false;
}

bool DocumentStore::ensureDirectory(QString* error) {
    const QString dir = documentsDirectory();
    const QFileInfo info(dir);
    // isDir follows symlinks, so a link to a directory is accepted.
    if (info.isDir())
        return true;
    if (info.exists())
        return fail(QStringLiteral("documents directory is not a directory"), error);
    // The parents as usual; the documents directory itself is created owner-only (0700).
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("documents directory could not be created"), error);
    // EEXIST is tolerated for a directory created between the check and mkdir.
    if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0 && errno != EEXIST)
        return fail(QStringLiteral("documents directory could not be created"), error);
    return true;
}
