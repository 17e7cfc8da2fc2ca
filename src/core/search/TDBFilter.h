#pragma once

#include "common/TStatus.h"

#include <QCoreApplication>
#include <QDate>
#include <QString>
#include <QVariantList>

// The choices of the "Database Filter" dialog (dates, sizes, storage,
// extension) and what they make: the filter text the program shows and the
// SQL condition with every value bound. Plain values; any thread.
//
// Sizes are 64-bit byte counts. "Before" a date includes that whole day.
struct TDBFilter {
  Q_DECLARE_TR_FUNCTIONS(TDBFilter)
 public:
  enum class SizeUnit { Bytes = 0, KB = 1, MB = 2 };

  bool useAfter = false;
  QDate after;
  bool useBefore = false;
  QDate before;
  bool useMinSize = false;
  qint64 minSize = 0;
  SizeUnit minUnit = SizeUnit::KB;
  bool useMaxSize = false;
  qint64 maxSize = 0;
  SizeUnit maxUnit = SizeUnit::KB;
  // 0 all files, 1 linked, 2 stored in the catalog, 3 under a false extension.
  int storageItem = 0;
  bool useExtension = false;
  QString extension;  // as typed: "*.jpg", "jpg", ".JPG"

  // The dialog's defaults: after = today - 365 days, before = today, nothing checked.
  static TDBFilter defaults(const QDate& today);

  static qint64 bytes(qint64 value, SizeUnit unit);
  // The extension as stored (".JPG"), or empty when it gives no part.
  QString normalizedExtension() const;

  // The texts of each part as the program shows them, e.g. "(FileSize>=2048)".
  QString dateFilter() const;
  QString sizeFilter() const;
  QString storageFilter() const;
  QString extFilter() const;
  // Every part joined with " AND "; empty when nothing is chosen.
  QString currentSearchFilter() const;

  // The checks made when the dialog closes: ok, or the warning to show.
  TStatus validate() const;

  // Appends the condition over the File table (alias "D") and its values:
  // an empty condition when nothing is chosen.
  void appendSql(QStringList& conditions, QVariantList& values) const;
};
