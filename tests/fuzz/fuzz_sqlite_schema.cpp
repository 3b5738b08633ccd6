// An offline map package's schema read from its pages before SQLite is given the file: any
// bytes as the file. Nothing may read outside the bytes, overflow or abort; a refusal says
// why, and what is read stays within the reader's bounds on objects and bytes.
#include "platform/SqliteSchemaReader.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer file(&bytes);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    QString why;
    bool unreadable = false;
    const auto objects = SqliteSchemaReader::read(file, &why, &unreadable);
    if (!objects) {
        if (why.isEmpty()) __builtin_trap();
        return 0;
    }
    if (!why.isEmpty() || unreadable || objects->size() > SqliteSchemaReader::kMaxObjects) __builtin_trap();
    qint64 characters = 0;   // never more than the bytes they were decoded from
    for (const SqliteSchemaReader::Object& o : *objects) characters += o.type.size() + o.name.size() + o.tableName.size() + o.sql.size();
    if (characters > SqliteSchemaReader::kMaxBytes) __builtin_trap();
    return 0;
}
