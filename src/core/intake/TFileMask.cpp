#include "TFileMask.h"

#include <QStringList>

namespace {

// The extension part of a name, with its dot; empty when it has none.
QStringView extensionOf(QStringView fileName) {
  const qsizetype dot = fileName.lastIndexOf(u'.');
  if (dot < 0) return {};
  return fileName.mid(dot);
}

}  // namespace

TFileMask::TFileMask(const QString& list) : mText(list.trimmed()), mAll(false) {
  if (mText == u"*.*" || mText == u"*.*;") {
    mAll = true;
    return;
  }
  for (const QString& item : mText.split(u';', Qt::SkipEmptyParts)) {
    const QString pattern = item.trimmed();
    if (pattern == u"*.*") {
      mAll = true;
      continue;
    }
    // "*.jpg" and ".jpg" name the extension; anything before the dot is ignored.
    const QStringView extension = extensionOf(pattern);
    if (!extension.isEmpty()) mExtensions.insert(extension.toString().toUpper());
  }
}

QString TFileMask::extensionKey(QStringView fileName) {
  const QStringView extension = extensionOf(fileName);
  if (extension.size() <= 1) return QStringLiteral(".AAA");
  return extension.toString().toUpper();
}

bool TFileMask::matches(QStringView fileName) const {
  if (mAll) return true;
  if (mExtensions.isEmpty()) return false;
  const QStringView extension = extensionOf(fileName);
  if (extension.size() <= 1) return mExtensions.contains(QStringLiteral(".AAA"));
  // Most extensions are short ASCII: fold them on the stack.
  constexpr qsizetype kShort = 16;
  if (extension.size() <= kShort) {
    char16_t folded[kShort];
    for (qsizetype i = 0; i < extension.size(); ++i) {
      const char16_t c = extension[i].unicode();
      if (c >= 0x80) return mExtensions.contains(extension.toString().toUpper());
      folded[i] = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    }
    return mExtensions.contains(QString::fromRawData(reinterpret_cast<const QChar*>(folded), extension.size()));
  }
  return mExtensions.contains(extension.toString().toUpper());
}
