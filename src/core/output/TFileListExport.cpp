/*
 * Turns output items into the lines of a file list, as delimited text or an HTML table with one
 * row per item and the chosen fields as columns. A static table ties each Field to its
 * command-line name and translatable caption, and is indexed by the enum value. lines() adds a
 * header row of captions when asked, then one row per item built by value(), checking the progress
 * before each item. write() hands the finished lines to TTextFile::writeLines only when lines()
 * succeeded.
 */
#include "TFileListExport.h"

#include "TDelimitedText.h"
#include "THtmlText.h"
#include "common/TProgress.h"
#include "common/TTextFile.h"
#include "formats/TDesktopFileType.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLocale>

namespace {

struct TFieldName {
  TFileListExport::Field field;
  const char* name;
  const char* caption;
};

// Rows must stay in the Field enum's order: entry() indexes this array by the enum's integer
// value, and allFields() returns this order as the default.
constexpr TFieldName kFields[] = {
    {TFileListExport::Field::Filename, "Filename", QT_TRANSLATE_NOOP("TFileListExport", "Name")},
    {TFileListExport::Field::Description, "Description", QT_TRANSLATE_NOOP("TFileListExport", "Description")},
    {TFileListExport::Field::FileSize, "FileSize", QT_TRANSLATE_NOOP("TFileListExport", "Size")},
    {TFileListExport::Field::VKLFileType, "VKLFileType", QT_TRANSLATE_NOOP("TFileListExport", "File Type")},
    {TFileListExport::Field::TypeName, "TypeName", QT_TRANSLATE_NOOP("TFileListExport", "Type")},
    {TFileListExport::Field::FileDate, "FileDate", QT_TRANSLATE_NOOP("TFileListExport", "Modified")},
    {TFileListExport::Field::Attributes, "Attributes", QT_TRANSLATE_NOOP("TFileListExport", "Attributes")},
    {TFileListExport::Field::StorageMethod, "StorageMethod", QT_TRANSLATE_NOOP("TFileListExport", "Storage")},
    {TFileListExport::Field::Dimensions, "Dimensions", QT_TRANSLATE_NOOP("TFileListExport", "Dimensions")},
};

const TFieldName& entry(TFileListExport::Field field) {
  return kFields[static_cast<int>(field)];
}

// The permissions as ls shows them ("rw-r--r--").
QString attributes(const QString& file) {
  // A path that does not exist, including the empty path value() passes for storage method 1,
  // yields an empty string rather than dashes.
  const QFileInfo info(file);
  if (!info.exists()) return {};
  const QFile::Permissions p = info.permissions();
  QString text;
  // One triplet per class (owner, then group, then other), each adding three characters, so
  // permissions 0644 give rw-r--r--.
  for (const auto& [read, write, exec] : {std::tuple{QFile::ReadOwner, QFile::WriteOwner, QFile::ExeOwner},
                                          std::tuple{QFile::ReadGroup, QFile::WriteGroup, QFile::ExeGroup},
                                          std::tuple{QFile::ReadOther, QFile::WriteOther, QFile::ExeOther}})
    text += QString(p & read ? u'r' : u'-') + (p & write ? u'w' : u'-') + (p & exec ? u'x' : u'-');
  return text;
}

}  // namespace

QList<TFileListExport::Field> TFileListExport::allFields() {
  QList<Field> fields;
  for (const TFieldName& f : kFields) fields.append(f.field);
  return fields;
}

QString TFileListExport::name(Field field) {
  return QString::fromLatin1(entry(field).name);
}

QString TFileListExport::caption(Field field) {
  return tr(entry(field).caption);
}

// Linear, case-insensitive match on the names, so "filesize" finds FileSize; on false, field is
// left as it was.
bool TFileListExport::fieldOf(const QString& name, Field& field) {
  for (const TFieldName& f : kFields)
    if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0) {
      field = f.field;
      return true;
    }
  return false;
}

TFileListExport::Format TFileListExport::formatOf(const QString& fileName) {
  const QString suffix = QFileInfo(fileName).suffix().toUpper();
  // Only the suffix decides: "list.HTM" gives Html, while "list.csv", "list.html.txt" or a name
  // with no suffix give Text.
  return suffix == u"HTML" || suffix == u"HTM" ? Format::Html : Format::Text;
}

