/*
 * Quotes a value only when it holds the delimiter, a double quote, CR or LF; line() passes each
 * value through field() and joins the results with the delimiter.
 */
#include "TDelimitedText.h"

namespace TDelimitedText {

QString field(const QString& value, QChar delimiter) {
  const bool quoted =
      value.contains(delimiter) || value.contains(u'"') || value.contains(u'\r') || value.contains(u'\n');
  if (!quoted) return value;
  QString doubled = value;
  // Inner quotes are doubled before wrapping, so a"b becomes "a""b" inside its quotes.
  doubled.replace(u'"', QLatin1String("\"\""));
  return u'"' + doubled + u'"';
}

QString line(const QStringList& values, QChar delimiter) {
  QStringList fields;
  fields.reserve(values.size());
  for (const QString& value : values) fields.append(field(value, delimiter));
  return fields.join(delimiter);
}

}  // namespace TDelimitedText
