#pragma once
// MBTiles packages a hostile offline-map server hands out, made on the fly for tests and
// benchmarks. Each holds a `metadata` table and real tiles that read; what is wrong with it
// is in how SQLite has to read it.
#include <QByteArray>
#include <QString>

namespace sim {

// A package whose `tiles` is a plain table of `rows` tiles at zoom 12 from (lat, lng) on to
// the south-east (64 rows to a column), the first 256 the same plain 256-pixel PNG and the
// rest a byte each; with its index on
// (zoom_level, tile_column, tile_row), or without it, when every lookup reads the whole table.
QByteArray tilesPackage(int rows, bool indexed, double lat = 30.2730, double lng = 120.1650);
inline QByteArray unindexedPackage(int rows) { return tilesPackage(rows, false); }

// A good package of a few tiles with `views` views beside, each of about `sqlBytes` of SQL
// (one long IN list): SQLite parses them all whenever it first reads the file.
QByteArray schemaBombPackage(int views, int sqlBytes);

// A good package (tilesPackage's first rows: zooms 10 to 14 in its metadata) whose `metadata`
// holds `values` other values of `valueBytes` characters each, written before its own keys.
QByteArray metadataPackage(int values, int valueBytes);

// A good package written in write-ahead-log mode (SQLite makes -wal and -shm files beside it
// when it is opened, unless told otherwise).
QByteArray walPackage();

// The same for the statements given (SQL separated by ";\n"); empty when one fails.
QByteArray packageOf(const QString& statements);

}  // namespace sim
