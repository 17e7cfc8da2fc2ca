#include "TFolderListModel.h"

#include "common/TNaturalOrder.h"
#include "formats/TFormatSupport.h"
#include "formats/VKLType.h"
#include "search/TDimensionCache.h"
#include "search/TFolderRules.h"
#include "search/TListedFile.h"

#include <QImageReader>
#include <QLocale>

#include <algorithm>
#include <utility>

TFolderListModel::TFolderListModel(QObject* parent) : QAbstractTableModel(parent) {
  mThumbTimer.setInterval(0);
  connect(&mThumbTimer, &QTimer::timeout, this, &TFolderListModel::requestQueued);
}

void TFolderListModel::setEntries(QList<TWorkingEntry> entries, TdmCatalogData* catalog) {
  beginResetModel();
  mEntries = std::move(entries);
  mOriginalOrder = mEntries;
  mCatalog = catalog;
  mShown = static_cast<int>(std::min<qsizetype>(mEntries.size(), kPortion));
  forgetThumbnails();
  endResetModel();
  if (mSortColumn >= 0) sort(mSortColumn, mSortOrder);
}

const TWorkingEntry* TFolderListModel::entryAt(int row) const {
  return row >= 0 && row < mShown ? &mEntries.at(row) : nullptr;
}

QString TFolderListModel::fullName(int row) const {
  const TWorkingEntry* entry = entryAt(row);
  return entry ? entry->Path + entry->Filename : QString();
}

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

void TFolderListModel::fetchAll() {
  if (!canFetchMore({})) return;
  beginInsertRows({}, mShown, static_cast<int>(mEntries.size()) - 1);
  mShown = static_cast<int>(mEntries.size());
  mRowOfName.clear();
  endInsertRows();
}

void TFolderListModel::setNamesShown(bool shown) {
  if (shown == mNamesShown) return;
  mNamesShown = shown;
  if (mShown > 0) emit dataChanged(index(0, Filename), index(mShown - 1, Filename), {Qt::DisplayRole});
}

void TFolderListModel::setTypeIconsShown(bool shown) {
  if (shown == mTypeIcons) return;
  mTypeIcons = shown;
  if (mShown > 0) emit dataChanged(index(0, Filename), index(mShown - 1, Filename), {Qt::DecorationRole});
}

void TFolderListModel::setThumbnailSize(int edge) {
  if (edge == mThumbEdge) return;
  mThumbEdge = edge;
  forgetThumbnails();
  if (mShown > 0) emit dataChanged(index(0, 0), index(mShown - 1, ColumnCount - 1));
}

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

void TFolderListModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  const int more = static_cast<int>(std::min<qsizetype>(kPortion, mEntries.size() - mShown));
  beginInsertRows({}, mShown, mShown + more - 1);
  mShown += more;
  mRowOfName.clear();
  endInsertRows();
}

QString TFolderListModel::dimensionsText(const TWorkingEntry& entry) const {
  static const QList<QByteArray> readable = QImageReader::supportedImageFormats();
  if (!readable.contains(entry.OriginalExtension.mid(1).toLower().toLatin1())) return {};
  const QString name = entry.Path + entry.Filename;
  const qint64 mtime = entry.FileDate.toMSecsSinceEpoch();
  std::optional<QSize> size = mDimensions ? mDimensions->lookup(name, entry.FileSize, mtime) : std::nullopt;
  if (!size) {
    // The header is enough; the picture itself is not decoded.
    size = QImageReader(name).size();
    if (mDimensions && size->isValid()) mDimensions->store(name, entry.FileSize, mtime, *size);
  }
  return size->isValid() ? QStringLiteral("%1 x %2").arg(size->width()).arg(size->height()) : QString();
}

void TFolderListModel::resolveCatalog(int row) const {
  if (!mCatalog || mThumbEdge > 0 || mEntries.at(row).FileID != -5) return;
  // One query for the rows around the one shown.
  auto& rows = const_cast<QList<TWorkingEntry>&>(mEntries);
  TFolderRules::lookUp(*mCatalog, rows, row, TFolderRules::kLookupLimit);
}

