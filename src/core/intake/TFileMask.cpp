#include "TFileMask.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

// The extension part of a name, with its dot; empty when it has none.
QStringView extensionOf(QStringView fileName) {
  const qsizetype dot = fileName.lastIndexOf(u'.');
  if (dot < 0) return {};
  return fileName.mid(dot);
}

// An upper-case extension of at most 8 ASCII characters as one number, a
// character a byte; none for others. No character is 0, so lengths differ.
template <class Char>
std::optional<quint64> packed(const Char* text, qsizetype size, bool foldAscii) {
  if (size > 8) return std::nullopt;
  quint64 key = 0;
  for (qsizetype i = 0; i < size; ++i) {
    char16_t c = static_cast<char16_t>(text[i]);
    if (c >= 0x80 || c == 0) return std::nullopt;
    if (foldAscii && c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    key |= static_cast<quint64>(c) << (8 * i);
  }
  return key;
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
  for (const QString& extension : std::as_const(mExtensions))
    if (const auto key = packed(extension.utf16(), extension.size(), false)) mPacked.push_back(*key);
  std::sort(mPacked.begin(), mPacked.end());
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
  if (const auto key = packed(extension.utf16(), extension.size(), true))
    return std::binary_search(mPacked.begin(), mPacked.end(), *key);
  // Longer ASCII extensions fold on the stack.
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
