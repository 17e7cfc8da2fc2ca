/*
 * Answers which category a file name belongs to and what may be done with it, from the seven
 * records and three image lists. Every list is folded into one index from lower-cased extension to
 * a 16-bit flag word: bit c for category c up to Custom, plus the false, native and display-only
 * bits. rebuildIndex must run after any change to the records or the false-extension list, and
 * each member that changes a list calls it. Every lookup goes through flagsOf and then reads only
 * the index, mContainsAll and the records.
 */
#include "TFormatRegistry.h"

#include "TFormatSupport.h"
#include "TKnownFormatList.h"

#include <QCoreApplication>

// Also restored by setFalseExtension whenever it is given an empty text.
const QString TFormatRegistry::kDefaultFalseExtension = QStringLiteral(".vkl");

namespace {

// The image formats the program treats as its own, and those of them that are
// only shown, never edited, saved or given a false extension.
const QString kNativeImageCandidates = QStringLiteral(
    "*.BMP;*.CUR;*.DIB;*.EMF;*.GIF;*.ICB;*.ICO;*.JPE;*.JPEG;*.JPG;*.PCX;*.PIX;*.PNG;*.RLE;*.TARGA;*.TGA;"
    "*.TIF;*.TIFF;*.VDA;*.VST;*.WMF;*.FAX;*.BW;*.RGB;*.RGBA;*.SGI;*.CEL;*.PIC;*.PCD;*.RLA;*.RPF;*.CUT;"
    "*.PAL;*.PSD;*.PDD;*.PSP;");
// A subset of the candidates; it feeds the display-only flag, which keeps these formats from being
// edited or given a false extension.
const QString kDisplayOnlyImageList = QStringLiteral(
    "*.ICO;*.EMF;*.WMF;*.CUR;*.FAX;*.BW;*.RGB;*.RGBA;*.SGI;*.CEL;*.PIC;*.PCD;*.RLA;*.RPF;*.CUT;*.PAL;"
    "*.PSD;*.PDD;*.PSP;");
const QString kAllFiles = QStringLiteral("*.*");
// Names without an extension, or ending in ".", are looked up as this.
constexpr char16_t kNoExtension[] = u"aaa";
// Size of flagsOf's stack buffer: longer extensions take the allocating path.
constexpr int kMaxFastExtension = 32;

QString tr(const char* text) { return QCoreApplication::translate("TFormatRegistry", text); }

// The native formats that this build's image readers decode, in the order
// above, followed by the further formats the readers know.
QString nativeImageFormats() {
  // Example: "*.JPG" becomes "jpg" and is kept when a reader decodes it; a reader extension "webp"
  // that is not among the candidates is appended as "*.WEBP;".
  QString list;
  QStringList known;
  for (QStringView pattern : QStringView(kNativeImageCandidates).split(u';', Qt::SkipEmptyParts)) {
    const QString extension = pattern.sliced(2).toString().toLower();
    known.append(extension);
    if (TFormatSupport::canDecodeImage(extension)) list += pattern.toString() + u';';
  }
  for (const QString& extension : TFormatSupport::imageExtensions())
    if (!known.contains(extension)) list += QStringLiteral("*.") + extension.toUpper() + u';';
  return list;
}

// The extension of the last path component without its dot; empty when it has none.
QStringView extensionOf(QStringView fileName) {
  // A dot before the last slash belongs to a folder: "a.b/c" has no extension, and "c." gives an
  // empty one. Only "/" is taken as a separator.
  const qsizetype slash = fileName.lastIndexOf(u'/');
  const qsizetype dot = fileName.lastIndexOf(u'.');
  if (dot < 0 || dot < slash) return {};
  return fileName.sliced(dot + 1);
}

// Without a slash lastIndexOf gives -1, so the whole name is returned.
QStringView baseNameOf(QStringView fileName) { return fileName.sliced(fileName.lastIndexOf(u'/') + 1); }

// Points into the QString's own storage; the view is valid only while that string lives and is
// unchanged.
std::u16string_view viewOf(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// Accepts "*.*" with or without the trailing separator.
bool isAllFiles(const QString& list) { return list == kAllFiles || list == QLatin1String("*.*;"); }

}  // namespace

TFormatRegistry::TFormatRegistry()
    : mFalseExtensionFormats(TKnownFormatList::kDefaultFalseExtensions),
      mNativeImageFormats(nativeImageFormats()),
      mFalseExtension(kDefaultFalseExtension) {
  // mRecords start default-constructed with empty lists, so at first the index holds only the
  // three image lists.
  rebuildIndex();
}

std::uint16_t TFormatRegistry::flagsOf(QStringView fileName) const {
  QStringView extension = extensionOf(fileName);
  // A list pattern "*.aaa" therefore also matches names with no extension or ending in a dot.
  if (extension.isEmpty()) extension = kNoExtension;
  // Fast path: ASCII letters are lower-cased into the stack buffer and the view is looked up
  // directly, which the transparent hash and equal_to<> allow without building a std::u16string. A
  // non-ASCII character ends the loop and falls through to toLower.
  if (extension.size() <= kMaxFastExtension) {
    char16_t lower[kMaxFastExtension];
    bool ascii = true;
    for (qsizetype i = 0; i < extension.size() && ascii; ++i) {
      const char16_t c = extension[i].unicode();
      ascii = c < 0x80;
      lower[i] = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    }
    if (ascii) {
      const auto it = mIndex.find(std::u16string_view(lower, static_cast<std::size_t>(extension.size())));
      return it == mIndex.end() ? 0 : it->second;
    }
  }
  const QString lower = extension.toString().toLower();
  const auto it = mIndex.find(viewOf(lower));
  // Extensions that no list holds give 0, no flags at all.
  return it == mIndex.end() ? 0 : it->second;
}

void TFormatRegistry::addToIndex(const QString& list, std::uint16_t flag) {
  for (QStringView pattern : QStringView(list).split(u';', Qt::SkipEmptyParts)) {
    // A name's extension is in the list when some pattern ends with "." and
    // that extension, so only the part after a pattern's last dot matters.
    const qsizetype dot = pattern.trimmed().lastIndexOf(u'.');
    // Patterns without a dot, such as "readme", add nothing; "*.tar.gz" is indexed as "gz".
    if (dot < 0) continue;
    const QString extension = pattern.trimmed().sliced(dot + 1).toString().toLower();
    if (extension.isEmpty()) continue;
    // Bits are or-ed in, so one extension may carry several categories and list flags.
    mIndex[std::u16string(viewOf(extension))] |= flag;
  }
}

void TFormatRegistry::rebuildIndex() {
  mIndex.clear();
  // Category c gets bit 1 << c; Other is never indexed and is decided only by mContainsAll, set
  // whenever its list is not empty.
  for (int c = 0; c <= static_cast<int>(VKLType::Custom); ++c) {
    const QString& list = mRecords[static_cast<std::size_t>(c)].extensions;
    mContainsAll[static_cast<std::size_t>(c)] = isAllFiles(list);
    addToIndex(list, static_cast<std::uint16_t>(1u << c));
  }
  mContainsAll[static_cast<std::size_t>(VKLType::Other)] =
      !mRecords[static_cast<std::size_t>(VKLType::Other)].extensions.isEmpty();
  addToIndex(mFalseExtensionFormats, kInFalseList);
  addToIndex(mNativeImageFormats, kInNativeList);
  addToIndex(kDisplayOnlyImageList, kInDisplayOnlyList);
}

VKLType TFormatRegistry::getvkltype(QStringView fileName) const {
  // Names in the form of Windows shortcuts are classified by their own
  // extension: the file system resolves links here.
  const std::uint16_t flags = flagsOf(fileName);
  // Membership in the false-extension list wins over every category list.
  if (flags & kInFalseList) return VKLType::Image;
  // The first category in enum order that lists the extension or takes all files wins, so an
  // extension in two lists goes to the earlier category.
  for (int c = 0; c <= static_cast<int>(VKLType::Custom); ++c)
    if ((flags & (1u << c)) || mContainsAll[static_cast<std::size_t>(c)]) return static_cast<VKLType>(c);
  return mContainsAll[static_cast<std::size_t>(VKLType::Other)] ? VKLType::Other : VKLType::Unsupported;
}

bool TFormatRegistry::checkformatsupported(QStringView fileName, bool falseExtensionAllowed,
                                           SupportKind kind) const {
  const std::uint16_t flags = flagsOf(fileName);
  const VKLType type = getvkltype(fileName);
  bool result = true;
  // For a false-extension name the display and false-extension answers are just
  // falseExtensionAllowed; for kCanCatalog that value is dropped and the storage of Image, the
  // category such a name gets, decides.
  if (flags & kInFalseList) {
    result = falseExtensionAllowed;
    if (kind != kCanCatalog) return result;
  }
  if (type == VKLType::Unsupported) return false;
  // Only pictures take a false extension: any other file given one would be
  // taken for a picture from then on.
  if (kind == kCanFalseExtension) return type == VKLType::Image && !(flags & kInDisplayOnlyList);
  // Reached only by names outside the false list, so this is true.
  if (kind == kCanDisplay) return result;
  // Storage -1 means the category's files are not added.
  return GetDefaultStorageMethod(type) >= 0;
}

bool TFormatRegistry::CheckImageFormatSupported(QStringView fileName, bool editable) const {
  const std::uint16_t flags = flagsOf(fileName);
  // An image must be native or carry a false extension; editable further excludes display-only
  // formats.
  if (!(flags & (kInNativeList | kInFalseList))) return false;
  return !editable || !(flags & kInDisplayOnlyList);
}

bool TFormatRegistry::IsFileFalseExt(bool skip, QStringView fileName) const {
  // skip gives false without a lookup.
  return !skip && (flagsOf(fileName) & kInFalseList);
}

bool TFormatRegistry::IgnoreFileType(QStringView fileName, bool keepTildeFiles) const {
  const QStringView extension = extensionOf(fileName);
  // Extensions starting with "~", as in "report.~doc", are hidden unless keepTildeFiles.
  if (!keepTildeFiles && !extension.isEmpty() && extension.front() == u'~') return true;
  if (!mShowShortcuts && extension.compare(QLatin1String("lnk"), Qt::CaseInsensitive) == 0) return true;
  const QStringView name = baseNameOf(fileName);
  // The thumbnail check looks only at the base name, so a folder named "x_thb_y" does not hide its
  // files.
  if (mShowThumbnailFiles) return false;
  // "_THB." or "_THB_" in any case; asked for every file of a walk, so each
  // "_" is looked at by hand instead of two case-insensitive searches.
  for (qsizetype at = name.indexOf(u'_'); at >= 0 && at + 5 <= name.size(); at = name.indexOf(u'_', at + 1)) {
    const auto upper = [&](qsizetype i) {
      const char16_t c = name[i].unicode();
      return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
    };
    // Example: "Pic_thb.jpg" is hidden; at + 5 <= size keeps name[at + 4] inside the name, so
    // "pic_thb" with nothing after it is kept.
    if (upper(at + 1) == u'T' && upper(at + 2) == u'H' && upper(at + 3) == u'B' &&
        (name[at + 4] == u'.' || name[at + 4] == u'_'))
      return true;
  }
  return false;
}

TFormatRecord TFormatRegistry::GetFormatRecordbyVKLType(VKLType type) const {
  if (type >= VKLType::Unsupported) {
    TFormatRecord none;
    none.defaultStorage = TFormatRecord::kStorageNone;
    return none;
  }
  return mRecords[static_cast<std::size_t>(type)];
}

void TFormatRegistry::setFormatRecord(VKLType type, const TFormatRecord& record) {
  if (type >= VKLType::Unsupported) return;
  TFormatRecord& stored = mRecords[static_cast<std::size_t>(type)];
  // The record is limited before the index is rebuilt, so an Other list is already "*.*" or empty
  // when mContainsAll is set.
  stored = record;
  stored.limitTo(type);
  rebuildIndex();
}

void TFormatRegistry::SetFormatEditor(VKLType type, const QString& editor) {
  // Editor paths are not indexed, so no rebuild is needed.
  if (type < VKLType::Unsupported) mRecords[static_cast<std::size_t>(type)].editor = editor;
}

int TFormatRegistry::GetDefaultStorageMethod(VKLType type) const {
  if (type >= VKLType::Unsupported) return TFormatRecord::kStorageNone;
  return mRecords[static_cast<std::size_t>(type)].defaultStorage;
}

bool TFormatRegistry::allExtensionListsEmpty() const {
  for (const TFormatRecord& record : mRecords)
    if (!record.extensions.isEmpty()) return false;
  return true;
}

void TFormatRegistry::setFalseExtensionFormats(const QString& list) {
  // Stored upper-cased like the other lists GetImageFormats returns; the index lower-cases it
  // anyway.
  mFalseExtensionFormats = list.isEmpty() ? TKnownFormatList::kDefaultFalseExtensions : list.toUpper();
  rebuildIndex();
}

void TFormatRegistry::setFalseExtension(const QString& extension) {
  mFalseExtension = extension.isEmpty() ? kDefaultFalseExtension : extension;
}

QString TFormatRegistry::getallsupportedformats(bool withFalseExtension) const {
  // With Other on, every file is supported and the category lists are not needed.
  if (mContainsAll[static_cast<std::size_t>(VKLType::Other)]) return kAllFiles;
  QString list;
  for (int c = 0; c <= static_cast<int>(VKLType::Custom); ++c) list += mRecords[static_cast<std::size_t>(c)].extensions;
  // Example: with the false extension ".vkl" this appends "*.vkl".
  if (withFalseExtension && !mFalseExtension.isEmpty()) list += u'*' + mFalseExtension;
  return list;
}

QString TFormatRegistry::GetImageFormats(ImageFormatKind kind) const {
  switch (kind) {
    case kNativeImages: return mNativeImageFormats;
    case kDisplayOnlyImages: return kDisplayOnlyImageList;
    case kFalseExtensions: return mFalseExtensionFormats;
    case kAllImages: break;
  }
  // kAllImages: the native list followed by the false-extension list.
  return mNativeImageFormats + mFalseExtensionFormats;
}

QList<TFormatFilterEntry> TFormatRegistry::CreateFilter() const {
  // The two fixed entries always come first, ahead of any category.
  QList<TFormatFilterEntry> entries{
      {u'0', tr("All Supported Types"), QStringLiteral("VKLFileType <> -1")},
      {u'X', tr("All files"), kAllFiles},
  };
  // Catalog codes, in the order the list shows them.
  for (VKLType type : {VKLType::Image, VKLType::Video, VKLType::Sound, VKLType::Common, VKLType::Text,
                       VKLType::Custom, VKLType::Other}) {
    // Categories with no extensions get no entry.
    if (mRecords[static_cast<std::size_t>(type)].extensions.isEmpty()) continue;
    // The catalog code is both the entry's character and the value in its condition: code 3 gives
    // '3' and "VKLFileType = 3".
    const int code = static_cast<int>(VKLTypeToFileType(type));
    entries.append({QChar(u'0' + code), GetVKLTypeName(type, true),
                    QStringLiteral("VKLFileType = ") + QString::number(code)});
  }
  return entries;
}

QString TFormatRegistry::GetSoundFormatFilter() const {
  const QString& sounds = mRecords[static_cast<std::size_t>(VKLType::Sound)].extensions;
  const QString caption = sounds.isEmpty() ? tr("All Sound Files") : tr("Supported Sound Files");
  // Without Sound extensions a fixed list of common sound types is offered instead.
  const QString list = sounds.isEmpty()
                           ? QStringLiteral("*.aif;*.aifc;*.aiff;*.au;*.midi;*.mid;*.mp2;*.mp3;*.mpa;*.ra;"
                                            "*.rmi;*.snd;*.wav;*.wma;")
                           : sounds;
  const QStringList patterns = list.split(u';', Qt::SkipEmptyParts);
  // Example: "*.mp3;*.wav;" gives "Supported Sound Files (*.mp3 *.wav);;All Files (*)".
  return caption + QStringLiteral(" (") + patterns.join(u' ') + QStringLiteral(");;") + tr("All Files") +
         QStringLiteral(" (*)");
}

void TFormatRegistry::GetDefaultSettings(const TKnownFormatList& known, const TDefaultFormatChoices& choices) {
  // Every record is replaced; categories after Common keep their defaults() record, whose list is
  // empty, and so start switched off.
  for (int c = 0; c < kFormatCategoryCount; ++c) {
    const auto type = static_cast<VKLType>(c);
    TFormatRecord record = TFormatRecord::defaults(type);
    if (type <= VKLType::Common) {
      const auto i = static_cast<std::size_t>(c);
      // i indexes the five-entry choice arrays, one entry per category up to Common.
      record.extensions = choices.viewed[i] ? known.GetAllSupportedFormats(type) : QString();
      record.defaultStorage = choices.added[i] ? TFormatRecord::kStorageLink : TFormatRecord::kStorageNone;
    }
    mRecords[static_cast<std::size_t>(c)] = record;
  }
  rebuildIndex();
}
