#include "TRecentCatalogs.h"

#include "common/TTextFile.h"

#include <QFile>

namespace TRecentCatalogs {

namespace {

// A catalog name is short; a longer line is not one of ours.
constexpr qsizetype kMaxNameLength = 1024;

QStringList cleaned(const QStringList& lines) {
  QStringList names;
  for (const QString& line : lines) {
    if (names.size() >= kMaxEntries) break;
    if (line.trimmed().isEmpty() || line.size() > kMaxNameLength || names.contains(line)) continue;
    names << line;
  }
  return names;
}

}  // namespace

QStringList parse(const QByteArray& bytes) { return cleaned(TTextFile::splitLines(TTextFile::decode(bytes))); }

QStringList withFirst(const QStringList& list, const QString& name) {
  QStringList result = list;
  result.removeAll(name);
  if (!name.trimmed().isEmpty()) result.prepend(name);
  return result;
}

bool read(const QString& path, QStringList& names) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  // The list is small; a huge file is not ours and is read only in part.
  names = parse(file.read(64 * 1024));
  return true;
}

TStatus write(const QString& path, const QStringList& names) { return TTextFile::writeLines(path, cleaned(names)); }

}  // namespace TRecentCatalogs
