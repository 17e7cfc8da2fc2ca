/*
 * Presents a TWorkingList's entries as table rows, filtered by a type code, and answers each role
 * from a cached copy of those rows. refresh() rereads the whole list into mRows inside a model
 * reset, so a row number indexes mRows directly, and keyAt and rowOfKey translate between rows and
 * the list's KeyIDs. The thumbnails object is given callbacks for the row count, a row's full
 * name, a repaint of the name column and a row's picture subject. All of them read mRows, so the
 * pictures follow the same rows the view shows.
 */
#include "TWorkingTableModel.h"

#include "search/TFileTypeFilter.h"
#include "search/TListedFile.h"

#include <QBrush>
#include <QLocale>
#include <QPalette>

#include <algorithm>

namespace {

// The FileSize that marks a file as not found; data() greys such rows and labels their tooltip and
// size as missing.
constexpr qint64 kNotFound = -9;

}  // namespace

TWorkingTableModel::TWorkingTableModel(TWorkingList& list, QObject* parent)
    : QAbstractTableModel(parent),
      mList(list),
      mTypeFilter(TFileTypeFilter::kAllFiles),
      mThumbs({[this] { return rowCount(); },
               [this](int row) { return mRows.at(row).Path + mRows.at(row).Filename; },
               [this](int first, int last) {
                 // Only the name column carries pictures, so only that column of rows first to
                 // last is repainted when thumbnails arrive.
                 emit dataChanged(index(first, Filename), index(last, Filename), {Qt::DecorationRole});
               },
               [this](int row) {
                 const TWorkingEntry& e = mRows.at(row);
                 TThumbSubject subject;
                 subject.key = e.Path + e.Filename;
                 // The negative FileIDs (-1 not catalogued or a ZIP member, -5 not looked up) all
                 // reach the thumbnails as -1.
                 subject.fileID = e.FileID >= 0 ? e.FileID : -1;
                 subject.vklFileType = e.VKLFileType;
                 subject.extension = e.OriginalExtension;
                 subject.modified = e.FileDate;
                 subject.storageMethod = e.StorageMethod;
                 return subject;
               }}) {
  // Rows are loaded here, so the model has its rows before any caller refreshes it.
  refresh();
}

void TWorkingTableModel::refresh() {
  beginResetModel();
  mRows = mList.entries();
  // The filter runs after the read, so an entry whose VKLFileType fails the current code never
  // becomes a row, and row numbers count only the entries that pass.
  mRows.removeIf([this](const TWorkingEntry& e) { return !TWorkingList::passesTypeFilter(mTypeFilter, e.VKLFileType); });
  // The pictures stay: the same files come back in another order.
  mThumbs.rowsMoved();
  endResetModel();
}

const TWorkingEntry* TWorkingTableModel::entryAt(int row) const {
  // Out-of-range rows, -1 included, give nullptr, so callers may pass a view's invalid current
  // row.
  return row >= 0 && row < mRows.size() ? &mRows[row] : nullptr;
}

qint64 TWorkingTableModel::keyAt(int row) const {
  const TWorkingEntry* e = entryAt(row);
  return e ? e->KeyID : -1;
}

// A linear scan over the filtered rows; a key that is filtered out or not listed gives -1.
int TWorkingTableModel::rowOfKey(qint64 key) const {
  for (int row = 0; row < mRows.size(); ++row)
    if (mRows[row].KeyID == key) return row;
  return -1;
}

int TWorkingTableModel::rowCount(const QModelIndex& parent) const {
  // A flat table: a valid parent has no child rows.
  return parent.isValid() ? 0 : static_cast<int>(mRows.size());
}

int TWorkingTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TWorkingTableModel::data(const QModelIndex& index, int role) const {
  const TWorkingEntry* e = index.isValid() ? entryAt(index.row()) : nullptr;
  if (!e) return {};
  const bool missing = e->FileSize == kNotFound;
  switch (role) {
    case TListedFile::FileIDRole: return e->FileID;
    // A file stored in the catalog (StorageMethod 1) has no disk path, so its full name is empty.
    case TListedFile::FullNameRole: return e->StorageMethod == 1 ? QString() : e->Path + e->Filename;
    case TListedFile::NameRole: return e->Filename;
    // Unknown storage (-5) reads as 0, so consumers of this role see no negative method.
    case TListedFile::StorageMethodRole: return std::max(e->StorageMethod, 0);
    case TListedFile::KeyRole: return e->KeyID;
    case TListedFile::MissingRole: return missing;
    case Qt::ToolTipRole:
      return missing ? tr("%1 (missing)").arg(e->Path + e->Filename) : e->Path + e->Filename;
    case Qt::TextAlignmentRole:
      return index.column() == FileSize ? QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::ForegroundRole:
      // Missing files use the palette's disabled text brush.
      return missing ? QVariant(QPalette().brush(QPalette::Disabled, QPalette::Text)) : QVariant();
    case Qt::DecorationRole:
      return index.column() == Filename ? mThumbs.decoration(index.row()) : QVariant();
    case Qt::EditRole:
      // The values as stored, the special ones (-9: not found) included.
      switch (index.column()) {
        case Filename:
          return e->Filename;
        case Path:
          return e->Path;
        case FileSize:
          return e->FileSize;
        case FileDate:
          return e->FileDate;
        case VKLFileType:
          return e->VKLFileType;
        case StorageMethod:
          return e->StorageMethod;
        case KeyID:
          return e->KeyID;
        default:
          return {};
      }
    case Qt::DisplayRole:
      // Sizes, dates, types and storage as people read them; the rest as stored.
      switch (index.column()) {
        case FileSize:
          // Any other negative size shows as 0 bytes; one decimal in 1024-based units, e.g. 1536
          // bytes as "1.5 KB".
          return missing ? tr("missing")
                         : QLocale().formattedDataSize(std::max<qint64>(e->FileSize, 0), 1,
                                                       QLocale::DataSizeTraditionalFormat);
        case FileDate:
          return e->FileDate.isValid() ? QLocale().toString(e->FileDate, QLocale::ShortFormat) : QString();
        case VKLFileType:
          // Drops the first character of the stored extension, so ".jpg" reads "jpg".
          return e->OriginalExtension.mid(1);
        case StorageMethod:
          return e->StorageMethod == 1 ? tr("In database") : tr("On disk");
        default:
          // Name, folder and entry key read the same here as in the edit role.
          return data(index, Qt::EditRole);
      }
    default: return {};
  }
}

QVariant TWorkingTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only column titles are given; rows have no header text.
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case Filename:
      return tr("Name");
    case Path:
      return tr("Folder");
    case FileSize:
      return tr("Size");
    case FileDate:
      return tr("Date");
    case VKLFileType:
      return tr("Type");
    case StorageMethod:
      return tr("Storage");
    case KeyID:
      return tr("Entry");
    default:
      return {};
  }
}
