#pragma once

#include "search/TListedFile.h"

#include <QDateTime>
#include <QList>
#include <QString>

class TFormatRegistry;
class TdmCatalogData;

// One file given to an export (web gallery, thumbnail sheets, file list):
// what the list showed, and what the catalog says of it.
struct TOutputItem {
  qint64 fileID = -1;
  QString name;         // as the list shows it
  QString fullName;     // folder + name; "" for a stored entry the list names no folder for
  QString file;         // a readable file of the content (a temporary copy for a stored
                        // entry); "" when there is none
  QString description;  // the catalog's; "" outside the catalog
  qint64 size = -1;
  QDateTime date;
  int vklFileType = 0;  // the stored category code (1 image, ...); 0 unknown
  int storageMethod = 0;
  bool isImage() const { return vklFileType == 1; }
};

// The items of listed files, in the list's order. A catalogued file takes
// its description, size, date and category from its entry; any other from
// the disk and the format registry. With extract, a file whose content lives
// in the catalog is written to the private temporary folder so that pictures
// can be read from it (a failure leaves its file empty).
//
// Main thread (it reads the catalog).
namespace TOutputFiles {
QList<TOutputItem> items(const QList<TListedFile>& files, TdmCatalogData* catalog,
                         const TFormatRegistry& formats, bool extract);
}  // namespace TOutputFiles
