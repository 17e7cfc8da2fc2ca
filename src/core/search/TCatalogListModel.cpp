#include "TCatalogListModel.h"

#include "catalog/TdmCatalogData.h"
#include "common/TSqlDatabase.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <iterator>

TCatalogListModel::TCatalogListModel(TSqlDatabase& db, int portion, QObject* parent)
    : QAbstractTableModel(parent), mDb(db), mPortion(portion > 0 ? portion : kLoadAll) {}

TStatus TCatalogListModel::setQuery(const QString& condition, const QVariantList& values) {
  beginResetModel();
  mCondition = condition;
  mValues = values;
  mRows.clear();
  mAtEnd = false;
  mStatus = TStatus::ok();
  // The first portion at once, so that the list shows something.
  readPortion(mRows);
  endResetModel();
  return mStatus;
}

void TCatalogListModel::readPortion(std::vector<Row>& into) {
  // Keyset paging: each portion starts after the last FileID read, so the
  // millionth row costs what the first did.
  const qint64 after = mRows.empty() ? 0 : mRows.back().fileID;
  const bool all = mPortion >= kLoadAll;
  const QString sql =
      QStringLiteral(
          "SELECT D.FileID, D.Filename, P.Path, D.FileSize, D.FileDate, D.VKLFileType, D.StorageMethod, D.PathID"
          " FROM vkl_file D LEFT JOIN vkl_path P ON P.PathID = D.PathID WHERE D.FileID > ?%1"
          " ORDER BY D.FileID%2")
          .arg(mCondition.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(mCondition),
               all ? QString() : QStringLiteral(" LIMIT %1").arg(mPortion));
  TSqlStatement stmt = mDb.prepare(sql, &mStatus);
  if (!mStatus) {
    mAtEnd = true;
    return;
  }
  stmt.bind(1, after);
  for (qsizetype i = 0; i < mValues.size(); ++i) stmt.bind(static_cast<int>(i) + 2, mValues[i]);
  qint64 read = 0;
  // A portion holds few folders: each is expanded once.
  QHash<qint64, QString> folders;
  while (stmt.next()) {
    const qint64 pathID = stmt.value(7).toLongLong();
    auto folder = folders.find(pathID);
    if (folder == folders.end())
      folder = folders.insert(pathID, TdmCatalogData::fixpathWith(stmt.value(2).toString(), true, mWildcard));
    into.push_back({stmt.value(0).toLongLong(), stmt.value(1).toString(), *folder, stmt.value(3).toLongLong(),
                    stmt.value(4).toString(), stmt.value(5).toInt(), stmt.value(6).toInt()});
    ++read;
  }
  if (!stmt.status()) mStatus = stmt.status();
  mAtEnd = all || read < mPortion || !mStatus;
}

qint64 TCatalogListModel::fileIDAt(int row) const {
  return row >= 0 && static_cast<size_t>(row) < mRows.size() ? mRows[static_cast<size_t>(row)].fileID : -1;
}

QString TCatalogListModel::fullName(int row) const {
  return row >= 0 && static_cast<size_t>(row) < mRows.size()
             ? mRows[static_cast<size_t>(row)].path + mRows[static_cast<size_t>(row)].filename
             : QString();
}

int TCatalogListModel::fetchUntil(qint64 fileID) {
  while (canFetchMore() && !mRows.empty() && mRows.back().fileID < fileID) fetchMore();
  return rowOfFileID(fileID);
}

int TCatalogListModel::rowOfFileID(qint64 fileID) const {
  const auto it = std::lower_bound(mRows.begin(), mRows.end(), fileID,
                                   [](const Row& row, qint64 id) { return row.fileID < id; });
  return it != mRows.end() && it->fileID == fileID ? static_cast<int>(it - mRows.begin()) : -1;
}

int TCatalogListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(mRows.size());
}

int TCatalogListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TCatalogListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || static_cast<size_t>(index.row()) >= mRows.size()) return {};
  const Row& row = mRows[static_cast<size_t>(index.row())];
  if (role == Qt::TextAlignmentRole && index.column() == FileSize)
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  if (role == Qt::ToolTipRole) return row.path + row.filename;
  // The edit role gives the values as stored; the display role as people read them.
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  const bool shown = role == Qt::DisplayRole;
  switch (index.column()) {
    case Filename: return row.filename;
    case Path: return row.path;
    case FileSize: return shown ? QVariant(QLocale().formattedDataSize(row.fileSize)) : QVariant(row.fileSize);
    case FileDate:
      return shown ? QVariant(QLocale().toString(QDateTime::fromString(row.fileDate, Qt::ISODate), QLocale::ShortFormat))
                   : QVariant(row.fileDate);
    case VKLFileType: return row.vklFileType;
    case StorageMethod: return row.storageMethod;
    case FileID: return row.fileID;
    default: return {};
  }
}

QVariant TCatalogListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case Filename: return tr("Name");
    case Path: return tr("Folder");
    case FileSize: return tr("Size");
    case FileDate: return tr("Date");
    case VKLFileType: return tr("Type");
    case StorageMethod: return tr("Storage");
    case FileID: return tr("File ID");
    default: return {};
  }
}

bool TCatalogListModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !mAtEnd; }

void TCatalogListModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  std::vector<Row> more;
  more.reserve(static_cast<size_t>(std::min(mPortion, 100000)));
  readPortion(more);
  if (more.empty()) return;
  beginInsertRows({}, rowCount(), rowCount() + static_cast<int>(more.size()) - 1);
  mRows.insert(mRows.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  endInsertRows();
}
