#pragma once

#include "common/TStatus.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <functional>

class TSqlDatabase;

// Finds the rows of a table whose tree can no longer be walked from its top
// (a damaged root or inner page) by reading the file's pages one by one: the
// table leaf pages that belong to no tree that can still be walked, to no
// list of free pages and to no page map hold the lost table's rows, and each
// is taken for a table only when every row on it has that table's shape.
//
// Pages are read through the connection's own file, so a sealed catalog is
// read through its key; its write-ahead log is folded into the file first.
// Everything read is checked for size and range before it is used.
//
// One object per damaged file; the thread of its connection.
class TCatalogLeafScan {
public:
  // A column of the table as its definition declares it.
  struct Column {
    QString name;
    QString type;           // declared type, upper case ("INTEGER", "TEXT", "")
    bool rowidAlias = false;  // INTEGER PRIMARY KEY: stored as NULL, read from the key
  };
  using RowSink = std::function<TStatus(qint64 key, const QVariantList& values)>;

  explicit TCatalogLeafScan(TSqlDatabase& source);

  // Hands each row of the table's shape found on a page that no walkable
  // tree owns to sink, in page order; values follow the columns' order. A
  // page is handed to one table only.
  TStatus rows(const QList<Column>& columns, const RowSink& sink);

  // The cells of one table leaf page (pageSize bytes, the last reserved ones
  // not used): each cell's key and record, its overflow read through
  // readPage. False when the page is no table leaf or is malformed.
  using PageReader = std::function<bool(std::uint32_t page, QByteArray& bytes)>;
  static bool leafCells(const QByteArray& page, std::size_t headerOffset, std::size_t usable,
                        const PageReader& readPage,
                        const std::function<void(qint64 key, const QByteArray& record)>& cell);
  // The values of one record; false when malformed.
  static bool decodeRecord(const QByteArray& record, QVariantList& values);

private:
  TStatus prepare();
  bool readPage(std::uint32_t page, QByteArray& bytes);

  TSqlDatabase& mSource;
  bool mPrepared = false;
  TStatus mPrepareStatus;
  std::size_t mPageSize = 0;
  std::size_t mUsable = 0;
  std::uint32_t mPageCount = 0;
  QList<std::uint32_t> mCandidates;  // table leaf pages of no walkable tree
  QSet<std::uint32_t> mTaken;        // handed to a table already
};
