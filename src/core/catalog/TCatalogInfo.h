#pragma once

#include "common/TStatus.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

class TSqlDatabase;

// What the information views show about a catalog: its settings, the row
// counts of its tables and its protection. Read either from the open
// catalog's connection or, for a folder being browsed, from a read-only
// connection of its own that changes nothing.
//
// Any thread, each with its own connection.
struct TCatalogInfo {
  QString directory;
  QString name;
  QString description;
  QString owner;
  QDate createDate;
  QDate lastOpenDate;
  qint64 sourceFolders = 0;
  qint64 files = 0;
  qint64 keywords = 0;
  qint64 groups = 0;
  qint64 filesAtLastSave = 0;   // Info ExtraInteger
  bool hasReadOnlyPassword = false;
  bool encrypted = false;       // the tables need a password to open
  int schemaVersion = 0;

  // Reads through an open connection.
  static TStatus read(TSqlDatabase& db, TCatalogInfo& info);
  // Reads the catalog of a folder without opening it as the catalog. A
  // catalog with a password this session has not been given: Locked, with
  // only encrypted set.
  static TStatus inspect(const QString& directory, TCatalogInfo& info);

  // The fields under the catalog's own names (DBName, DBDescription, ...).
  QJsonObject toJson() const;
};
