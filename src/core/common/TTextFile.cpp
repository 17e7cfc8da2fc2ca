/*
 * Reads and writes one-item-per-line text. decode() tries strict UTF-8 and falls back to a
 * table-driven Windows-1252 decoding, splitLines() breaks on any line-end style, and writeLines()
 * emits UTF-8 with CR LF through TSafeFile.
 */
#include "TTextFile.h"

#include "TSafeFile.h"

#include <QFile>
#include <QStringDecoder>

#include <array>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F. Five codes are unused
// there; they map to the C1 control of the same number, as Windows does.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

namespace TTextFile {

QString decodeCp1252(QByteArrayView bytes) {
  QString out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // Only bytes 0x80..0x9F go through the table, at index b - 0x80; every other byte is its own
    // code point, so 0x41 gives 'A' and 0xE9 gives U+00E9.
    out.append(b >= 0x80 && b < 0xA0 ? QChar(kCp1252High[b - 0x80]) : QChar(b));
  }
  return out;
}

QString decode(const QByteArray& bytes) {
  // Stateless decoding of the whole buffer at once lets hasError() judge all of it; any invalid
  // sequence sends the bytes to Windows-1252 instead.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8(bytes);
  if (utf8.hasError()) return decodeCp1252(bytes);
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return text;
}

QStringList splitLines(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    if (c != u'\n' && c != u'\r') continue;
    lines.append(text.mid(start, i - start));
    // A CR directly followed by LF is one line end: "a\r\nb" gives "a", "b", while "a\r\rb" gives
    // "a", "", "b".
    if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') ++i;
    start = i + 1;
  }
  if (start < n) lines.append(text.mid(start));
  return lines;
}

TStatus readLines(const QString& path, QStringList& lines) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return TStatus::ioError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
  lines = splitLines(decode(file.readAll()));
  return TStatus::ok();
}

TStatus writeLines(const QString& path, const QStringList& lines) {
  QByteArray bytes;
  for (const QString& line : lines) {
    bytes += line.toUtf8();
    bytes += "\r\n";
  }
  return TSafeFile::write(path, bytes);
}

}  // namespace TTextFile
