#pragma once

#include "TFolderListing.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

// What one folder scan did, item by item, for the summary a front end prints.
// Filled by the scan; read by the caller afterwards. A plain value.
struct TScanReport {
  struct Item {
    QString name;    // a file's full name or a folder
    QString reason;  // why it was skipped or failed
  };

  int added = 0;
  int updated = 0;    // catalogued files whose size or date was refreshed
  int removed = 0;    // entries of vanished files
  int retyped = 0;    // entries whose stored file type was corrected
  QList<Item> skipped;
  QList<Item> failed;
  QStringList unavailable;      // folders whose disk or listing was not there
  QStringList removedFolders;   // source folders removed because they are gone
  QStringList wouldRemove;      // the deletion list that was shown
  bool cancelled = false;

  // Names in a folder (given with a trailing "/") that are not valid text:
  // nothing under them can be catalogued, and each is named.
  void addUndecodable(const QString& folder, const QList<QByteArray>& names) {
    for (const QByteArray& name : names)
      failed.append({folder + TFolderListing::escapedName(name),
                     QCoreApplication::translate("TScanReport",
                                                 "the name is not valid UTF-8, so it cannot be catalogued")});
  }
};
