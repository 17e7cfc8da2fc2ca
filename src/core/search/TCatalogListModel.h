#pragma once

#include "common/TStatus.h"
#include "search/TListThumbnails.h"

#include <QAbstractTableModel>
#include <QString>
#include <QVariantList>

#include <vector>

class TSqlDatabase;

// The catalog's own file lists (all files, unassigned files, search results)
// as a table model. Rows come in portions of the record cache setting, in
// FileID order or sorted by a column, each portion read from where the last
// one ended; a view asks for the next portion when it scrolls to the end. A
// portion of kLoadAll reads everything at once. Read in portions, the list
// sorts only by the columns the file table has an index for (name, folder,
// type, FileID); read whole, by any. The name column carries the thumbnails
// (thumbnails(), keyed by full name).
//
// GUI thread, on the catalog's connection.
class TCatalogListModel final : public QAbstractTableModel {
  Q_OBJECT

public:
  enum Column { Filename, Path, FileSize, FileDate, VKLFileType, StorageMethod, FileID, ColumnCount };
  static constexpr int kLoadAll = 999999;

  TCatalogListModel(TSqlDatabase& db, int portion, QObject* parent = nullptr);

  // Lists the files that meet condition (an expression over the file table
  // "D" with "?" for each of values, made by the program, never typed text);
  // an empty condition lists every file.
  TStatus setQuery(const QString& condition = {}, const QVariantList& values = {});
  // What a leading "%" of a stored folder stands for (the catalog's drive wildcard).
  void setWildcard(const QString& wildcard) { mWildcard = wildcard; }

  // The full name of a fetched row, its folder expanded; empty when not fetched.
  QString fullName(int row) const;
  // Reads portions until the file is fetched or cannot be (rows are in
  // FileID order); its row, or -1.
  int fetchUntil(qint64 fileID);
  qint64 fileIDAt(int row) const;
  // The row of a file among those fetched so far; -1 when not (yet) there.
  int rowOfFileID(qint64 fileID) const;
  // How many rows have been read from the catalog since the last setQuery.
  qint64 rowsFetched() const { return static_cast<qint64>(mRows.size()); }
  const TStatus& status() const { return mStatus; }
  TListThumbnails& thumbnails() { return mThumbs; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent = {}) const override;
  void fetchMore(const QModelIndex& parent = {}) override;
  // Sorts by a column (-1: FileID order) and reads the list again; a column
  // it cannot sort by is refused (sortRefused) and the order stays.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
  bool canSortBy(int column) const;
  int sortColumn() const { return mSortColumn; }
  Qt::SortOrder sortOrder() const { return mSortOrder; }
  static QString columnKey(int column);
  static int columnOfKey(const QString& key);

signals:
  void sortRefused(int column);

private:
  struct Row {
    qint64 fileID;
    QString filename;
    QString path;  // expanded, with a trailing "/"
    qint64 fileSize;
    QString fileDate;
    int vklFileType;
    int storageMethod;
    QVariant sortKey;  // the value the list is ordered by
  };
  static QString sortExpression(int column);
  void readPortion(std::vector<Row>& into);

  TSqlDatabase& mDb;
  int mPortion;
  QString mWildcard;
  QString mCondition;
  QVariantList mValues;
  std::vector<Row> mRows;
  bool mAtEnd = true;
  int mSortColumn = -1;
  Qt::SortOrder mSortOrder = Qt::AscendingOrder;
  TStatus mStatus;
  TListThumbnails mThumbs;
};
