#include "TWorkingTableModel.h"

#include "search/TListedFile.h"

#include <algorithm>

TWorkingTableModel::TWorkingTableModel(TWorkingList& list, QObject* parent)
    : QAbstractTableModel(parent), mList(list) {
  refresh();
}

void TWorkingTableModel::refresh() {
  beginResetModel();
  mRows = mList.entries();
  endResetModel();
}

const TWorkingEntry* TWorkingTableModel::entryAt(int row) const {
  return row >= 0 && row < mRows.size() ? &mRows[row] : nullptr;
}

qint64 TWorkingTableModel::keyAt(int row) const {
  const TWorkingEntry* e = entryAt(row);
  return e ? e->KeyID : -1;
}

int TWorkingTableModel::rowOfKey(qint64 key) const {
  for (int row = 0; row < mRows.size(); ++row)
    if (mRows[row].KeyID == key) return row;
  return -1;
}

int TWorkingTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(mRows.size());
}

int TWorkingTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TWorkingTableModel::data(const QModelIndex& index, int role) const {
  const TWorkingEntry* e = index.isValid() ? entryAt(index.row()) : nullptr;
  if (!e) return {};
  switch (role) {
    case TListedFile::FileIDRole: return e->FileID;
    case TListedFile::FullNameRole: return e->StorageMethod == 1 ? QString() : e->Path + e->Filename;
    case TListedFile::NameRole: return e->Filename;
    case TListedFile::StorageMethodRole: return std::max(e->StorageMethod, 0);
    case TListedFile::KeyRole: return e->KeyID;
    // A file that was not found when the list was read.
    case TListedFile::MissingRole: return e->FileSize == -9;
    case Qt::DisplayRole: break;
    default: return {};
  }
  switch (index.column()) {
    case Filename: return e->Filename;
    case Path: return e->Path;
    // The special values (-9: not found) stay numbers; the view decides how they read.
    case FileSize: return e->FileSize;
    case FileDate: return e->FileDate;
    case VKLFileType: return e->VKLFileType;
    case StorageMethod: return e->StorageMethod;
    case KeyID: return e->KeyID;
    default: return {};
  }
}

QVariant TWorkingTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const names[ColumnCount] = {"Filename", "Path", "FileSize", "FileDate",
                                                 "VKLFileType", "StorageMethod", "KeyID"};
  return section >= 0 && section < ColumnCount ? QString::fromLatin1(names[section]) : QVariant();
}
