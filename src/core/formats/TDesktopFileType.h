#pragma once

#include <QIcon>
#include <QMimeDatabase>
#include <QString>

// The desktop's own name and icon for a file's type, from the shared MIME
// database and the icon theme (the "Windows Type" column).
//
// Remembers the last extension looked up, so a list of files of one kind asks
// the database once. Owned by the list that shows the column; one thread.
// Never fails: a missing file or an unknown type gives "EXT File".
class TDesktopFileType {
public:
  QString GetWindowsTypeString(const QString& fileName);

  // The theme icon for the file's type; a null icon when the theme has none.
  // Needs a running QGuiApplication.
  QIcon typeIcon(const QString& fileName) const;

private:
  QMimeDatabase mDatabase;
  QString mLastExtension;
  QString mLastName;
  bool mLastFound = false;
};
