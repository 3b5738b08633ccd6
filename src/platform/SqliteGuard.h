#pragma once
// Bounds on an SQLite connection to a file from outside (a downloaded map package). While a
// SqliteGuard lives, no statement run on the connection goes on past the guard's deadline:
// SQLite's progress handler interrupts it and the statement fails. limitValueBytes() caps the
// strings and blobs the connection reads or makes. Made, used and destroyed on the thread
// that uses the connection; one guard per connection at a time.
#include <QDeadlineTimer>

#include <atomic>

class QSqlDatabase;
struct sqlite3;

class SqliteGuard {
public:
    // Every this many virtual-machine steps the deadline is looked at.
    static constexpr int kStepsPerCheck = 100;

    // stop (optional, set from any thread): stops the statement before the deadline too.
    SqliteGuard(const QSqlDatabase& db, int milliseconds, const std::atomic<bool>* stop = nullptr);
    ~SqliteGuard();
    SqliteGuard(const SqliteGuard&) = delete;
    SqliteGuard& operator=(const SqliteGuard&) = delete;

    // false when the connection is not an open SQLite one (nothing is bounded then).
    [[nodiscard]] bool isActive() const { return m_handle != nullptr; }
    // Whether a statement was stopped at the deadline.
    [[nodiscard]] bool interrupted() const { return m_interrupted; }

    // No string or blob longer than this is read or made on the connection (the statement
    // fails instead). false when the connection is not an open SQLite one.
    static bool limitValueBytes(const QSqlDatabase& db, int bytes);

private:
    static sqlite3* handleOf(const QSqlDatabase& db);
    static int progress(void* guard);

    sqlite3* m_handle = nullptr;
    QDeadlineTimer m_deadline;
    const std::atomic<bool>* m_stop = nullptr;
    bool m_interrupted = false;
};
