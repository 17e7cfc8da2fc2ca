#pragma once

#include "TDBFilter.h"
#include "TFileTypeFilter.h"

#include <QDateTime>
#include <QList>
#include <QString>

// One search of the Database tab, as plain values.
struct TSearchQuery {
  // cmbSearchMethod's items.
  enum class Method { AnyKeywords = 0, AllKeywords = 1, Text = 2 };
  // cmbSearchField's items.
  enum class Field { Filename = 0, Description = 1, CustomFields = 2, Content = 3 };
  // cmbDBMode's items: every file, a search, the files without keywords.
  enum class DBMode { AllFiles = 0, Search = 1, NoKeywords = 2 };

  DBMode dbMode = DBMode::Search;
  // NoKeywords by the live flag (files lose their place as soon as they get
  // a keyword) instead of the list's snapshot.
  bool hideAssignedInstantly = false;
  Method method = Method::AnyKeywords;
  QList<qint64> keywords;  // distinct KeywordIDs, groups already expanded
  QList<qint64> excluded;  // files carrying any of these are left out
  QString text;
  Field field = Field::Filename;
  bool matchCase = false;
  TDBFilter filter;
  TFileTypeFilter typeFilter;
};

// One row of a result, in the order the program shows it.
struct TSearchRow {
  qint64 FileID = -1;
  qint64 PathID = -1;
  QString Filename;
  QString Path;  // expanded folder with a trailing "/"
  int VKLFileType = 0;
  qint64 FileSize = 0;
  QString FileDate;  // as stored: "yyyy-MM-ddTHH:mm:ss", local time; fileDate() parses it
  QString OriginalExtension;
  int StorageMethod = 0;
  qint64 Score = -1;  // how many chosen keywords the file carries; -1 outside keyword searches
  QString Description;
  QString fullName() const { return Path + Filename; }
  QDateTime fileDate() const;
};
