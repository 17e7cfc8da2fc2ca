#pragma once

#include <QModelIndex>
#include <QString>
#include <QVariant>

// One row of any file list (folder, catalog files, search results,
// favorites) as the commands see it. Every list model answers these roles
// on each of its cells, so a view, a sort or a proxy in between changes
// nothing: whoever holds an index can tell which file it names.
struct TListedFile {
  enum Role {
    FileIDRole = Qt::UserRole + 400,  // qint64: catalog entry; -1 none, -5 not looked up yet
    FullNameRole,                     // QString: folder + name; for a file kept inside the catalog its
                                      // entry's (the catalog's name of it), or "" where the list has none
    NameRole,                         // QString: the name alone
    StorageMethodRole,                // int: 0 linked, 1 inside the catalog, 2 false extension
    KeyRole,                          // qint64: the working-table key (folder and favorites lists), else -1
    MissingRole,                      // bool: the list knows the file is not on disk
  };

  qint64 fileID = -1;
  QString fullName;
  QString name;
  int storageMethod = 0;
  qint64 key = -1;
  bool missing = false;

  bool valid() const { return !name.isEmpty(); }
  // Stored inside the catalog: no file on disk, only the entry.
  bool stored() const { return storageMethod == 1; }

  // What the row of that index names; an invalid index names nothing.
  static TListedFile at(const QModelIndex& index) {
    TListedFile file;
    if (!index.isValid()) return file;
    file.name = index.data(NameRole).toString();
    file.fullName = index.data(FullNameRole).toString();
    const QVariant id = index.data(FileIDRole);
    file.fileID = id.isValid() ? id.toLongLong() : -1;
    file.storageMethod = index.data(StorageMethodRole).toInt();
    const QVariant key = index.data(KeyRole);
    file.key = key.isValid() ? key.toLongLong() : -1;
    file.missing = index.data(MissingRole).toBool();
    return file;
  }
};
