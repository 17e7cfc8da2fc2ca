#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The catalog's statements are written once, in SQLite's dialect. A server
// connection runs them after this translation, which changes only what the
// server spells differently:
//  - parameters: "?", "?N" and ":name" become "$N" (a named parameter keeps
//    its one number however often it appears);
//  - "BEGIN IMMEDIATE" (or DEFERRED, EXCLUSIVE) is a plain "BEGIN": the server
//    locks row by row;
//  - "INSERT OR IGNORE INTO ..." becomes "INSERT INTO ... ON CONFLICT DO NOTHING";
//  - column types in CREATE and ALTER TABLE: INTEGER is BIGINT (SQLite's
//    integers have 64 bits), BLOB is BYTEA, and "INTEGER PRIMARY KEY
//    AUTOINCREMENT" is an identity column, which never hands a number out twice
//    either;
//  - functions: instr is strpos, ifnull is coalesce;
//  - "a IS b" and "a IS NOT b" for values are IS [NOT] DISTINCT FROM;
//  - rowid is ctid, which orders a table's rows as they were written (a row
//    that changes moves, so it is for ordering only).
// Text in quotes and comments is left as it is.
struct TSqlServerText {
  QByteArray sql;                // UTF-8, for the server
  int parameters = 0;            // the highest parameter number
  QHash<QByteArray, int> names;  // ":name" -> its number
  QString insertTable;           // the table an INSERT writes, lower case; else empty
};

TSqlServerText translateForServer(const QString& sql);
