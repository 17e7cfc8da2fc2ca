#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// Delimited text as RFC 4180 writes it: a field that holds the delimiter, a
// double quote, a CR or an LF is put in double quotes with its quotes
// doubled; every other field is written as it is. Lines end with CR LF.
//
// Functions only; any thread.
namespace TDelimitedText {
QString field(const QString& value, QChar delimiter);
// The fields of one line joined by the delimiter, without the line end.
QString line(const QStringList& values, QChar delimiter);
}  // namespace TDelimitedText
