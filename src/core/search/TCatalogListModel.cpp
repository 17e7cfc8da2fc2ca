/*
 * Serves the catalog's file table to views by keyset paging. setQuery resets the model and reads
 * the first portion, fetchMore appends the next one, and sort stores the column and order and then
 * runs setQuery again. readPortion builds one SELECT whose WHERE carries on after the last row
 * held and whose ORDER BY always ends with FileID, so portions join without gaps or repeats.
 * mAtEnd and mStatus are shared by these steps: a failed prepare or step ends fetching. The
 * thumbnail helper is handed callbacks for the row count, a row's full name, change notices and a
 * row's subject.
 */
#include "TCatalogListModel.h"

#include "search/TListedFile.h"

#include "catalog/TdmCatalogData.h"
#include "common/TSqlDatabase.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <iterator>

// A portion of zero or less becomes kLoadAll, so the whole list is read at once.
TCatalogListModel::TCatalogListModel(TSqlDatabase& db, int portion, QObject* parent)
    : QAbstractTableModel(parent),
      mDb(db),
      mPortion(portion > 0 ? portion : kLoadAll),
      mThumbs({[this] { return rowCount(); }, [this](int row) { return fullName(row); },
               [this](int first, int last) {
                 // Only the name column carries thumbnails, so only its decoration role is
                 // announced as changed, for rows first to last.
                 emit dataChanged(index(first, Filename), index(last, Filename), {Qt::DecorationRole});
               },
               [this](int row) {
                 // The row must be one already fetched: this callback indexes mRows directly.
                 const Row& r = mRows[static_cast<size_t>(row)];
                 TThumbSubject subject;
                 // The key is the same full name fullName() gives, so the two stay consistent.
                 subject.key = r.path + r.filename;
                 subject.fileID = r.fileID;
                 subject.vklFileType = r.vklFileType;
                 // The extension keeps its dot: "photo.jpg" gives ".jpg", and a name without a dot
                 // gives an empty one.
                 const qsizetype dot = r.filename.lastIndexOf(u'.');
                 subject.extension = dot >= 0 ? r.filename.mid(dot) : QString();
                 // The stored date is ISO text; text that does not parse gives an invalid
                 // QDateTime.
                 subject.modified = QDateTime::fromString(r.fileDate, Qt::ISODate);
                 subject.storageMethod = r.storageMethod;
                 return subject;
               }}) {}

TStatus TCatalogListModel::setQuery(const QString& condition, const QVariantList& values) {
  beginResetModel();
  mCondition = condition;
  mValues = values;
  // Emptying mRows before readPortion makes it start from the first row: with no last row there is
  // no keyset condition.
  mRows.clear();
  mAtEnd = false;
  mStatus = TStatus::ok();
  mThumbs.clear();
  // The first portion at once, so that the list shows something.
  readPortion(mRows);
  endResetModel();
  return mStatus;
}

// Column -1 and FileID both fall to D.FileID. NULL dates become '' so they sort first and the
// row-value comparison in readPortion never meets a NULL, which would drop those rows.
QString TCatalogListModel::sortExpression(int column) {
  switch (column) {
    case Filename: return QStringLiteral("D.Filename");
    case Path: return QStringLiteral("D.PathID");  // the folder's place in the catalog, as its index keeps it
    case FileSize: return QStringLiteral("D.FileSize");
    case FileDate: return QStringLiteral("IFNULL(D.FileDate, '')");
    case VKLFileType: return QStringLiteral("D.VKLFileType");
    case StorageMethod: return QStringLiteral("D.StorageMethod");
    default: return QStringLiteral("D.FileID");
  }
}

// The keys follow the order of Column; a column out of range gives an empty string.
QString TCatalogListModel::columnKey(int column) {
  static const char* const keys[ColumnCount] = {"Filename",    "Path",          "FileSize", "FileDate",
                                                "VKLFileType", "StorageMethod", "FileID"};
  return column >= 0 && column < ColumnCount ? QString::fromLatin1(keys[column]) : QString();
}

