#pragma once

#include <QByteArray>
#include <QString>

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
        QString error;   // why it was refused; empty otherwise
    };
    [[nodiscard]] static Result read(const QString& path, qint64 maxBytes);
};
