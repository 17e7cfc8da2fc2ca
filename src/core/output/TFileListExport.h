#pragma once

#include "TOutputFiles.h"
#include "common/TStatus.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

class TProgress;

// "Print/Export File List": one line per file with the fields the user
// picks, as delimited text or an HTML table. Delimited text follows RFC 4180
// (TDelimitedText), so a name or description holding the delimiter, a quote
// or any line break stays one field; in an HTML table every value is escaped.
//
// Main thread; lines() reads the files' dimensions and the desktop's type names.
class TFileListExport {
  Q_DECLARE_TR_FUNCTIONS(TFileListExport)
 public:
  // The exportable fields in their default order; their names on the
  // command line are those of the catalog.
  enum class Field {
    Filename,
    Description,
    FileSize,
    VKLFileType,
    TypeName,
    FileDate,
    Attributes,
    StorageMethod,
    Dimensions
  };
  static QList<Field> allFields();
  static QString name(Field field);     // "Filename", "FileSize", ...
  static QString caption(Field field);  // "Name", "Size", ...
  // A field by its name, without regard to case; false for an unknown name.
  static bool fieldOf(const QString& name, Field& field);

  enum class Format { Text, Html };
  struct TOptions {
    QList<Field> fields = allFields();
    Format format = Format::Text;
    QChar delimiter = u',';
    bool headerRow = true;
    QString title;  // the HTML page's title: the list's description
  };
  // The HTML form for names ending in ".html" or ".htm" (any case).
  static Format formatOf(const QString& fileName);

  // The lines of the list; empty and Cancelled when the progress was cancelled.
  static TStatus lines(const QList<TOutputItem>& items, const TOptions& options, TProgress* progress,
                       QStringList& result);
  // One field of one file as the list shows it.
  static QString value(const TOutputItem& item, Field field);
  // Writes the lines (UTF-8, CR LF) beside the file and renames them over it.
  static TStatus write(const QString& path, const QList<TOutputItem>& items, const TOptions& options,
                       TProgress* progress);
};
