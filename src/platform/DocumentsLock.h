#pragma once
// One running program per documents directory: the lock file "trovu.lock" in the directory,
// held from tryLock until the object goes. A lock left by a program that is no longer running
// is taken over; a lock held by a running one is never taken, however old. Main thread only.
#include <QString>

#include <memory>

class QLockFile;

class DocumentsLock {
public:
    explicit DocumentsLock(QString directory);
    ~DocumentsLock();
    DocumentsLock(const DocumentsLock&) = delete;
    DocumentsLock& operator=(const DocumentsLock&) = delete;

    // Creates the directory (owner-only) when missing. False when another running program
    // holds the lock or the lock cannot be made; error then says which.
    [[nodiscard]] bool tryLock(QString* error);
    [[nodiscard]] QString lockFilePath() const;

private:
    QString m_directory;
    std::unique_ptr<QLockFile> m_lock;
};
