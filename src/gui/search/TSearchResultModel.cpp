#include "TSearchResultModel.h"

#include "search/TListedFile.h"

#include <QLocale>

void TSearchResultModel::setRows(QList<TSearchRow> rows, bool scored) {
  beginResetModel();
  mRows = std::move(rows);
  mScored = scored;
  endResetModel();
}

QVariant TSearchResultModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= mRows.size()) return {};
  const TSearchRow& row = mRows[index.row()];
  switch (role) {
    case TListedFile::FileIDRole: return row.FileID;
    case TListedFile::FullNameRole: return row.fullName();
    case TListedFile::NameRole: return row.Filename;
    case TListedFile::StorageMethodRole: return row.StorageMethod;
    default: break;
  }
  if (role == Qt::ToolTipRole) return row.fullName();
  if (role == Qt::TextAlignmentRole && (index.column() == kSize || index.column() == kScore))
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case kName:
      return row.Filename;
    case kFolder:
      return row.Path;
    case kSize:
      return QLocale().formattedDataSize(row.FileSize);
    case kDate:
      return QLocale().toString(row.fileDate(), QLocale::ShortFormat);
    case kScore:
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
