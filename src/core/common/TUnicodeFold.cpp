/*
 * Delegates to Qt: fold() uses QString case folding, compare() uses QString's case-insensitive
 * comparison, and equal() tests that comparison for zero.
 */
#include "TUnicodeFold.h"

namespace TUnicodeFold {

QString fold(const QString& text) { return text.toCaseFolded(); }

bool equal(const QString& a, const QString& b) { return compare(a, b) == 0; }

int compare(const QString& a, const QString& b) {
  return QString::compare(a, b, Qt::CaseInsensitive);
}

}  // namespace TUnicodeFold
