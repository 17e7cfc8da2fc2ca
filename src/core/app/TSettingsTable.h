#pragma once

#include "app/TSettings.h"
#include "app/TSettingsContext.h"

#include <QLatin1StringView>
#include <QString>

#include <array>
#include <optional>
#include <variant>
#include <vector>

// The Options page that edits a value; None for internal state, Main for a
// command of the main window, Catalog for the catalog store's own page.
enum class TOptionsPage {
  None,
  Main,
  FileDisplay,
  FileFunctions,
  Database,
  Database2,
  Security,
  Thumbnails,
  Display,
  Interface,
  Slideshow,
  Save,
  Other,
  Advanced,
  Catalog,
};

// How a value travels: read at start and written back (ReadWrite), only read,
// only written, or kept in the desktop keyring instead of the settings file.
enum class TSettingAccess { ReadWrite, ReadOnly, WriteOnly, Keyring };

// Where a default comes from when it is not simply the entry's own value.
enum class TDefaultRule {
  Fixed,
  Pictures,        // the user's pictures folder
  WideScreen,      // true when the screen is wider than 800 pixels
  ManyKeywords,    // true when the catalog holds more than 200 keywords
  RecordCache,     // 999999 below 5000 catalog files (or when unknown), else 5000
  FirstRunAnswer,  // the answer to the first-start interface question
  ZipLibrary,      // whether this build can browse ZIP archives
  Scaled,          // the entry's value scaled to the screen's pixels per inch
  EmptyToo,        // an empty text also reads as the default
  BelowOneToo,     // a number below 1 also reads as the default
  SlideshowMode,   // "Up", "Random" or "Down" without regard to case; else "Down"
  ProgramVersion,  // read as stored; always written as this program's version
};

// Limits applied after reading: a fixed range (maximum first, then minimum),
// the screen (window placement) or the window's panels (TWindowPlacement).
enum class TClampRule { None, Range, Screen, Panel };

using TSettingField = std::variant<bool TSettings::*, std::optional<bool> TSettings::*, int TSettings::*,
                                   QString TSettings::*, QColor TSettings::*>;
// A colour default is given as "#rrggbb" text.
using TSettingValue = std::variant<bool, int, const char*>;

// One value of the settings file's main group.
struct TSettingEntry {
  const char* name;
  TSettingField field;
  TSettingValue defaultValue;
  TOptionsPage page = TOptionsPage::None;
  TDefaultRule rule = TDefaultRule::Fixed;
  // A strict value that does not parse takes the rule's fallback rather than
  // a plain default (an unset sort direction, the first-start question).
  bool strict = false;
  TSettingAccess access = TSettingAccess::ReadWrite;
  TClampRule clamp = TClampRule::None;
  int minimum = 0;
  int maximum = 0;

  TSettingEntry readOnly() const {
    auto e = *this;
    e.access = TSettingAccess::ReadOnly;
    return e;
  }
  TSettingEntry writeOnly() const {
    auto e = *this;
    e.access = TSettingAccess::WriteOnly;
    return e;
  }
  TSettingEntry inKeyring() const {
    auto e = *this;
    e.access = TSettingAccess::Keyring;
    return e;
  }
  TSettingEntry strictly() const {
    auto e = *this;
    e.strict = true;
    return e;
  }
  TSettingEntry withRule(TDefaultRule r) const {
    auto e = *this;
    e.rule = r;
    return e;
  }
  TSettingEntry clamped(TClampRule c, int lo = 0, int hi = 0) const {
    auto e = *this;
    e.clamp = c;
    e.minimum = lo;
    e.maximum = hi;
    return e;
  }
  QString key() const { return QLatin1StringView(name); }
};

// One toolbar of the main window and its default visibility.
struct TToolbarEntry {
  const char* name;
  bool hidden;            // hidden by default
  bool hiddenWhenSimple;  // hidden by default in the simplified interface
};

// The one list of every setting the program keeps: names spelled exactly as
// the settings file has them, kinds, defaults, limits and editing pages. Every
// reader and writer of the settings file goes through it. Immutable; any thread.
namespace TSettingsTable {

inline constexpr QLatin1StringView kMainGroup{""};
inline constexpr QLatin1StringView kWarningGroup{"Warning"};
inline constexpr QLatin1StringView kToolbarsGroup{"Toolbars"};
inline constexpr QLatin1StringView kGridGroup{"Grid"};
inline constexpr QLatin1StringView kDatabasesGroup{"Databases"};

// Every value of the main group, in the order they are read.
const std::vector<TSettingEntry>& entries();
// The entry of that name, found without regard to case; null when unknown.
const TSettingEntry* find(QStringView name);

// Every setting at its default for this screen and catalog. The first-start
// question is not asked here: the simplified interface is off.
TSettings defaults(const TSettingsContext& context = {});

// "Warning_" + n + "_Visible".
QString noteValueName(int note);

// The toolbars by entry number.
const std::array<TToolbarEntry, TSettings::kToolbarCount>& toolbars();
bool toolbarDefaultVisible(int number, bool simpleInterface);

}  // namespace TSettingsTable
