#pragma once

#include "search/TListThumbnails.h"
#include "search/TSearchQuery.h"

#include <QAbstractTableModel>

// The rows of the last search as the Database tab's list shows them: name,
// folder, size, date, and the score of an Any search. The rows are held in
// memory, so a header click sorts them here (-1: the order the search gave).
// The name column carries the thumbnails (thumbnails(), keyed by full name).
class TSearchResultModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { kName, kScore, kSize, kDate, kFolder, kDescription, kColumnCount };

  explicit TSearchResultModel(QObject* parent = nullptr);

  // New rows come in the search's order, unsorted.
  void setRows(QList<TSearchRow> rows, bool scored);
  // The rows in the order shown.
  const QList<TSearchRow>& rows() const { return mRows; }
  bool scored() const { return mScored; }
  TListThumbnails& thumbnails() { return mThumbs; }

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : int(mRows.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : kColumnCount;
  }
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
  int sortColumn() const { return mSortColumn; }
  Qt::SortOrder sortOrder() const { return mSortOrder; }

 private:
  QList<TSearchRow> mRows;
  QList<TSearchRow> mFound;  // the search's own order
  bool mScored = false;
  int mSortColumn = -1;
  Qt::SortOrder mSortOrder = Qt::AscendingOrder;
  TListThumbnails mThumbs;
};
