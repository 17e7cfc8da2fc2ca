#pragma once

#include <QString>

// Case-insensitive comparison of names that users type (keywords, groups,
// catalogs, custom fields), with full Unicode case folding. File-system names
// never go through this: they compare exactly.
namespace TUnicodeFold {

QString fold(const QString& text);
bool equal(const QString& a, const QString& b);
int compare(const QString& a, const QString& b);

}  // namespace TUnicodeFold
