#pragma once

#include <QSet>
#include <QString>
#include <QStringView>

#include <vector>

// A scan mask: a list of extension patterns such as "*.jpg;*.png;" that
// decides which files of a folder a scan takes. "*.*" (alone, with or without
// a trailing ";") takes every file. Extensions compare without regard to case,
// and a name without an extension is tested as ".AAA", so a list that names
// "*.aaa" takes such files too.
//
// Matching allocates nothing for ordinary extensions, because it runs for
// every file of a scan: an ASCII extension of up to 8 characters (with its
// dot) is packed into one number and looked up among sorted numbers; others
// go through a set of strings. A plain value; any thread.
class TFileMask {
public:
  // The mask that takes every file.
  TFileMask() = default;
  explicit TFileMask(const QString& list);

  bool matchesAll() const { return mAll; }
  bool matches(QStringView fileName) const;
  // The text the mask was made from ("*.*" for the default mask).
  const QString& text() const { return mText; }

  // The upper-cased extension with its dot (".JPG"); ".AAA" for a name that
  // has none or ends with a lone ".".
  static QString extensionKey(QStringView fileName);

private:
  QString mText = QStringLiteral("*.*");
  bool mAll = true;
  QSet<QString> mExtensions;  // ".JPG"
  std::vector<quint64> mPacked;  // the short ASCII ones of mExtensions, packed, sorted
};
