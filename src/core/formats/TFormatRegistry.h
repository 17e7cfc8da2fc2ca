#pragma once

#include "TFormatRecord.h"
#include "VKLType.h"

#include "common/TStatus.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

class TKnownFormatList;
class TPrompter;
class TSettingsStore;

// One entry of the main window's file-type filter list.
struct TFormatFilterEntry {
  QChar code;       // '0'..'9' (the icon number) or 'X'
  QString caption;  // "All Supported Types", "Image files", ...
  QString filter;   // "*.*" for none, else a condition on the VKLFileType field
  // The list item: code + caption + "|" + filter.
  QString text() const { return code + caption + u'|' + filter; }
};

// Which formats the default settings make viewed and added, by category
// (Image .. Common); everything is chosen unless the user unticks it.
struct TDefaultFormatChoices {
  std::array<bool, 5> viewed{true, true, true, true, true};
  std::array<bool, 5> added{true, true, true, true, true};
};

// The format registry: the user's settings for the seven file categories and
// the answer to "what kind of file is this?" for any file name.
//
// Owns the seven TFormatRecords, the false-extension list and the few display
// settings that go with them, plus an index from lower-cased extension to
// everything the registry knows about it, so that classifying a name is one
// hash lookup and allocates nothing for extensions of up to 32 ASCII letters.
//
// Threads: const members may be called from any number of threads at once
// while nobody changes the registry; changes are made from one thread.
// Nothing here fails except reading the settings, which returns a TStatus.
class TFormatRegistry {
public:
  // What checkformatsupported is asked.
  enum SupportKind { kCanDisplay = 0, kCanFalseExtension = 1, kCanCatalog = 2 };
  // The image extension lists of GetImageFormats.
  enum ImageFormatKind { kAllImages = 0, kNativeImages = 1, kDisplayOnlyImages = 2, kFalseExtensions = 3 };

  // The false extension used when none is set.
  static const QString kDefaultFalseExtension;

  // Every category switched off, the default false-extension list.
  TFormatRegistry();

  // Classification.
  VKLType getvkltype(QStringView fileName) const;
  bool checkformatsupported(QStringView fileName, bool falseExtensionAllowed, SupportKind kind) const;
  bool CheckImageFormatSupported(QStringView fileName, bool editable) const;
  bool IsFileFalseExt(bool skip, QStringView fileName) const;
  // Files that never appear in folder lists or scans.
  bool IgnoreFileType(QStringView fileName, bool keepTildeFiles) const;

  // The category settings. Unsupported and any other value give a record with
  // no extensions and storage -1.
  TFormatRecord GetFormatRecordbyVKLType(VKLType type) const;
  // Replaces a category's record (limited to what the category offers).
  void setFormatRecord(VKLType type, const TFormatRecord& record);
  void SetFormatEditor(VKLType type, const QString& editor);
  // The category's default storage, signed: -1 means "do not add".
  int GetDefaultStorageMethod(VKLType type) const;
  bool allExtensionListsEmpty() const;

  // The false extensions ("*.VKL;*.X;"), and the one in use (".vkl").
  void setFalseExtensionFormats(const QString& list);
  QString falseExtension() const { return mFalseExtension; }
  void setFalseExtension(const QString& extension);
  bool showShortcuts() const { return mShowShortcuts; }
  void setShowShortcuts(bool show) { mShowShortcuts = show; }
  bool showThumbnailFiles() const { return mShowThumbnailFiles; }
  void setShowThumbnailFiles(bool show) { mShowThumbnailFiles = show; }

  // Lists built from the settings.
  // "*.*" when Other is on, else every category's extensions; with the flag,
  // "*" + the false extension in use is added.
  QString getallsupportedformats(bool withFalseExtension) const;
  // Upper case, "*.EXT;" each.
  QString GetImageFormats(ImageFormatKind kind) const;
  QList<TFormatFilterEntry> CreateFilter() const;
  // A file-dialog filter for sound files ("Name (*.a *.b);;All Files (*)").
  QString GetSoundFormatFilter() const;

  // Builds the records from the known formats: a category's extensions are
  // its supported formats when viewed, its storage 0 when added, else -1.
  void GetDefaultSettings(const TKnownFormatList& known, const TDefaultFormatChoices& choices = {});

  // Settings: the seven records in their stored form, the false extension and
  // the display switches. A record that cannot be read stays as it was and
  // makes the result Invalid; the others are taken. Missing values give
  // empty records.
  TStatus readSettings(const TSettingsStore& store);
  void writeSettings(TSettingsStore& store) const;

  // Start-up: reads the settings; when a record cannot be read the defaults
  // are built (after asking, unless it is the first run); when every category
  // is then switched off they are built silently. The known formats and the
  // false-extension list come from the formats file at formatsPath.
  // Returns true when the defaults were built.
  bool loadAtStartUp(const TSettingsStore& store, TPrompter& prompter, const QString& formatsPath,
                     bool firstRun);

private:
  // What the index knows about one extension.
  enum Flag : std::uint16_t {
    kInFalseList = 1u << 7,
    kInNativeList = 1u << 8,
    kInDisplayOnlyList = 1u << 9,
  };  // bits 0..5: in the list of that category

  struct ExtensionHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view s) const noexcept { return std::hash<std::u16string_view>{}(s); }
  };
  using Index = std::unordered_map<std::u16string, std::uint16_t, ExtensionHash, std::equal_to<>>;

  std::uint16_t flagsOf(QStringView fileName) const;
  void addToIndex(const QString& list, std::uint16_t flag);
  void rebuildIndex();

  std::array<TFormatRecord, kFormatCategoryCount> mRecords;
  std::array<bool, kFormatCategoryCount> mContainsAll{};  // list is "*.*"
  QString mFalseExtensionFormats;
  QString mNativeImageFormats;
  QString mFalseExtension;
  bool mShowShortcuts = true;
  bool mShowThumbnailFiles = false;
  Index mIndex;
};
