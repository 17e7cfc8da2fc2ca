#pragma once

#include "app/TScreenInfo.h"

#include <functional>

class TKeyring;

// What reading the settings needs to know besides the settings file: the
// screen (for screen-relative defaults and limits), a few catalog counts (for
// defaults that depend on the catalog's size), the first-start question and
// the keyring that holds the ZIP password.
struct TSettingsContext {
  TScreenInfo screen;
  // Records in the catalog's file table; -1 when they cannot be counted.
  int catalogFileCount = -1;
  // Entries in the catalog's keyword table; -1 when unknown.
  int catalogKeywordCount = -1;
  // Whether ZIP archives can be browsed in this build.
  bool zipLibraryPresent = true;
  // Asked when the interface choice is missing or unreadable (a first start):
  // true for the simplified interface. Without it the standard interface applies.
  std::function<bool()> askSimpleInterface;
  // The desktop keyring for the ZIP password; null when there is none.
  TKeyring* keyring = nullptr;
};
