#pragma once

#include "search/TListThumbnails.h"
#include "search/TWorkingList.h"

#include <QAbstractTableModel>

// A working table (folder files or favorites) as a table model for the file
// list. The tables live in memory, so the whole list is read at each
// refresh(); callers refresh after they change the list. The display role
// reads as people read it (sizes in KB/MB, dates in the locale's short form,
// a file that was not found "missing"); the edit role gives the values as
// stored. The name column carries the thumbnails (thumbnails()).
//
// GUI thread.
class TWorkingTableModel final : public QAbstractTableModel {
  Q_OBJECT

public:
  enum Column { Filename, Path, FileSize, FileDate, VKLFileType, StorageMethod, KeyID, ColumnCount };

  explicit TWorkingTableModel(TWorkingList& list, QObject* parent = nullptr);

  void refresh();
  // Rows are the entries that pass the type filter's code
  // (TWorkingList::passesTypeFilter); takes effect at the next refresh().
  void setTypeFilter(int code) { mTypeFilter = code; }
  int typeFilter() const { return mTypeFilter; }
  qint64 keyAt(int row) const;
  int rowOfKey(qint64 key) const;
  const TWorkingEntry* entryAt(int row) const;
  // The pictures of the name column; keyed by full name.
  TListThumbnails& thumbnails() { return mThumbs; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
  TWorkingList& mList;
  QList<TWorkingEntry> mRows;
  int mTypeFilter;
  TListThumbnails mThumbs;
};
