#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// Files in the documents directory: property lists (via PropertyList) and plain byte files.
// Every write replaces the whole file atomically (temporary file and rename); files are 0600
// from creation on, the directory is created on demand with 0700. A failed write returns false with an error and a Log line,
// and leaves the earlier file as it was. Main thread only.
// Values read back: dict -> QVariantMap, array -> QVariantList, string -> QString,
// integer -> qlonglong (always), real -> double, boolean -> bool, data -> QByteArray,
// date -> QDateTime (local time).
class DocumentStore {
public:
    static DocumentStore& instance();

    void setDocumentsDirectory(const QString& dir);   // from --documents DIR; default per user (QStandardPaths AppDataLocation + "/Documents")
    [[nodiscard]] QString documentsDirectory() const;
    // fileName must be a plain file name (not empty, ".", "..", no '/', '\\' or NUL);
    // throws std::invalid_argument otherwise.
    [[nodiscard]] QString pathFor(const QString& fileName) const;

    enum class ReadStatus { Ok, Missing, Corrupt };
    struct ReadResult {
        ReadStatus status;
        QVariant value;
        QString error;   // empty when Ok
    };
    // XML or binary. A file that exists but cannot be read or parsed is Corrupt, and so is one
    // that is not a regular file (a FIFO, a device, a directory): only regular files are read,
    // without blocking, and at most 64 MiB of them (RegularFile). With maxEntries (-1: any), so is one
    // whose top-level array has more members (its dictionary more entries): found before it is
    // parsed (PropertyListScan).
    [[nodiscard]] ReadResult readPropertyList(const QString& fileName, qint64 maxEntries = -1) const;
    // XML; false on failure (also for a value with no property-list form), with a Log line.
    [[nodiscard]] bool writePropertyList(const QString& fileName, const QVariant& value, QString* error = nullptr);
    // Renames a corrupt file to "<name>.corrupt-<yyyyMMddHHmmss>" (Clock time; "-2", "-3"...
    // appended if that name is taken). False if there was no file or the rename failed.
    bool setAside(const QString& fileName);
    // True when the file is gone afterwards (also when there was none).
    bool removeFile(const QString& fileName);

    // Plain byte files in the documents directory (atomic write, 0600).
    // nullopt when the file is missing, unreadable or not a regular file (the last two logged).
    [[nodiscard]] std::optional<QByteArray> readFile(const QString& fileName) const;
    bool writeFile(const QString& fileName, const QByteArray& bytes, QString* error = nullptr);
    // fsync of the documents directory, so that a rename done by a write survives a power loss.
    bool syncDirectory(QString* error = nullptr);

private:
    DocumentStore() = default;
    bool fail(const QString& message, QString* error);
    bool ensureDirectory(QString* error);

    QString m_directory;
};