QString TFileListExport::value(const TOutputItem& item, Field field) {
  switch (field) {
    case Field::Filename:
      return item.name;
    case Field::Description:
      return item.description;
    case Field::FileSize:
      // Missing numbers stay blank: size -1 and category 0, the TOutputItem defaults, print as
      // empty fields, not as -1 or 0.
      return item.size >= 0 ? QString::number(item.size) : QString();
    case Field::VKLFileType:
      return item.vklFileType > 0 ? QString::number(item.vklFileType) : QString();
    case Field::TypeName:
      // Derived from the name alone, through a new TDesktopFileType on each call.
      return TDesktopFileType().GetWindowsTypeString(item.name);
    case Field::FileDate:
      return item.date.isValid() ? item.date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
    case Field::Attributes:
      // Storage method 1 entries are not read from disk, so their attributes, like their
      // dimensions below, stay empty.
      return attributes(item.storageMethod == 1 ? QString() : item.fullName);
    case Field::StorageMethod:
      return QString::number(item.storageMethod);
    case Field::Dimensions: {
      if (!item.isImage() || item.storageMethod == 1) return {};
      // An unreadable or unknown picture gives an invalid size, and so an empty field.
      const QSize size = QImageReader(item.fullName).size();
      return size.isValid() ? QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()) : QString();
    }
  }
  // Reached only for a value outside the enum's listed cases.
  return {};
}

TStatus TFileListExport::lines(const QList<TOutputItem>& items, const TOptions& options, TProgress* progress,
                               QStringList& result) {
  result.clear();
  const bool html = options.format == Format::Html;
  // A null delimiter falls back to a comma, so options with a default-constructed QChar still give
  // valid text.
  const QChar delimiter = options.delimiter.isNull() ? QChar(u',') : options.delimiter;
  // Appends one row: a single line for text, but three entries (<tr>, the cells, </tr>) for HTML,
  // so HTML line counts differ from row counts.
  const auto row = [&](const QStringList& values) {
    if (!html) {
      result.append(TDelimitedText::line(values, delimiter));
      return;
    }
    QString cells;
    for (const QString& value : values)
      cells += QStringLiteral("<td>") +
               (value.isEmpty() ? QStringLiteral(" ") : THtmlText::escapeLines(value)) +
               QStringLiteral("</td>");
    result << QStringLiteral("<tr>") << cells << QStringLiteral("</tr>");
  };
  // The HTML head, with the escaped title, comes before the header row; the table and page are
  // closed after the last row.
  if (html)
    result << QStringLiteral("<!DOCTYPE html>") << QStringLiteral("<html>") << QStringLiteral("<head>")
           << QStringLiteral("<meta charset=\"utf-8\">")
           << QStringLiteral("<title>") + THtmlText::escape(options.title) + QStringLiteral("</title>")
           << QStringLiteral("</head>") << QStringLiteral("<body>") << QStringLiteral("<table border=\"1\">");
  if (options.headerRow) {
    QStringList captions;
    // Captions go through caption() and are translated; the data rows hold raw values.
    for (const Field field : options.fields) captions.append(caption(field));
    row(captions);
  }
  for (qsizetype i = 0; i < items.size(); ++i) {
    // Checked before each item with its 0-based index, so the last report is items.size()-1 of
    // items.size(); a false from update() drops everything built so far and returns Cancelled.
    if (progress &&
        !progress->update(tr("Creating File List"), tr("Processing line %1").arg(i), i, items.size())) {
      result.clear();
      return TStatus::cancelled();
    }
    QStringList values;
    for (const Field field : options.fields) values.append(value(items[i], field));
    row(values);
  }
  if (html) result << QStringLiteral("</table>") << QStringLiteral("</body>") << QStringLiteral("</html>");
  return TStatus::ok();
}

TStatus TFileListExport::write(const QString& path, const QList<TOutputItem>& items, const TOptions& options,
                               TProgress* progress) {
  QStringList result;
  // A failure or cancellation from lines() returns before the file is touched.
  if (TStatus status = lines(items, options, progress, result); !status) return status;
  return TTextFile::writeLines(path, result);
}
