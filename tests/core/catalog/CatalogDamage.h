#pragma once

#include "common/TSqlDatabase.h"

#include <QFile>

#include <gtest/gtest.h>

// Rows and damage for the tests of repair and of reading damaged catalogs.
namespace CatalogDamage {

// Fills the File table with enough rows to span many pages.
inline void fill(TSqlDatabase& db, int files) {
  ASSERT_TRUE(db.exec(QStringLiteral("BEGIN")).isOk());
  for (int i = 0; i < files; ++i)
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO vkl_file (Filename, Description) VALUES (?, ?)"),
                           QStringLiteral("file%1.jpg").arg(i), QString(300, u'd')).isOk());
  ASSERT_TRUE(db.exec(QStringLiteral("COMMIT")).isOk());
}

// Overwrites the n-th leaf page (in page order) of a table with garbage, or
// cuts the file off after it when truncate; returns the rows that page held.
inline qint64 damageLeaf(const QString& file, const char* table, int leaf, bool truncate = false) {
  TSqlDatabase db;
  EXPECT_TRUE(db.open(file).isOk());
  EXPECT_TRUE(db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).isOk());
  qint64 page = 0;
  qint64 cells = 0;
  {
    TSqlStatement stmt = db.prepare(QStringLiteral("SELECT pageno, ncell FROM dbstat WHERE name = ? AND pagetype = 'leaf'"
                                                   " ORDER BY pageno LIMIT 1 OFFSET ?"));
    stmt.bind(1, QString::fromLatin1(table));
    stmt.bind(2, leaf);
    EXPECT_TRUE(stmt.next());
    page = stmt.int64(0);
    cells = stmt.int64(1);
  }
  const qint64 pageSize = db.queryValue(QStringLiteral("PRAGMA page_size")).toLongLong();
  db.close();
  QFile f(file);
  EXPECT_TRUE(f.open(QIODevice::ReadWrite));
  if (truncate) {
    EXPECT_TRUE(f.resize(page * pageSize));
  } else {
    EXPECT_TRUE(f.seek((page - 1) * pageSize));
    f.write(QByteArray(static_cast<int>(pageSize), '\xa5'));
  }
  return cells;
}

// Overwrites the root page of a table (or index) with garbage: every row
// below it stays on its page, but the tree cannot be walked from the top.
inline void damageRoot(const QString& file, const char* table) {
  TSqlDatabase db;
  ASSERT_TRUE(db.open(file).isOk());
  ASSERT_TRUE(db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).isOk());
  const qint64 page =
      db.queryValue(QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name = ?"), QString::fromLatin1(table)).toLongLong();
  const qint64 pageSize = db.queryValue(QStringLiteral("PRAGMA page_size")).toLongLong();
  db.close();
  ASSERT_GT(page, 1);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.seek((page - 1) * pageSize));
  f.write(QByteArray(static_cast<int>(pageSize), '\x5a'));
}

}  // namespace CatalogDamage