// A key that matches no column gives -1.
int TCatalogListModel::columnOfKey(const QString& key) {
  for (int column = 0; column < ColumnCount; ++column)
    if (columnKey(column) == key) return column;
  return -1;
}

// A negative column means FileID order, which is always allowed.
bool TCatalogListModel::canSortBy(int column) const {
  if (column < 0 || column == FileID) return true;
  // Read in portions, the list can only follow an index of the file table;
  // read whole, any column will do.
  return mPortion >= kLoadAll || column == Filename || column == Path || column == VKLFileType;
}

// A column past the last is refused as well; a negative one is taken as FileID order.
void TCatalogListModel::sort(int column, Qt::SortOrder order) {
  if (column >= ColumnCount || !canSortBy(column)) {
    emit sortRefused(column);
    return;
  }
  mSortColumn = column;
  mSortOrder = order;
  (void)setQuery(mCondition, mValues);  // its outcome stays in status()
}

void TCatalogListModel::readPortion(std::vector<Row>& into) {
  // Keyset paging: each portion starts after the last row read (its sort
  // value, then its FileID), so the millionth row costs what the first did.
  const bool all = mPortion >= kLoadAll;
  const QString key = sortExpression(mSortColumn);
  // FileID order (column -1) is always ascending, whatever order was asked for.
  const bool down = mSortOrder == Qt::DescendingOrder && mSortColumn >= 0;
  const QString direction = down ? QStringLiteral(" DESC") : QString();
  QStringList where;
  QVariantList values;
  // An example of the keyset: sorted by name ascending with last row ("b.jpg", FileID 42), the
  // next portion takes names above "b.jpg" plus rows named "b.jpg" whose FileID is above 42.
  if (!mRows.empty()) {
    where << QStringLiteral("(%1, D.FileID) %2 (?, ?)").arg(key, down ? QStringLiteral("<") : QStringLiteral(">"));
    // sortKey is column 8 of the SELECT, the same expression the ORDER BY uses, so the comparison
    // matches the order exactly.
    values << mRows.back().sortKey << mRows.back().fileID;
  }
  if (!mCondition.isEmpty()) where << u'(' + mCondition + u')';
  // The keyset values go first because the keyset condition is the first entry of where.
  values << mValues;
  // DESC is applied to both the key and FileID, so ties are broken in the same direction as the
  // "<" comparison.
  const QString sql =
      QStringLiteral(
          "SELECT D.FileID, D.Filename, P.Path, D.FileSize, D.FileDate, D.VKLFileType, D.StorageMethod, D.PathID, %1"
          " FROM vkl_file D LEFT JOIN vkl_path P ON P.PathID = D.PathID%2 ORDER BY %1%3, D.FileID%3%4")
          .arg(key, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")),
               direction, all ? QString() : QStringLiteral(" LIMIT %1").arg(mPortion));
  TSqlStatement stmt = mDb.prepare(sql, &mStatus);
  if (!mStatus) {
    // A statement that cannot be prepared ends fetching, so views stop asking for more.
    mAtEnd = true;
    return;
  }
  for (qsizetype i = 0; i < values.size(); ++i) stmt.bind(static_cast<int>(i) + 1, values[i]);
  qint64 read = 0;
  // A portion holds few folders: each is expanded once.
  QHash<qint64, QString> folders;
  while (stmt.next()) {
    const qint64 pathID = stmt.value(7).toLongLong();
    auto folder = folders.find(pathID);
    if (folder == folders.end())
      folder = folders.insert(pathID, TdmCatalogData::fixpathWith(stmt.value(2).toString(), true, mWildcard));
    // The last value is the sort expression, kept as the keyset value for the next portion.
    into.push_back({stmt.value(0).toLongLong(), stmt.value(1).toString(), *folder, stmt.value(3).toLongLong(),
                    stmt.value(4).toString(), stmt.value(5).toInt(), stmt.value(6).toInt(), stmt.value(8)});
    ++read;
  }
  if (!stmt.status()) mStatus = stmt.status();
  // With a portion of 500, reading 320 rows ends the list. A full portion leaves fetching open
  // even when nothing is left; the next fetchMore then reads no rows and ends it.
  mAtEnd = all || read < mPortion || !mStatus;
}

