/*
 * Maps the type list's integer code to display text, list entries and bound SQL; in each of these
 * the two fixed codes, all supported and all files, are handled ahead of stored type codes.
 */
#include "TFileTypeFilter.h"

QString TFileTypeFilter::Entry::filterText() const {
  if (code == kAllFiles) return QStringLiteral("*.*");
  if (code == kAllSupported) return QStringLiteral("VKLFileType <> -1");
  return QStringLiteral("VKLFileType = %1").arg(code);
}

QList<TFileTypeFilter::Entry> TFileTypeFilter::createFilter(const std::function<bool(int)>& typeEnabled) {
  QList<Entry> entries{{u'0', tr("All Supported Types"), kAllSupported}, {u'X', tr("All files"), kAllFiles}};
  // Stored type codes in list order, with the names of the format settings.
  const struct {
    char icon;
    int code;
    const char* name;
  } kTypes[] = {{'1', 1, QT_TR_NOOP("Image files")}, {'3', 3, QT_TR_NOOP("Video files")},
                {'4', 4, QT_TR_NOOP("Sound files")}, {'5', 5, QT_TR_NOOP("Common Windows files")},
                {'2', 2, QT_TR_NOOP("Text files")},  {'8', 8, QT_TR_NOOP("Custom files")},
                {'9', 9, QT_TR_NOOP("Other files")}};
  // With no typeEnabled callback every type is listed; the two fixed entries always come first.
  for (const auto& type : kTypes)
    if (!typeEnabled || typeEnabled(type.code))
      entries.append({QChar::fromLatin1(type.icon), tr(type.name), type.code});
  return entries;
}

void TFileTypeFilter::appendSql(QStringList& conditions, QVariantList& values) const {
  // All files adds neither a condition nor a value.
  if (code == kAllFiles) return;
  if (code == kAllSupported) {
    conditions << QStringLiteral("D.VKLFileType <> -1");
    return;
  }
  conditions << QStringLiteral("D.VKLFileType = ?");
  values << qint64(code);
}

QString composeFilterText(const TFileTypeFilter::Entry& type, const TDBFilter& filter) {
  // All files adds no text, so "*.*" never reaches the shown filter; type 1 with a 2 KB minimum
  // size gives "(VKLFileType = 1) AND (FileSize>=2048)".
  const QString base = type.code == TFileTypeFilter::kAllFiles ? QString() : type.filterText();
  const QString search = filter.currentSearchFilter();
  if (search.isEmpty()) return base;
  if (base.isEmpty()) return search;
  return QStringLiteral("(%1) AND %2").arg(base, search);
}
