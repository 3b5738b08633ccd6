#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

class QFile;

// Reads a file that must be a regular file (a symbolic link to one counts). It is opened
// without blocking, so a FIFO never holds the caller; its type is checked on the opened
// descriptor, so a device, a FIFO or a directory is refused; and at most maxBytes are read,
// counting the bytes that actually arrive rather than the size the file reports. Any thread.
class RegularFile {
public:
    enum class Status { Ok, Missing, Refused };
    struct Result {
        Status status = Status::Missing;
        QByteArray bytes;
        QString error;            // why it was refused; empty otherwise
        bool notRegular = false;  // refused for what it is (not a regular file, or a link where none may be)
    };
    [[nodiscard]] static Result read(const QString& path, qint64 maxBytes);

    // Opens `file` on a descriptor opened the same way (no bytes are read). QIODevice::ReadOnly
    // follows a symbolic link; QIODevice::ReadWrite makes the file, owner-only, when it is
    // missing and refuses a symbolic link, so that nothing outside is written through one.
    [[nodiscard]] static Result open(QFile& file, const QString& path, QIODevice::OpenMode mode);
};
