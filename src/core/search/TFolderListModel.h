#pragma once

#include "search/TListThumbnails.h"
#include "search/TWorkingList.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QImage>
#include <QList>

#include <functional>

class TDimensionCache;
class TdmCatalogData;

// The files of the listed folder for the detail grid and the thumbnail
// views, which share it. Rows reach the views in portions (fetchMore), so a
// folder of tens of thousands of files shows its first screen at once.
// Catalog columns of rows not looked up while listing are resolved in
// batches when they are shown (detail grid only). Thumbnails of the cells
// being painted are asked for from a timer (newest first) through the
// thumbnail requester, which answers later through setThumbnail, so painting
// and scrolling never wait for a decode. The thumbnails kept in memory are
// bounded (least recently used go first), never below one screen of cells:
// TListThumbnails keeps them.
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
  // Asks for the thumbnail of an entry; file is what to read (the entry's
  // file or a local copy). ownPicture is false for a file of a type that
  // has no picture (only a thumbnail of the user's can be had). Unset: no
  // pictures are shown.
  using TThumbRequester = std::function<void(const TWorkingEntry& entry, const QString& file, bool ownPicture)>;
  void setThumbnailRequester(TThumbRequester requester);
  // The answer for the file of that full name; a null image shows none: the
  // file's type icon, or the load-error icon for a picture that failed.
  void setThumbnail(const QString& fullName, const QImage& image);
  // Forgets the file's picture: its cell asks for it again when next shown.
  void refreshThumbnail(const QString& fullName);
  // Pictures asked for and not answered are asked again when their cells
  // are next shown (the requester dropped the asks).
  void retryThumbnails() { mThumbs.retryPending(); }
  // Every picture and ask is forgotten: each cell asks again when next
  // shown (pictures that could not be had may be had now).
  void forgetThumbnails();
  // The icon of a file without a picture: its type's, or (failed) the icon
  // of a picture that could not be read. Unset: such cells stay empty.
  using TFileIcons = std::function<QIcon(const QString& fullName, bool failed)>;
  void setFileIcons(TFileIcons icons) { mThumbs.setFileIcons(std::move(icons)); }
  // Thumbnails kept in memory; never fewer than kMinThumbMemory.
  static constexpr int kMinThumbMemory = TListThumbnails::kMinMemory;
  void setThumbnailMemory(int count) { mThumbs.setMemory(count); }
  int thumbnailMemory() const { return mThumbs.memory(); }
  // Names under the pictures; off for the icon-only small thumbnails.
  void setNamesShown(bool shown);
  // Without thumbnails, every name has its type's icon (the file-name list).
  void setTypeIconsShown(bool shown);

  // Thumbnail edge in pixels; 0 (the detail grid) shows no pictures and
  // looks catalog columns up, a thumbnail view does neither.
  void setThumbnailSize(int edge);
  // Where picture sizes for the Dimensions column are remembered (may be null).
  void setDimensionCache(TDimensionCache* cache) { mDimensions = cache; }
  int thumbnailSize() const { return mThumbs.edge(); }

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
  void requestThumbnail(const QString& fullName);

  QList<TWorkingEntry> mEntries;
  QList<TWorkingEntry> mOriginalOrder;
  int mShown = 0;
  TdmCatalogData* mCatalog = nullptr;
  TDimensionCache* mDimensions = nullptr;
  bool mNamesShown = true;
  std::function<QString(const TWorkingEntry&)> mLocalCopy;
  int mSortColumn = -1;
  Qt::SortOrder mSortOrder = Qt::AscendingOrder;
  TThumbRequester mRequester;
  TListThumbnails mThumbs;
};
