/*
 * The folder's file rows as a Qt table model for both the detail grid and the thumbnail views.
 * setEntries keeps every row but shows only the first kPortion of them; fetchMore and fetchAll
 * hand the rest to the views later. When the views ask for data, the catalog column is filled in
 * batches and picture sizes are read. TListThumbnails tracks thumbnails by row and full name: it
 * hands asks to requestThumbnail, which passes them to the requester, and answers come back
 * through setThumbnail. sort reorders the rows, and the directory order is kept aside so it can be
 * restored.
 */
#include "TFolderListModel.h"

#include "common/TNaturalOrder.h"
#include "search/TDimensionCache.h"
#include "search/TFolderRules.h"
#include "search/TListedFile.h"

#include <QImageReader>
#include <QLocale>

#include <algorithm>
#include <utility>

// The thumbnail store reads three things through these lambdas: how many rows are shown, a row's
// full name, and a way to repaint the Filename decoration of a range of rows. Its dispatch starts
// empty until a requester is set.
TFolderListModel::TFolderListModel(QObject* parent)
    : QAbstractTableModel(parent),
      mThumbs({[this] { return mShown; },
               [this](int row) { return mEntries.at(row).Path + mEntries.at(row).Filename; },
               [this](int first, int last) {
                 emit dataChanged(index(first, Filename), index(last, Filename), {Qt::DecorationRole});
               },
               {}}) {}

// With no requester there is nothing to dispatch to, so asks go nowhere and no pictures are shown.
void TFolderListModel::setThumbnailRequester(TThumbRequester requester) {
  mRequester = std::move(requester);
  if (mRequester)
    mThumbs.setDispatch([this](const QString& name) { requestThumbnail(name); });
  else
    mThumbs.setDispatch({});
}

void TFolderListModel::setEntries(QList<TWorkingEntry> entries, TdmCatalogData* catalog) {
  beginResetModel();
  mEntries = std::move(entries);
  // This copy in directory order is what sort(-1) restores.
  mOriginalOrder = mEntries;
  mCatalog = catalog;
  // For example, 1200 entries show 500 rows at first; fetchMore then adds 500 more, and finally
  // the last 200.
  mShown = static_cast<int>(std::min<qsizetype>(mEntries.size(), kPortion));
  mThumbs.clear();
  endResetModel();
  // The remembered sort column is applied again to the new rows, so a listing keeps the order the
  // user chose.
  if (mSortColumn >= 0) sort(mSortColumn, mSortOrder);
}

const TWorkingEntry* TFolderListModel::entryAt(int row) const {
  return row >= 0 && row < mShown ? &mEntries.at(row) : nullptr;
}

QString TFolderListModel::fullName(int row) const {
  const TWorkingEntry* entry = entryAt(row);
  return entry ? entry->Path + entry->Filename : QString();
}

// The search covers all entries, not only the shown ones. A match beyond mShown is fetched portion
// by portion until the views have it. With 500 shown, row 1700 takes three fetchMore calls, to
// 1000, 1500 and 2000, where 2000 is capped at the entry count.
int TFolderListModel::rowOfName(const QString& name) const {
  for (qsizetype row = 0; row < mEntries.size(); ++row) {
    if (mEntries.at(row).Filename != name) continue;
    // A row not yet handed to the views is fetched first.
    while (row >= mShown) const_cast<TFolderListModel*>(this)->fetchMore({});
    return static_cast<int>(row);
  }
  return -1;
}

int TFolderListModel::rowOfKey(qint64 key) const {
  for (qsizetype row = 0; row < mEntries.size(); ++row) {
    if (mEntries.at(row).KeyID != key) continue;
    while (row >= mShown) const_cast<TFolderListModel*>(this)->fetchMore({});
    return static_cast<int>(row);
  }
  return -1;
}

// All remaining rows are inserted in one step instead of in portions of kPortion.
void TFolderListModel::fetchAll() {
  if (!canFetchMore({})) return;
  beginInsertRows({}, mShown, static_cast<int>(mEntries.size()) - 1);
  mShown = static_cast<int>(mEntries.size());
  mThumbs.rowsMoved();
  endInsertRows();
}

void TFolderListModel::setNamesShown(bool shown) {
  if (shown == mNamesShown) return;
  mNamesShown = shown;
  if (mShown > 0) emit dataChanged(index(0, Filename), index(mShown - 1, Filename), {Qt::DisplayRole});
}

void TFolderListModel::setTypeIconsShown(bool shown) {
  if (shown == mThumbs.typeIcons()) return;
  mThumbs.setTypeIcons(shown);
  if (mShown > 0) emit dataChanged(index(0, Filename), index(mShown - 1, Filename), {Qt::DecorationRole});
}

