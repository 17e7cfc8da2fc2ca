/*
 * Walks both strings side by side. Digit runs are compared by numeric value through
 * compareNumbers, other characters by their case-folded code unit, and the exact text breaks any
 * remaining tie.
 */
#include "TNaturalOrder.h"

namespace {

// Compares the digit runs starting at i and j; advances both past them.
int compareNumbers(const QString& a, qsizetype& i, const QString& b, qsizetype& j) {
  while (i < a.size() && a[i] == u'0') ++i;
  while (j < b.size() && b[j] == u'0') ++j;
  const qsizetype startA = i;
  const qsizetype startB = j;
  while (i < a.size() && a[i].isDigit()) ++i;
  while (j < b.size() && b[j].isDigit()) ++j;
  const qsizetype lengthA = i - startA;
  const qsizetype lengthB = j - startB;
  // Leading zeros were already skipped, so a longer run is a larger number: "9" against "10" has
  // lengths 1 and 2 and gives -1.
  if (lengthA != lengthB) return lengthA < lengthB ? -1 : 1;
  return QStringView(a).mid(startA, lengthA).compare(QStringView(b).mid(startB, lengthB));
}

}  // namespace

bool naturalLess(const QString& a, const QString& b) {
  qsizetype i = 0;
  qsizetype j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i].isDigit() && b[j].isDigit()) {
      if (const int order = compareNumbers(a, i, b, j); order != 0) return order < 0;
      continue;
    }
    const QChar x = a[i].toCaseFolded();
    const QChar y = b[j].toCaseFolded();
    if (x != y) return x < y;
    ++i;
    ++j;
  }
  // One string has characters left and the other does not, so the one that ran out comes first.
  // When both end together under folding ("img007" against "IMG7"), plain text comparison decides.
  if (i < a.size() || j < b.size()) return j < b.size();
  return a < b;
}
