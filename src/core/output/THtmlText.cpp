/*
 * Makes text and addresses fit for the generated pages: escape() replaces five markup characters
 * one at a time, escapeLines() builds on it, and fileUrl() percent-encodes each path part
 * separately so the slashes survive.
 */
#include "THtmlText.h"

#include <QStringList>
#include <QUrl>

namespace THtmlText {

QString escape(const QString& text) {
  QString result;
  // Reserves room for about one escape per eight characters, to cut reallocations on typical text.
  result.reserve(text.size() + text.size() / 8);
  for (const QChar c : text) {
    switch (c.unicode()) {
      case u'&':
        result += QLatin1String("&amp;");
        break;
      case u'<':
        result += QLatin1String("&lt;");
        break;
      case u'>':
        result += QLatin1String("&gt;");
        break;
      case u'"':
        result += QLatin1String("&quot;");
        break;
      case u'\'':
        result += QLatin1String("&#39;");
        break;
      default:
        result += c;
    }
  }
  return result;
}

QString escapeLines(const QString& text) {
  QString normal = text;
  // CR LF is folded first so it makes one break, not two: "a\r\nb" and "a\rb" both end as
  // "a<br>b".
  normal.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
  // Escaping must come before the <br> insertion, or the tags themselves would be escaped.
  return escape(normal).replace(u'\n', QLatin1String("<br>"));
}

QString relativeUrl(const QString& name) {
  return QString::fromLatin1(QUrl::toPercentEncoding(name));
}

QString fileUrl(const QString& path) {
  QStringList parts = path.split(u'/');
  for (QString& part : parts) part = relativeUrl(part);
  return QStringLiteral("file://") + (path.startsWith(u'/') ? QString() : QStringLiteral("/")) +
         parts.join(u'/');
}

}  // namespace THtmlText
