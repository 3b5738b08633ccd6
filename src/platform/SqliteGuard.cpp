/*
 * Reaches the raw sqlite3 handle behind a Qt connection and installs a progress handler that stops
 * statements past a deadline or when the stop flag is set. The destructor removes the handler,
 * which holds a pointer to the guard.
 */
#include "platform/SqliteGuard.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

sqlite3* SqliteGuard::handleOf(const QSqlDatabase& db) {
    if (!db.isOpen() || !db.driver()) return nullptr;
    const QVariant handle = db.driver()->handle();
    // The type name check keeps the cast from touching a handle of another driver.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

SqliteGuard::SqliteGuard(const QSqlDatabase& db, int milliseconds, const std::atomic<bool>* stop)
    : m_handle(handleOf(db)), m_deadline(milliseconds), m_stop(stop) {
    if (m_handle) sqlite3_progress_handler(m_handle, kStepsPerCheck, &SqliteGuard::progress, this);
}

SqliteGuard::~SqliteGuard() {
    if (m_handle) sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
}

int SqliteGuard::progress(void* guard) {
    auto* self = static_cast<SqliteGuard*>(guard);
    // Returning nonzero makes SQLite interrupt the running statement; zero lets it go on.
    if (!self->m_deadline.hasExpired() && !(self->m_stop && self->m_stop->load())) return 0;
    self->m_interrupted = true;
    return 1;
}

bool SqliteGuard::limitValueBytes(const QSqlDatabase& db, int bytes) {
    sqlite3* handle = handleOf(db);
    if (!handle) return false;
    sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, bytes);
    return true;
}
