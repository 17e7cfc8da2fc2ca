/*
 * The search results table model: setRows replaces the rows and keeps a copy of them in the
 * search's order (mFound), data and headerData present each row as name, folder, size, date, score
 * and description, and sort rebuilds the shown order from that copy. Thumbnails of the name column
 * come from mThumbs, built from callbacks into this model for the row count, a row's key,
 * repainting name cells and a row's thumbnail subject. setRows clears the thumbnails and forgets
 * the sort; sort tells them the rows moved.
 */
#include "TSearchResultModel.h"

#include "common/TNaturalOrder.h"
#include "search/TListedFile.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

TSearchResultModel::TSearchResultModel(QObject* parent)
    : QAbstractTableModel(parent),
      mThumbs({[this] { return rowCount(); }, [this](int row) { return mRows.at(row).fullName(); },
               [this](int first, int last) {
                 emit dataChanged(index(first, kName), index(last, kName), {Qt::DecorationRole});
               },
               [this](int row) {
                 const TSearchRow& r = mRows.at(row);
                 TThumbSubject subject;
                 subject.key = r.fullName();
                 subject.fileID = r.FileID;
                 subject.vklFileType = r.VKLFileType;
                 subject.extension = r.OriginalExtension;
                 // Without an original extension, the file name's last suffix is used, dot
                 // included: "a.tar.gz" gives ".gz"; a name without a dot leaves it empty.
                 if (subject.extension.isEmpty()) {
                   const qsizetype dot = r.Filename.lastIndexOf(u'.');
                   if (dot >= 0) subject.extension = r.Filename.mid(dot);
                 }
                 subject.modified = r.fileDate();
                 subject.storageMethod = r.StorageMethod;
                 return subject;
               }}) {}

void TSearchResultModel::setRows(QList<TSearchRow> rows, bool scored) {
  beginResetModel();
  mRows = std::move(rows);
  // The copy keeps the search's order, so each later sort starts from it and column -1 returns to
  // it.
  mFound = mRows;
  mScored = scored;
  mSortColumn = -1;
  mSortOrder = Qt::AscendingOrder;
  // Pictures belong to the old rows' positions, so they are dropped before the new rows show.
  mThumbs.clear();
  endResetModel();
}

QVariant TSearchResultModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= mRows.size()) return {};
  const TSearchRow& row = mRows[index.row()];
  switch (role) {
    // These roles are answered for every column, before the role-specific cases below.
    case TListedFile::FileIDRole: return row.FileID;
    case TListedFile::FullNameRole: return row.fullName();
    case TListedFile::NameRole: return row.Filename;
    case TListedFile::StorageMethodRole: return row.StorageMethod;
    default: break;
  }
  if (role == Qt::ToolTipRole) return row.fullName();
  if (role == Qt::TextAlignmentRole && (index.column() == kSize || index.column() == kScore))
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  if (role == Qt::DecorationRole)
    return index.column() == kName ? mThumbs.decoration(index.row()) : QVariant();
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case kName:
      return row.Filename;
    case kFolder:
      return row.Path;
    case kSize:
      return QLocale().formattedDataSize(row.FileSize, 1, QLocale::DataSizeTraditionalFormat);
    case kDate:
      return QLocale().toString(row.fileDate(), QLocale::ShortFormat);
    case kScore:
      // An unscored search leaves the Score column blank rather than showing zeros.
      return mScored ? QVariant(row.Score) : QVariant();
    case kDescription:
      return row.Description;
    default:
      return {};
  }
}

QVariant TSearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case kName:
      return tr("Name");
    case kFolder:
      return tr("Folder");
    case kSize:
      return tr("Size");
    case kDate:
      return tr("Date");
    case kScore:
      return tr("Score");
    case kDescription:
      return tr("Description");
    default:
      return {};
  }
}

void TSearchResultModel::sort(int column, Qt::SortOrder order) {
  // An out-of-range column means the search's order: column 9 gives -1, and the rows are only
  // copied back from mFound.
  mSortColumn = column >= 0 && column < kColumnCount ? column : -1;
  mSortOrder = order;
  emit layoutAboutToBeChanged();
  // The selection's and current row's indexes are remembered by FileID, since their row numbers go
  // stale once mRows is replaced.
  const QModelIndexList before = persistentIndexList();
  QList<qint64> ids;
  for (const QModelIndex& index : before) ids << mRows.at(index.row()).FileID;
  // Starting each sort from the found order lets stable_sort leave equal rows in the search's
  // order.
  mRows = mFound;
  if (mSortColumn >= 0) {
    const auto less = [column](const TSearchRow& a, const TSearchRow& b) {
      switch (column) {
        case kScore:
          return a.Score < b.Score;
        case kSize:
          return a.FileSize < b.FileSize;
        // Stored dates ("yyyy-MM-ddTHH:mm:ss") sort as text.
        case kDate:
          return a.FileDate < b.FileDate;
        case kFolder:
          return naturalLess(a.Path, b.Path);
        case kDescription:
          return QString::compare(a.Description, b.Description, Qt::CaseInsensitive) < 0;
        default:
          return naturalLess(a.Filename, b.Filename);
      }
    };
    // Descending swaps the arguments instead of reversing the result, so equal rows still keep the
    // search's order.
    if (order == Qt::AscendingOrder)
      std::stable_sort(mRows.begin(), mRows.end(), less);
    else
      std::stable_sort(mRows.begin(), mRows.end(), [&](const auto& a, const auto& b) { return less(b, a); });
  }
  mThumbs.rowsMoved();
  // The selection and the current row follow their files.
  QHash<qint64, int> rowOfID;
  // The map is built only when some index must follow its file; with a FileID listed twice, its
  // last row wins.
  if (!before.isEmpty())
    for (int row = 0; row < mRows.size(); ++row) rowOfID.insert(mRows.at(row).FileID, row);
  QModelIndexList after;
  for (qsizetype i = 0; i < before.size(); ++i) {
    const int row = rowOfID.value(ids[i], -1);
    after << (row < 0 ? QModelIndex() : index(row, before[i].column()));
  }
  changePersistentIndexList(before, after);
  emit layoutChanged();
}
