/*
 * Reads a sectioned key=value text file into a hash of hashes keyed by case-folded names, then
 * answers lookups from it. load checks that the file exists and its size, reads at most kMaxSize
 * bytes and hands them to parse, which rebuilds mSections from scratch. contains and value fold
 * the names they are given the same way, so lookups ignore case.
 */
#include "TSdlFile.h"

#include "common/TTextFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

TStatus TSdlFile::load(const QString& path) {
  // Cleared first so that every early failure below leaves the file holding nothing.
  mSections.clear();
  const QFileInfo info(path);
  if (!info.exists())
    return TStatus::notFound(QCoreApplication::translate("TSdlFile", "The file %1 does not exist.").arg(path));
  if (info.size() > kMaxSize)
    return TStatus::invalid(QCoreApplication::translate("TSdlFile", "The file %1 is too large to be a data file.")
                                .arg(path));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return TStatus::ioError(
        QCoreApplication::translate("TSdlFile", "The file %1 cannot be read: %2").arg(path, file.errorString()));
  // Read no more than the limit even if the file grew after the check.
  parse(file.read(kMaxSize));
  return TStatus::ok();
}

void TSdlFile::parse(const QByteArray& bytes) {
  mSections.clear();
  QHash<QString, QString>* section = nullptr;
  for (const QString& raw : TTextFile::splitLines(TTextFile::decode(bytes))) {
    const QStringView line = QStringView(raw).trimmed();
    if (line.isEmpty() || line.front() == u';') continue;
    if (line.front() == u'[') {
      const qsizetype close = line.indexOf(u']');
      // "[]" names a section with an empty name. A "[" line without "]" sets section to null, so
      // its key lines are dropped until the next valid header. A repeated header reopens the same
      // hash, so its keys merge with the first one's.
      section = close > 0 ? &mSections[line.sliced(1, close - 1).trimmed().toString().toCaseFolded()] : nullptr;
      continue;
    }
    const qsizetype equals = line.indexOf(u'=');
    // Lines before any section, lines without "=" and lines starting with "=" are skipped.
    if (!section || equals <= 0) continue;
    const QString key = line.first(equals).trimmed().toString().toCaseFolded();
    if (section->contains(key)) continue;
    QStringView value = line.sliced(equals + 1).trimmed();
    // Example: `Name = "x y" ` gives key "name" and value `x y`. A lone `"` (size 1) is kept as it
    // is.
    if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"') value = value.sliced(1, value.size() - 2);
    section->insert(key, value.toString());
  }
}

bool TSdlFile::contains(QStringView section, QStringView key) const {
  const auto s = mSections.constFind(section.toString().toCaseFolded());
  return s != mSections.cend() && s->contains(key.toString().toCaseFolded());
}

QString TSdlFile::value(QStringView section, QStringView key, const QString& defaultValue) const {
  const auto s = mSections.constFind(section.toString().toCaseFolded());
  if (s == mSections.cend()) return defaultValue;
  return s->value(key.toString().toCaseFolded(), defaultValue);
}
