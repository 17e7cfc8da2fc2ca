/*
 * Turns the Database Filter choices into two forms: display text built by the four part methods
 * and joined by currentSearchFilter, and bound SQL conditions from appendSql. Both read the same
 * fields through the same helpers, bytes for sizes and normalizedExtension for the extension, so
 * the shown text and the query agree on units and spelling. validate is separate and neither
 * builder calls it.
 */
#include "TDBFilter.h"

#include "catalog/TCatalogSchema.h"

namespace {

// Parts that produced nothing are dropped, so a filter with only a size gives "(FileSize>=2048)"
// with no stray " AND ".
QString joinParts(const QStringList& parts) {
  QStringList nonEmpty;
  for (const QString& part : parts)
    if (!part.isEmpty()) nonEmpty << part;
  return nonEmpty.join(QStringLiteral(" AND "));
}

}  // namespace

TDBFilter TDBFilter::defaults(const QDate& today) {
  TDBFilter filter;
  filter.after = today.addDays(-365);
  filter.before = today;
  return filter;
}

// Units are binary: 2 KB gives 2048 and 3 MB gives 3145728; a value outside the three units is
// returned unchanged.
qint64 TDBFilter::bytes(qint64 value, SizeUnit unit) {
  switch (unit) {
    case SizeUnit::Bytes:
      return value;
    case SizeUnit::KB:
      return value * 1024;
    case SizeUnit::MB:
      return value * 1048576;
  }
  return value;
}

// "*.jpg", "jpg" and ".jpg" all become ".JPG"; anything containing ".*" counts as every extension
// and gives no part.
QString TDBFilter::normalizedExtension() const {
  QString text = extension.trimmed();
  if (!useExtension || text.isEmpty() || text.contains(QLatin1String(".*"))) return {};
  if (text.startsWith(u'*')) text.remove(0, 1);
  if (!text.startsWith(u'.')) text.prepend(u'.');
  return text.toUpper();
}

QString TDBFilter::dateFilter() const {
  QStringList parts;
  if (useAfter) parts << QStringLiteral("(FileDate>=\"%1\")").arg(after.toString(Qt::ISODate));
  if (useBefore) parts << QStringLiteral("(FileDate<=\"%1\")").arg(before.toString(Qt::ISODate));
  return parts.join(QStringLiteral(" AND "));
}

QString TDBFilter::sizeFilter() const {
  QStringList parts;
  if (useMinSize) parts << QStringLiteral("(FileSize>=%1)").arg(bytes(minSize, minUnit));
  if (useMaxSize) parts << QStringLiteral("(FileSize<=%1)").arg(bytes(maxSize, maxUnit));
  return parts.join(QStringLiteral(" AND "));
}

// The list item is one above the stored method, so item 1 gives "(StorageMethod=0)" and item 0
// gives nothing.
QString TDBFilter::storageFilter() const {
  return storageItem > 0 ? QStringLiteral("(StorageMethod=%1)").arg(storageItem - 1) : QString();
}

QString TDBFilter::extFilter() const {
  const QString ext = normalizedExtension();
  return ext.isEmpty() ? QString() : QStringLiteral("(OriginalExtension='%1')").arg(ext);
}

QString TDBFilter::currentSearchFilter() const {
  return joinParts({dateFilter(), sizeFilter(), storageFilter(), extFilter()});
}

TStatus TDBFilter::validate() const {
  if (useAfter && useBefore && before < after)
    return TStatus::invalid(tr("The minimum date that you have specified exceeds your maximum date."));
  // Sizes are compared in bytes, so a 1 MB minimum against a 1000 KB maximum (1048576 > 1024000)
  // is refused even though 1 < 1000.
  if (useMinSize && useMaxSize && bytes(maxSize, maxUnit) < bytes(minSize, minUnit))
    return TStatus::invalid(tr("The minimum size that you have specified exceeds your maximum size."));
  return TStatus::ok();
}

void TDBFilter::appendSql(QStringList& conditions, QVariantList& values) const {
  // FileDate is ISO text, so text order is time order; "before" takes the
  // whole day by comparing with the start of the next.
  if (useAfter && after.isValid()) {
    conditions << QStringLiteral("D.FileDate >= ?");
    values << TCatalogSchema::dateText(after);
  }
  if (useBefore && before.isValid()) {
    conditions << QStringLiteral("D.FileDate < ?");
    values << TCatalogSchema::dateText(before.addDays(1));
  }
  if (useMinSize) {
    conditions << QStringLiteral("D.FileSize >= ?");
    values << bytes(minSize, minUnit);
  }
  if (useMaxSize) {
    conditions << QStringLiteral("D.FileSize <= ?");
    values << bytes(maxSize, maxUnit);
  }
  // Same offset as storageFilter: item 2 binds method 1.
  if (storageItem > 0) {
    conditions << QStringLiteral("D.StorageMethod = ?");
    values << qint64(storageItem - 1);
  }
  if (const QString ext = normalizedExtension(); !ext.isEmpty()) {
    conditions << QStringLiteral("D.OriginalExtension = ?");
    values << ext;
  }
}
