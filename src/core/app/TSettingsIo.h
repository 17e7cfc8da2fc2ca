#pragma once

#include "app/TGridLayout.h"
#include "app/TSettings.h"
#include "app/TSettingsContext.h"
#include "common/TStatus.h"

class TKeyring;
struct TSettingEntry;
class TSettingsStore;

// Reads and writes TSettings through the one table of TSettingsTable, in the
// text forms of the settings file. Every single read is guarded: a missing or
// malformed value takes its default and reading goes on, so reading cannot
// fail. Writing reports a failure of the settings file with the message the
// user sees. Names are matched without regard to case when reading, so a hand-
// edited file still counts. Use from one thread at a time.
class TSettingsIo {
 public:
  // Every value of the main group, the advisory-note flags and the toolbars,
  // with defaults for this context; the window placement is limited to the screen.
  static TSettings read(const TSettingsStore& store, const TSettingsContext& context);

  // Writes every written value, the advisory-note flags and the toolbars,
  // then makes them durable. The ZIP password goes to the keyring when there
  // is one and is never written to the settings file. The media loop value is
  // written only while the secondary display window exists.
  // With asRead (the settings as they were read), only the values that differ
  // from it are written, so a value another part of the program stored in the
  // meantime (a one-time answer, a hint switched off) is not overwritten;
  // with allValues (a first start) every other value is written too. A value
  // worked out from the open catalog ("DBRecordCache") is written only when it
  // differs from asRead: sized for one catalog, it would not fit the next.
  static TStatus write(TSettingsStore& store, const TSettings& settings, TKeyring* keyring,
                       bool secondaryWindowOpen = false, const TSettings* asRead = nullptr,
                       bool allValues = false);

  // One value in its stored text form ("True", "42", "#rrggbb", ...).
  static QString textOf(const TSettingEntry& entry, const TSettings& settings);

  // The detail grid's layout. Reading starts from the given layout (its
  // columns name what to look for) and keeps its values for anything missing.
  static TGridLayout readGrid(const TSettingsStore& store, const TGridLayout& defaults);
  static TStatus writeGrid(TSettingsStore& store, const TGridLayout& layout);

  // Forgets the advisory-note flags and, unless the settings are kept, the
  // catalog list and every other setting, so the next start is a first start.
  static TStatus resetRegistry(TSettingsStore& store, bool keepSettings);
};
