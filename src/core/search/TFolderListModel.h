#pragma once

#include "search/TWorkingList.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QImage>
#include <QList>
#include <QTimer>

#include <functional>

class TDimensionCache;
class TdmCatalogData;

// The files of the listed folder for the detail grid and the thumbnail
// views, which share it. Rows reach the views in portions (fetchMore), so a
// folder of tens of thousands of files shows its first screen at once.
// Catalog columns of rows not looked up while listing are resolved in
// batches when they are shown (detail grid only); thumbnails are decoded one
// at a time from a timer, so scrolling never waits for a whole screen.
//
// GUI thread.
class TFolderListModel final : public QAbstractTableModel {
  Q_OBJECT

public:
  enum Column { Filename, FileSize, FileDate, FileType, Dimensions, InCatalog, ColumnCount };
  static constexpr int kPortion = 500;

  explicit TFolderListModel(QObject* parent = nullptr);

  // Replaces the rows; catalog (may be null) resolves the catalog column.
  void setEntries(QList<TWorkingEntry> entries, TdmCatalogData* catalog);
  const QList<TWorkingEntry>& entries() const { return mEntries; }
  const TWorkingEntry* entryAt(int row) const;
  QString fullName(int row) const;
  int rowOfName(const QString& name) const;
  // The row of the entry with that working-table key, or -1.
  int rowOfKey(qint64 key) const;
  // Hands every row to the views (going to the last file).
  void fetchAll();
  // Where a row's picture is read from when the row is no file of its own
  // (an archive's member): a local copy's name, or empty for no picture.
  // Unset: every row is a file.
  void setLocalCopy(std::function<QString(const TWorkingEntry&)> copy) { mLocalCopy = std::move(copy); }
  // Names under the pictures; off for the icon-only small thumbnails.
  void setNamesShown(bool shown);

  // Thumbnail edge in pixels; 0 (the detail grid) shows no pictures and
  // looks catalog columns up, a thumbnail view does neither.
  void setThumbnailSize(int edge);
  // Where picture sizes for the Dimensions column are remembered (may be null).
  void setDimensionCache(TDimensionCache* cache) { mDimensions = cache; }
  int thumbnailSize() const { return mThumbEdge; }

  // The sort state: a column and a direction, or no column (directory order).
  int sortColumn() const { return mSortColumn; }
  Qt::SortOrder sortOrder() const { return mSortOrder; }
  static QString columnKey(int column);
  static int columnOfKey(const QString& key);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
  void resolveCatalog(int row) const;
  QString dimensionsText(const TWorkingEntry& entry) const;
  void decodeNext();

  QList<TWorkingEntry> mEntries;
  QList<TWorkingEntry> mOriginalOrder;
  int mShown = 0;
  TdmCatalogData* mCatalog = nullptr;
  TDimensionCache* mDimensions = nullptr;
  int mThumbEdge = 0;
  bool mNamesShown = true;
  std::function<QString(const TWorkingEntry&)> mLocalCopy;
  int mSortColumn = -1;
  Qt::SortOrder mSortOrder = Qt::AscendingOrder;
  mutable QHash<QString, QImage> mThumbs;
  mutable QList<QString> mThumbQueue;
  QTimer mThumbTimer;
};
