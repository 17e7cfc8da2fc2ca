#pragma once

#include "common/TStatus.h"

#include <QList>
#include <QSet>
#include <QString>

// A list of folder identifiers (PathIDs) as the program passes it around and
// keeps it for a session: decimal numbers joined by ",", an empty list meaning
// "no restriction". Parsing turns the text into numbers before anything else
// sees it, so a list never reaches SQL as text. Blanks around a number and a
// trailing (or doubled) comma are harmless; anything else that is not a
// positive whole number makes the list Invalid.
//
// A plain value; any thread.
class TPathIdList {
public:
  TPathIdList() = default;

  static TStatus parse(const QString& text, TPathIdList& list);

  void append(qint64 pathId);
  void removeAll(qint64 pathId);
  void clear() {
    mIds.clear();
    mSet.clear();
  }
  bool isEmpty() const { return mIds.isEmpty(); }
  qsizetype size() const { return mIds.size(); }
  const QList<qint64>& ids() const { return mIds; }

  // True when the id is in the list, or when the list is empty (no restriction).
  bool admits(qint64 pathId) const { return mIds.isEmpty() || mSet.contains(pathId); }
  bool contains(qint64 pathId) const { return mSet.contains(pathId); }

  // "3,7,12"
  QString toString() const;

private:
  QList<qint64> mIds;  // in the order given
  QSet<qint64> mSet;   // for lookups during a scan
};
