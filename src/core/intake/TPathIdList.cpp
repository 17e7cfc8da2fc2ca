/*
 * Parses a comma-separated text into positive folder numbers and keeps them twice: a list in the
 * order given, for output, and a set for fast membership tests. append and removeAll change both
 * together. parse fills a fresh list and hands it over only on success, so a bad entry leaves the
 * caller's list as it was.
 */
#include "TPathIdList.h"

#include <QCoreApplication>
#include <QStringList>

// Example: " 3, 7,,12," gives 3, 7, 12, and " 3,3" gives just 3 because append drops repeats.
TStatus TPathIdList::parse(const QString& text, TPathIdList& list) {
  TPathIdList parsed;
  for (const QString& item : text.split(u',')) {
    const QString number = item.trimmed();
    if (number.isEmpty()) continue;
    bool ok = false;
    const qint64 id = number.toLongLong(&ok, 10);
    // toLongLong accepts a leading "+", so it is rejected by hand; zero and negative numbers are
    // refused as well.
    if (!ok || id <= 0 || number.startsWith(u'+'))
      return TStatus::invalid(
          QCoreApplication::translate("TPathIdList", "\"%1\" is not a folder number.").arg(number));
    parsed.append(id);
  }
  list = std::move(parsed);
  return TStatus::ok();
}

void TPathIdList::append(qint64 pathId) {
  // The set is checked first so the ordered list never holds a number twice.
  if (mSet.contains(pathId)) return;
  mSet.insert(pathId);
  mIds.append(pathId);
}

void TPathIdList::removeAll(qint64 pathId) {
  mSet.remove(pathId);
  mIds.removeAll(pathId);
}

QString TPathIdList::toString() const {
  QStringList parts;
  parts.reserve(mIds.size());
  for (qint64 id : mIds) parts.append(QString::number(id));
  return parts.join(u',');
}
