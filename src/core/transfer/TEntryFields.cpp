#include "TEntryFields.h"

#include "common/TTextFile.h"

namespace TEntryFields {

namespace {

constexpr QChar kQuote = u'"';

// Follows a record character by character: whether the text so far ends
// inside a quoted field. Same rules as split().
class TQuoteScan {
 public:
  explicit TQuoteScan(QChar delimiter) : mDelimiter(delimiter) {}
  void feed(QStringView text) {
    for (const QChar c : text) {
      if (mInQuote) {
        if (c == kQuote) {
          mInQuote = false;
          mAfterQuote = true;
        }
      } else if (c == kQuote && (mFieldStart || mAfterQuote)) {
        // An opening quote, or the second of a doubled one.
        mInQuote = true;
        mAfterQuote = false;
        mFieldStart = false;
      } else {
        mAfterQuote = false;
        mFieldStart = c == mDelimiter;
      }
    }
  }
  bool open() const { return mInQuote; }

 private:
  QChar mDelimiter;
  bool mInQuote = false;
  bool mFieldStart = true;
  bool mAfterQuote = false;
};

}  // namespace

QChar delimiter(const QString& setting) {
  if (setting.isEmpty() || setting[0] == QChar(0) || setting[0] == kQuote) return u'#';
  if (setting[0] == u'T') return u'\t';
  return setting[0];
}

QString delimiterText(QChar delimiter) {
  return delimiter == u'\t' ? QStringLiteral("T") : QString(delimiter);
}

QString quote(const QString& field, QChar delimiter) {
  if (!field.contains(delimiter) && !field.contains(kQuote) && !field.contains(u'\n') &&
      !field.contains(u'\r'))
    return field;
  QString quoted = field;
  quoted.replace(kQuote, QStringLiteral("\"\""));
  return kQuote + quoted + kQuote;
}

QString join(const QStringList& fields, QChar delimiter) {
  QString line;
  for (qsizetype i = 0; i < fields.size(); ++i) {
    if (i > 0) line += delimiter;
    line += quote(fields[i], delimiter);
  }
  return line;
}

QStringList split(QStringView record, QChar delimiter, bool* complete) {
  QStringList fields;
  QString field;
  const qsizetype n = record.size();
  qsizetype i = 0;
  bool closed = true;
  while (i < n) {
    field.clear();
    if (record[i] == kQuote) {
      ++i;
      closed = false;
      while (i < n) {
        if (record[i] == kQuote) {
          if (i + 1 < n && record[i + 1] == kQuote) {
            field += kQuote;
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        field += record[i++];
      }
      if (!closed) {
        if (!field.isEmpty()) fields << field;
        break;
      }
    }
    // Unquoted text, or text after a closing quote, runs to the delimiter.
    qsizetype end = record.indexOf(delimiter, i);
    if (end < 0) end = n;
    if (field.isEmpty())
      field = record.sliced(i, end - i).toString();
    else
      field += record.sliced(i, end - i);
    if (!field.isEmpty()) fields << field;
    i = end + 1;
  }
  if (complete) *complete = closed;
  return fields;
}

bool TReader::readLine(QString& line) {
  // Every line read has at least its line break, so nothing read is the end;
  // atEnd() would stop a pipe early, before its writer sent anything.
  QByteArray bytes = mDevice.readLine();
  if (bytes.isEmpty()) return false;
  ++mLinesRead;
  if (bytes.endsWith('\n')) bytes.chop(1);
  if (bytes.endsWith('\r')) bytes.chop(1);
  line = TTextFile::decode(bytes);
  return true;
}

bool TReader::next() {
  mFields.clear();
  mUnterminated = false;
  QString line;
  // Blank lines and leading blanks come before the next record.
  do {
    if (!readLine(line)) return false;
  } while (line.trimmed().isEmpty());
  mLineNumber = mLinesRead;
  qsizetype blanks = 0;
  while (line[blanks].isSpace()) ++blanks;
  mRecord = line.mid(blanks);
  // Only a quote can open a field that goes on past the line.
  TQuoteScan scan(mDelimiter);
  if (mRecord.contains(kQuote)) scan.feed(mRecord);
  while (scan.open()) {
    if (mRecord.size() > kMaxRecord || !readLine(line)) {
      mUnterminated = true;
      return true;
    }
    mRecord += u'\n';
    mRecord += line;
    scan.feed(u"\n");
    scan.feed(line);
  }
  mRecord = mRecord.trimmed();
  mFields = split(mRecord, mDelimiter);
  return true;
}

}  // namespace TEntryFields
