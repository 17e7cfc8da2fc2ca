#pragma once

#include <QChar>
#include <QIODevice>
#include <QString>
#include <QStringList>

// The delimited text of entry, keyword and group files. A field that holds
// the delimiter, a double quote or a line break is written between double
// quotes with its quotes doubled; every other field is written as it is, so
// files without such fields read the same in older programs. Reading
// understands both forms; a quoted field may span lines.
namespace TEntryFields {

// The delimiter a setting or option names: "T" is the tab, an empty text or
// a NUL is "#", otherwise the first character.
QChar delimiter(const QString& setting);
// The delimiter as settings and boxes show it: a tab is "T".
QString delimiterText(QChar delimiter);

// Quotes one field when it needs it.
QString quote(const QString& field, QChar delimiter);
QString join(const QStringList& fields, QChar delimiter);

// Splits a record into fields; empty fields are dropped. complete is set
// false when the record ends inside a quoted field (the next line belongs to
// it).
QStringList split(QStringView record, QChar delimiter, bool* complete = nullptr);

// Reads records from a file: lines ended by LF or CR LF, as UTF-8 (or
// Windows-1252 for lines that are not UTF-8); a record whose quoted field
// holds line breaks takes the lines up to its closing quote. A record that is
// still open at the end of the file or past kMaxRecord characters is given as
// far as it was read with unterminated() set.
class TReader {
 public:
  static constexpr qsizetype kMaxRecord = 1 << 20;
  explicit TReader(QIODevice& device, QChar delimiter) : mDevice(device), mDelimiter(delimiter) {}
  // The next record; false at the end of the file.
  bool next();
  const QStringList& fields() const { return mFields; }
  const QString& record() const { return mRecord; }
  // The number of the record's first line, counted from 1.
  qint64 lineNumber() const { return mLineNumber; }
  bool unterminated() const { return mUnterminated; }

 private:
  bool readLine(QString& line);

  QIODevice& mDevice;
  QChar mDelimiter;
  QStringList mFields;
  QString mRecord;
  qint64 mLinesRead = 0;
  qint64 mLineNumber = 0;
  bool mUnterminated = false;
};

}  // namespace TEntryFields