// Every cell of every column is repainted, because the edge also decides whether the catalog
// column is resolved: resolveCatalog does nothing when the edge is above 0.
void TFolderListModel::setThumbnailSize(int edge) {
  if (edge == mThumbs.edge()) return;
  mThumbs.setEdge(edge);
  if (mShown > 0) emit dataChanged(index(0, 0), index(mShown - 1, ColumnCount - 1));
}

// These are fixed keys for saving the sort column. An unknown column gives an empty key, and
// columnOfKey maps that key, like any unmatched one, to -1.
QString TFolderListModel::columnKey(int column) {
  switch (column) {
    case Filename: return QStringLiteral("Filename");
    case FileSize: return QStringLiteral("FileSize");
    case FileDate: return QStringLiteral("FileDate");
    case FileType: return QStringLiteral("VKLFileType");
    case Dimensions: return QStringLiteral("Dimensions");
    case InCatalog: return QStringLiteral("FileID");
    default: return {};
  }
}

int TFolderListModel::columnOfKey(const QString& key) {
  for (int column = 0; column < ColumnCount; ++column)
    if (columnKey(column) == key) return column;
  return -1;
}

int TFolderListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : mShown; }

int TFolderListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

bool TFolderListModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && mShown < mEntries.size();
}

// Adds up to kPortion rows at the end. rowsMoved is called before the insert is finished so the
// thumbnail store can recheck its row positions.
void TFolderListModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  const int more = static_cast<int>(std::min<qsizetype>(kPortion, mEntries.size() - mShown));
  beginInsertRows({}, mShown, mShown + more - 1);
  mShown += more;
  mThumbs.rowsMoved();
  endInsertRows();
}

QString TFolderListModel::dimensionsText(const TWorkingEntry& entry) const {
  static const QList<QByteArray> readable = QImageReader::supportedImageFormats();
  // Only extensions that QImageReader can read get a size. ".JPG" is checked as "jpg"; any other
  // type gets an empty cell.
  if (!readable.contains(entry.OriginalExtension.mid(1).toLower().toLatin1())) return {};
  const QString name = entry.Path + entry.Filename;
  const qint64 mtime = entry.FileDate.toMSecsSinceEpoch();
  // The cache is keyed by name, size and modification time, so a file that has changed misses the
  // cache and is read again.
  std::optional<QSize> size = mDimensions ? mDimensions->lookup(name, entry.FileSize, mtime) : std::nullopt;
  if (!size) {
    // The header is enough; the picture itself is not decoded.
    size = QImageReader(name).size();
    // Only valid sizes are stored. A file that cannot be read shows an empty cell and is tried
    // again each time it is painted.
    if (mDimensions && size->isValid()) mDimensions->store(name, entry.FileSize, mtime, *size);
  }
  // A 1920 by 1080 picture shows as "1920 x 1080".
  return size->isValid() ? QStringLiteral("%1 x %2").arg(size->width()).arg(size->height()) : QString();
}

// Runs only in the detail grid (edge 0), with a catalog, for a row whose FileID is still -5. The
// look-up gives every row it covers -1 or a real id, so those rows are not queried again.
void TFolderListModel::resolveCatalog(int row) const {
  if (!mCatalog || mThumbs.edge() > 0 || mEntries.at(row).FileID != -5) return;
  // One query for the rows around the one shown.
  auto& rows = const_cast<QList<TWorkingEntry>&>(mEntries);
  // data() is const but writes the resolved ids into mEntries, which is why the cast is needed.
  // The batch starts at this row and covers up to kLookupLimit rows.
  TFolderRules::lookUp(*mCatalog, rows, row, TFolderRules::kLookupLimit);
}

