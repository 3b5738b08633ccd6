#pragma once
// One running program per documents directory: the lock file "trovu.lock" in the directory,
// held from tryLock until the object goes. The lock is the kernel's (flock on the open file), so
// it ends with the program however that ends: a lock left by a program that is no longer
// running is taken over; a lock held by a running one is never taken, however old. The file
// names the holder's process id; it is not synced to disk (nothing depends on it after a
// crash), so taking the lock never waits for the disk. Main thread only.
#include <QString>

class DocumentsLock {
public:
    explicit DocumentsLock(QString directory);
    ~DocumentsLock();
    DocumentsLock(const DocumentsLock&) = delete;
    DocumentsLock& operator=(const DocumentsLock&) = delete;

    // Creates the directory (owner-only) when missing. False when another running program
    // holds the lock, or the directory cannot be made or written in (a lock file already
    // there notwithstanding); error then says which, with the system's reason.
    [[nodiscard]] bool tryLock(QString* error);
    [[nodiscard]] QString lockFilePath() const;

private:
    QString m_directory;
    int m_fd = -1;   // the open, locked file while held
};
