#pragma once
// The schema table of an SQLite file read straight from its pages, before SQLite is given the
// file: SQLite parses every statement of the schema when it first reads a file, with no
// progress handler and no bound on time or memory, so a file from outside is looked at here
// first. Reads at most kMaxPages pages and kMaxBytes of schema records; a file that needs
// more, or is not laid out as SQLite lays files out, is refused with the reason. Every size the
// file states is compared with what is left before it is added to anything. Any thread.
#include <QList>
#include <QString>

#include <optional>

class QIODevice;

class SqliteSchemaReader {
public:
    static constexpr int kMaxObjects = 64;
    static constexpr qint64 kMaxBytes = 64 * 1024;   // every record of the schema together
    static constexpr int kMaxPages = 192;            // of the schema's tree and its overflow

    struct Object {
        QString type;   // "table", "index", "view", "trigger"
        QString name;
        QString tableName;
        QString sql;    // empty for the indexes SQLite makes itself
    };

    // The schema's objects, or nullopt with the reason in why; *unreadable (when given) tells a
    // file that could not be read (open or I/O) from one that is not laid out as SQLite's.
    [[nodiscard]] static std::optional<QList<Object>> read(const QString& path, QString* why = nullptr,
                                                           bool* unreadable = nullptr);
    // The same from an open device (random access), read from its start.
    [[nodiscard]] static std::optional<QList<Object>> read(QIODevice& file, QString* why = nullptr,
                                                           bool* unreadable = nullptr);
};
