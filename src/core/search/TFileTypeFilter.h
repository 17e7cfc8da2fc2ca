#pragma once

#include "TDBFilter.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>

// The file-type filter list ("cmbFileFilter"): kept as an integer code,
// never parsed back out of a filter text.
struct TFileTypeFilter {
  Q_DECLARE_TR_FUNCTIONS(TFileTypeFilter)
 public:
  enum Code : int {
    kAllSupported = -1,  // VKLFileType <> -1
    kAllFiles = 0,       // no condition
  };
  // Any other code is a stored VKLFileType (1 image, 3 video, ...).
  int code = kAllFiles;

  struct Entry {
    QChar icon;
    QString caption;
    int code;
    QString filterText() const;  // "VKLFileType = 1", "*.*", ...
  };
  // The entries in list order; typeEnabled(VKLFileType) says which
  // categories are switched on in the format settings.
  static QList<Entry> createFilter(const std::function<bool(int vklFileType)>& typeEnabled);

  void appendSql(QStringList& conditions, QVariantList& values) const;
};

// The record filter of a list: the type filter in front, then the dialog's
// parts, as the program shows it ("(VKLFileType = 1) AND (FileSize>=2048)").
QString composeFilterText(const TFileTypeFilter::Entry& type, const TDBFilter& filter);
