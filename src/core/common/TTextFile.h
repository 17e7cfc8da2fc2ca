#pragma once

#include "TStatus.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// The program's small text files (lists, favorites, recent catalogs, exports):
// one item per line. Written as UTF-8 with CR LF line ends and replaced safely;
// read as UTF-8 with LF or CR LF, falling back to Windows-1252 when the bytes
// are not valid UTF-8 (files written by older versions or other programs).
namespace TTextFile {

// Decodes bytes as UTF-8 (a leading BOM is dropped) or, when they are not valid
// UTF-8, as Windows-1252.
QString decode(const QByteArray& bytes);
// Decodes Windows-1252 bytes (every byte has a character).
QString decodeCp1252(QByteArrayView bytes);

// Splits text at LF, CR LF or a lone CR. A final line end adds no empty line.
QStringList splitLines(const QString& text);

// Reads every line of a file. A missing or unreadable file is an error.
TStatus readLines(const QString& path, QStringList& lines);

// Writes the lines, each ended by CR LF, replacing the file only once all is written.
TStatus writeLines(const QString& path, const QStringList& lines);

}  // namespace TTextFile