QVariant TFolderListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= mShown) return {};
  const TWorkingEntry& entry = mEntries.at(index.row());
  switch (role) {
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
      case FileSize: return QLocale().formattedDataSize(entry.FileSize);
      case FileDate: return QLocale().toString(entry.FileDate, QLocale::ShortFormat);
      case FileType: return entry.OriginalExtension.mid(1);
      case Dimensions: return dimensionsText(entry);
      case InCatalog: {
        resolveCatalog(index.row());
        // Resolving may have replaced the row.
        const qint64 fileID = mEntries.at(index.row()).FileID;
        return fileID >= 0 ? tr("Yes") : fileID == -1 ? tr("No") : QString();
      }
      default: return {};
    }
  }
  if (role == Qt::ToolTipRole) return entry.Path + entry.Filename;
  if (role == Qt::TextAlignmentRole && index.column() == FileSize)
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  if (role == Qt::DecorationRole && index.column() == Filename && mThumbEdge <= 0)
    return mTypeIcons && mFileIcons ? QVariant(mFileIcons(entry.Path + entry.Filename, false)) : QVariant();
  if (role == Qt::DecorationRole && index.column() == Filename) {
    const QString name = entry.Path + entry.Filename;
    const auto hit = mThumbs.find(name);
    if (hit != mThumbs.end()) {
      hit->used = ++mUseClock;
      if (!hit->image.isNull()) return hit->image;
      return mFileIcons ? QVariant(mFileIcons(name, hit->failed)) : QVariant();
    }
    if (mRequester && !mAsked.contains(name)) {
      mAsked.insert(name);
      mThumbQueue.append(name);
      const_cast<QTimer&>(mThumbTimer).start();
    }
    return {};
  }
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
  mSortColumn = column >= 0 && column < ColumnCount ? column : -1;
  mSortOrder = order;
  emit layoutAboutToBeChanged();
  mRowOfName.clear();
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
    if (order == Qt::AscendingOrder)
      std::stable_sort(mEntries.begin(), mEntries.end(), less);
    else
      std::stable_sort(mEntries.begin(), mEntries.end(), [&](const auto& a, const auto& b) { return less(b, a); });
  }
  emit layoutChanged();
}

void TFolderListModel::forgetThumbnails() {
  mThumbs.clear();
  mAsked.clear();
  mPictureAsked.clear();
  mThumbQueue.clear();
  mRowOfName.clear();
  mThumbTimer.stop();
}

void TFolderListModel::setThumbnailMemory(int count) {
  mThumbMemory = std::max(count, int(kMinThumbMemory));
}

int TFolderListModel::rowOfFullName(const QString& fullName) const {
  if (mRowOfName.isEmpty()) {
    mRowOfName.reserve(mShown);
    for (int row = 0; row < mShown; ++row) mRowOfName.insert(mEntries.at(row).Path + mEntries.at(row).Filename, row);
  }
  return mRowOfName.value(fullName, -1);
}

void TFolderListModel::requestQueued() {
  mThumbTimer.stop();
  if (!mRequester || mThumbEdge <= 0) {
    mThumbQueue.clear();
    mAsked.clear();
    mPictureAsked.clear();
    return;
  }
  // The newest first: the cells painted last are the ones on screen.
  const QList<QString> queue = std::exchange(mThumbQueue, {});
  for (auto name = queue.crbegin(); name != queue.crend(); ++name) {
    const int row = rowOfFullName(*name);
    if (row < 0) {
      mAsked.remove(*name);
      continue;
    }
    const TWorkingEntry& entry = mEntries.at(row);
    // Pictures are read, and films on disk for a frame; an archive is never
    // decoded, nor a film inside one copied out. Other files on disk may
    // still have a thumbnail of the user's.
    const bool film = entry.VKLFileType == int(VKLFileType::Video);
    const bool picture = !film && (entry.VKLFileType == int(VKLFileType::Image) ||
                                   TFormatSupport::canDecodeImage(QStringView(entry.OriginalExtension).mid(1)));
    if (mLocalCopy && !picture) {
      setThumbnail(*name, {});
      continue;
    }
    const QString file = mLocalCopy ? mLocalCopy(entry) : *name;
    if (file.isEmpty()) {
      setThumbnail(*name, {});
      continue;
    }
    if (picture) mPictureAsked.insert(*name);
    mRequester(entry, file, picture || film);
  }
}

void TFolderListModel::setThumbnail(const QString& fullName, const QImage& image) {
  const bool failed = mPictureAsked.remove(fullName) && image.isNull();
  if (!mAsked.remove(fullName) || mThumbEdge <= 0) return;
  if (mThumbs.size() >= mThumbMemory) {
    // The least recently shown half goes: one pass, not one per answer.
    QList<quint64> uses;
    uses.reserve(mThumbs.size());
    for (const TThumb& thumb : std::as_const(mThumbs)) uses << thumb.used;
    std::nth_element(uses.begin(), uses.begin() + uses.size() / 2, uses.end());
    const quint64 median = uses.at(uses.size() / 2);
    mThumbs.removeIf([median](const auto& item) { return item.value().used < median; });
  }
  mThumbs.insert(fullName, TThumb{image, ++mUseClock, failed});
  const int row = rowOfFullName(fullName);
  if (row >= 0) emit dataChanged(index(row, Filename), index(row, Filename), {Qt::DecorationRole});
}

void TFolderListModel::refreshThumbnail(const QString& fullName) {
  mThumbs.remove(fullName);
  // An answer on its way may be the old picture: the cell asks again.
  mAsked.remove(fullName);
  mPictureAsked.remove(fullName);
  const int row = rowOfFullName(fullName);
  if (row >= 0) emit dataChanged(index(row, Filename), index(row, Filename), {Qt::DecorationRole});
}
