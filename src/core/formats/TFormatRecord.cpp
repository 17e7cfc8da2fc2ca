/*
 * Converts a category record to and from its "#"-joined stored text and keeps its numbers within
 * what the category offers. fromStoredText splits the text at up to four separators, reads three
 * decimal numbers and passes the result through limitTo, the same step an empty text goes through.
 * The max functions and defaults give the bounds and the replacement values that both use.
 */
#include "TFormatRecord.h"

#include <QCoreApplication>

namespace {

// Written in place of an empty extension list so the first field is never empty; fromStoredText
// turns it back into an empty list.
const QString kEmptyList = QStringLiteral("-");
const QString kAllFiles = QStringLiteral("*.*");

// Fails on an empty field or one that is not a base-10 integer, with value left as the 0 that
// toInt gives then.
bool readNumber(QStringView field, int& value) {
  bool ok = false;
  value = field.toInt(&ok, 10);
  return ok;
}

}  // namespace

// Example: extensions "*.jpg;", actions 3 and 4, storage 0 and no editor give "*.jpg;#3#4#0#", so
// the editor field is present but empty.
QString TFormatRecord::toStoredText() const {
  return (extensions.isEmpty() ? kEmptyList : extensions) + u'#' +
         QString::number(singleClickAction) + u'#' + QString::number(doubleClickAction) + u'#' +
         QString::number(defaultStorage) + u'#' + editor;
}

TStatus TFormatRecord::fromStoredText(const QString& text, VKLType category, TFormatRecord& record) {
  // An empty text gives the default-constructed record, limited to the category, and counts as
  // success.
  if (text.isEmpty()) {
    record = TFormatRecord{};
    record.limitTo(category);
    return TStatus::ok();
  }
  // Four separators at most: whatever follows the fourth is the editor path.
  qsizetype cuts[4];
  int found = 0;
  // found ends as the number of separators seen, at most 4; the loop stops early when no further
  // "#" exists.
  for (qsizetype from = 0; found < 4; ++found) {
    const qsizetype at = text.indexOf(u'#', from);
    if (at < 0) break;
    cuts[found] = at;
    from = at + 1;
  }
  const auto invalid = [&] {
    return TStatus::invalid(
        QCoreApplication::translate("TFormatRecord", "The format setting \"%1\" cannot be read.").arg(text));
  };
  // Fewer than three separators leaves no room for the three numbers.
  if (found < 3) return invalid();
  const QStringView all(text);
  // With exactly three separators there is no editor and the storage number runs to the end.
  // Example: "*.jpg;#3#4#0#C:/a#b.exe" has cuts at 6, 8, 10 and 12, giving 3, 4, 0 and the editor
  // "C:/a#b.exe".
  const qsizetype storageEnd = found == 4 ? cuts[3] : text.size();
  int single = 0, dbl = 0, storage = 0;
  if (!readNumber(all.sliced(cuts[0] + 1, cuts[1] - cuts[0] - 1), single) ||
      !readNumber(all.sliced(cuts[1] + 1, cuts[2] - cuts[1] - 1), dbl) ||
      !readNumber(all.sliced(cuts[2] + 1, storageEnd - cuts[2] - 1), storage))
    return invalid();

  TFormatRecord result;
  const QString list = text.left(cuts[0]);
  result.extensions = list == kEmptyList ? QString() : list;
  if (found == 4) result.editor = text.mid(cuts[3] + 1);
  // Out-of-range numbers must not wrap into a valid-looking byte.
  const TFormatRecord fallback = defaults(category);
  // The range check is made on the int before the cast, so limitTo afterwards only adds the rule
  // for Other's list.
  result.singleClickAction = single >= 0 && single <= maxSingleClickAction(category)
                                 ? static_cast<std::uint8_t>(single) : fallback.singleClickAction;
  result.doubleClickAction = dbl >= 0 && dbl <= maxDoubleClickAction(category)
                                 ? static_cast<std::uint8_t>(dbl) : fallback.doubleClickAction;
  result.defaultStorage = storage >= kStorageNone && storage <= maxDefaultStorage(category)
                              ? static_cast<std::int8_t>(storage) : fallback.defaultStorage;
  result.limitTo(category);
  // record is only assigned here, after every field was read, so an Invalid result leaves it
  // unchanged.
  record = std::move(result);
  return TStatus::ok();
}

// The actions are unsigned, so only their upper bound is checked; storage is signed and checked
// both ways.
void TFormatRecord::limitTo(VKLType category) {
  const TFormatRecord fallback = defaults(category);
  if (singleClickAction > maxSingleClickAction(category)) singleClickAction = fallback.singleClickAction;
  if (doubleClickAction > maxDoubleClickAction(category)) doubleClickAction = fallback.doubleClickAction;
  if (defaultStorage < kStorageNone || defaultStorage > maxDefaultStorage(category))
    defaultStorage = fallback.defaultStorage;
  // Any non-empty Other list becomes "*.*", whatever it held, so Other takes either every file or
  // none.
  if (category == VKLType::Other && !extensions.isEmpty()) extensions = kAllFiles;
}

// Relies on the enum order: every category up to Common offers up to View, the ones after it up to
// Editor.
std::uint8_t TFormatRecord::maxSingleClickAction(VKLType category) {
  return category <= VKLType::Common ? kActionView : kActionEditor;
}

std::uint8_t TFormatRecord::maxDoubleClickAction(VKLType category) {
  // Sound is checked first, so it is limited to View whatever its place in the order.
  if (category == VKLType::Sound) return kActionView;
  return category <= VKLType::Common ? kActionFullScreen : kActionEditor;
}

// Only Image offers the false-extension storage; every other category stops at Inside.
std::int8_t TFormatRecord::maxDefaultStorage(VKLType category) {
  return category == VKLType::Image ? kStorageFalseExtension : kStorageInside;
}

TFormatRecord TFormatRecord::defaults(VKLType category) {
  TFormatRecord record;
  // These are the values limitTo falls back to; the extension list is never set here and stays
  // empty.
  if (category <= VKLType::Common) {
    record.singleClickAction = kActionView;
    record.doubleClickAction = category == VKLType::Sound ? kActionView : kActionFullScreen;
    record.defaultStorage = kStorageLink;
  } else {
    record.singleClickAction = kActionIgnore;
    record.doubleClickAction = kActionDefaultProgram;
    record.defaultStorage = kStorageNone;
  }
  return record;
}

TStatus TFormatRecord::checkUserExtension(const QString& pattern) {
  // Whitespace-only input counts as empty; the pattern itself is not trimmed.
  if (pattern.trimmed().isEmpty())
    return TStatus::invalid(QCoreApplication::translate("TFormatRecord", "Please enter an extension."));
  if (pattern.contains(u'#') || pattern.contains(u';'))
    return TStatus::invalid(QCoreApplication::translate(
        "TFormatRecord", "An extension may not contain \"#\" or \";\": %1").arg(pattern));
  return TStatus::ok();
}