QVariant TFolderListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= mShown) return {};
  const TWorkingEntry& entry = mEntries.at(index.row());
  switch (role) {
    // The custom roles are answered the same way for every column, before any column is checked.
    case TListedFile::FileIDRole: return entry.FileID;
    case TListedFile::FullNameRole: return entry.Path + entry.Filename;
    case TListedFile::NameRole: return entry.Filename;
    case TListedFile::StorageMethodRole: return 0;
    case TListedFile::KeyRole: return entry.KeyID;
    default: break;
  }
  if (role == Qt::DisplayRole) {
    switch (index.column()) {
      case Filename: return mNamesShown ? entry.Filename : QString();
      case FileSize:
        return QLocale().formattedDataSize(entry.FileSize, 1, QLocale::DataSizeTraditionalFormat);
      case FileDate: return QLocale().toString(entry.FileDate, QLocale::ShortFormat);
      case FileType: return entry.OriginalExtension.mid(1);
      case Dimensions: return dimensionsText(entry);
      case InCatalog: {
        resolveCatalog(index.row());
        // Resolving may have replaced the row.
        const qint64 fileID = mEntries.at(index.row()).FileID;
        // An id of 0 or more means the file is in the catalog, and -1 means it is not. Anything
        // else, such as a -5 that was never resolved, gives an empty cell.
        return fileID >= 0 ? tr("Yes") : fileID == -1 ? tr("No") : QString();
      }
      default: return {};
    }
  }
  if (role == Qt::ToolTipRole) return entry.Path + entry.Filename;
  if (role == Qt::TextAlignmentRole && index.column() == FileSize)
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  if (role == Qt::DecorationRole && index.column() == Filename) return mThumbs.decoration(index.row());
  return {};
}

QVariant TFolderListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case Filename: return tr("Name");
    case FileSize: return tr("Size");
    case FileDate: return tr("Modified");
    case FileType: return tr("Type");
    case Dimensions: return tr("Dimensions");
    case InCatalog: return tr("In Database");
    default: return {};
  }
}

void TFolderListModel::sort(int column, Qt::SortOrder order) {
  // A column outside the range clears the sort, which puts the directory order back.
  mSortColumn = column >= 0 && column < ColumnCount ? column : -1;
  mSortOrder = order;
  emit layoutAboutToBeChanged();
  // The thumbnail store is told before the rows move, because its row-to-name mapping goes out of
  // date with the new order.
  mThumbs.rowsMoved();
  if (mSortColumn < 0) {
    mEntries = mOriginalOrder;
  } else {
    const auto less = [column](const TWorkingEntry& a, const TWorkingEntry& b) {
      switch (column) {
        case FileSize: return a.FileSize < b.FileSize;
        case FileDate: return a.FileDate < b.FileDate;
        case FileType: return QString::compare(a.OriginalExtension, b.OriginalExtension, Qt::CaseInsensitive) < 0;
        case InCatalog: return a.FileID < b.FileID;
        default: return naturalLess(a.Filename, b.Filename);
      }
    };
    // stable_sort keeps equal keys in their current order. The descending sort swaps the
    // comparator's arguments instead of reversing the result, so equal rows stay in the same order
    // in both directions. The Filename and Dimensions columns both sort by natural name order.
    if (order == Qt::AscendingOrder)
      std::stable_sort(mEntries.begin(), mEntries.end(), less);
    else
      std::stable_sort(mEntries.begin(), mEntries.end(), [&](const auto& a, const auto& b) { return less(b, a); });
  }
  emit layoutChanged();
}

void TFolderListModel::requestThumbnail(const QString& name) {
  // A negative row means the name is no longer among the rows, for example after a reset or a
  // sort. The ask is dropped.
  const int row = mThumbs.rowOf(name);
  if (row < 0) {
    mThumbs.dropAsk(name);
    return;
  }
  const TWorkingEntry& entry = mEntries.at(row);
  // Pictures are read, and films on disk for a frame; an archive is never
  // decoded, nor a film inside one copied out. Other files on disk may
  // still have a thumbnail of the user's.
  bool film = false;
  const bool own = TListThumbnails::hasOwnPicture(entry.VKLFileType, entry.OriginalExtension, &film);
  const bool picture = own && !film;
  // When a local-copy function is set, only pictures are read. Films and other types get a null
  // answer right away and show their type icon.
  if (mLocalCopy && !picture) {
    setThumbnail(name, {});
    return;
  }
  const QString file = mLocalCopy ? mLocalCopy(entry) : name;
  if (file.isEmpty()) {
    setThumbnail(name, {});
    return;
  }
  // The entry is marked as a picture, so a null answer is taken as a picture that failed to load
  // rather than a file that has no picture.
  if (picture) mThumbs.expectPicture(name);
  mRequester(entry, file, own);
}

void TFolderListModel::setThumbnail(const QString& fullName, const QImage& image) {
  mThumbs.setThumbnail(fullName, image);
}

// The Filename decorations of the shown rows are repainted, so each visible cell asks again.
void TFolderListModel::forgetThumbnails() {
  mThumbs.clear();
  if (mShown > 0) emit dataChanged(index(0, Filename), index(mShown - 1, Filename), {Qt::DecorationRole});
}

void TFolderListModel::refreshThumbnail(const QString& fullName) {
  mThumbs.refresh(fullName);
}
