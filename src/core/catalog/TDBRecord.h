#pragma once

#include <QDateTime>
#include <QString>

// The settings of the open catalog, held once in memory by TdmCatalogData
// and kept in step with the catalog's Info row.
struct TDBRecord {
  QString name;         // Info DBName; "<unnamed>" when set empty
  QString directory;    // catalog folder, with a trailing "/"
  QString description;  // Info DBDescription
  QString owner;        // Info Owner
  // The catalog file is sealed with a password. The session keeps the key
  // made from it (TCatalogCipher), never the password itself.
  bool encrypted = false;
  bool readOnly = false;  // the catalog is open read-only
  // The stored (hashed) password that lifts read-only mode; empty = none.
  QString readOnlyPassword;
  bool useGroups = false;  // Info UseGroups
  QDateTime createDate;
  QDateTime lastOpenDate;
  bool thumbnailsStored = false;   // Info ExtraBoolean1
  bool volumeBySerial = false;     // Info ExtraBoolean2
};