qint64 TCatalogListModel::fileIDAt(int row) const {
  // A row outside the fetched range gives -1.
  return row >= 0 && static_cast<size_t>(row) < mRows.size() ? mRows[static_cast<size_t>(row)].fileID : -1;
}

QString TCatalogListModel::fullName(int row) const {
  return row >= 0 && static_cast<size_t>(row) < mRows.size()
             ? mRows[static_cast<size_t>(row)].path + mRows[static_cast<size_t>(row)].filename
             : QString();
}

// The loop stops once the last row's FileID reaches fileID, at the end of the list, or when the
// list is empty.
int TCatalogListModel::fetchUntil(qint64 fileID) {
  // Only FileID order tells where a file will come; a list sorted otherwise
  // is searched among the rows read.
  if (mSortColumn < 0 || (mSortColumn == FileID && mSortOrder == Qt::AscendingOrder))
    while (canFetchMore() && !mRows.empty() && mRows.back().fileID < fileID) fetchMore();
  return rowOfFileID(fileID);
}

int TCatalogListModel::rowOfFileID(qint64 fileID) const {
  // In ascending FileID order the rows are sorted by FileID, so a binary search finds the row; in
  // any other order they are scanned one by one.
  if (mSortColumn < 0 || (mSortColumn == FileID && mSortOrder == Qt::AscendingOrder)) {
    const auto it = std::lower_bound(mRows.begin(), mRows.end(), fileID,
                                     [](const Row& row, qint64 id) { return row.fileID < id; });
    return it != mRows.end() && it->fileID == fileID ? static_cast<int>(it - mRows.begin()) : -1;
  }
  const auto it = std::find_if(mRows.begin(), mRows.end(), [fileID](const Row& row) { return row.fileID == fileID; });
  return it != mRows.end() ? static_cast<int>(it - mRows.begin()) : -1;
}

int TCatalogListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(mRows.size());
}

int TCatalogListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TCatalogListModel::data(const QModelIndex& index, int role) const {
  // Rows not yet fetched give an empty value.
  if (!index.isValid() || static_cast<size_t>(index.row()) >= mRows.size()) return {};
  const Row& row = mRows[static_cast<size_t>(index.row())];
  switch (role) {
    // These roles are answered for every column.
    case TListedFile::FileIDRole: return row.fileID;
    case TListedFile::FullNameRole: return row.path + row.filename;
    case TListedFile::NameRole: return row.filename;
    case TListedFile::StorageMethodRole: return row.storageMethod;
    default: break;
  }
  if (role == Qt::TextAlignmentRole && index.column() == FileSize)
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  if (role == Qt::ToolTipRole) return row.path + row.filename;
  // Thumbnails appear only in the name column.
  if (role == Qt::DecorationRole)
    return index.column() == Filename ? mThumbs.decoration(index.row()) : QVariant();
  // The edit role gives the values as stored; the display role as people read them.
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  const bool shown = role == Qt::DisplayRole;
  switch (index.column()) {
    case Filename: return row.filename;
    case Path: return row.path;
    case FileSize:
      // One decimal in the traditional binary units.
      return shown
                 ? QVariant(QLocale().formattedDataSize(row.fileSize, 1, QLocale::DataSizeTraditionalFormat))
                 : QVariant(row.fileSize);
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

// A flat table: only the invisible root has more rows to fetch.
bool TCatalogListModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !mAtEnd; }

void TCatalogListModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  std::vector<Row> more;
  // Capped so that kLoadAll does not reserve room for a million rows.
  more.reserve(static_cast<size_t>(std::min(mPortion, 100000)));
  readPortion(more);
  // With no rows read, nothing is inserted and no insert signals are sent.
  if (more.empty()) return;
  beginInsertRows({}, rowCount(), rowCount() + static_cast<int>(more.size()) - 1);
  mRows.insert(mRows.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  mThumbs.rowsMoved();
  endInsertRows();
}
