#pragma once

#include "VKLType.h"

#include "common/TStatus.h"

#include <QString>

#include <cstdint>

// The user's settings for one file category: which extensions belong to it,
// what a single and a double click on such a file do, which program edits it
// and how its files are added to the catalog.
//
// Stored as one text value: the extension list ("-" when empty), the two
// actions, the storage and the editor path, joined by "#". The editor path is
// the last field and may itself contain "#".
//
// A plain value; any thread.
struct TFormatRecord {
  // Display actions, in the order of the dialog's action lists.
  static constexpr std::uint8_t kActionIgnore = 0;
  static constexpr std::uint8_t kActionDefaultProgram = 1;
  static constexpr std::uint8_t kActionEditor = 2;
  static constexpr std::uint8_t kActionView = 3;
  static constexpr std::uint8_t kActionFullScreen = 4;

  // Default storage: not added, or the storage method used when added.
  static constexpr std::int8_t kStorageNone = -1;
  static constexpr std::int8_t kStorageLink = 0;
  static constexpr std::int8_t kStorageInside = 1;
  static constexpr std::int8_t kStorageFalseExtension = 2;

  // "*.jpg;*.gif;" ; empty switches the category off. Other holds "*.*" or nothing.
  QString extensions;
  std::uint8_t singleClickAction = kActionIgnore;
  std::uint8_t doubleClickAction = kActionIgnore;
  QString editor;
  std::int8_t defaultStorage = kStorageLink;

  bool operator==(const TFormatRecord&) const = default;

  QString toStoredText() const;

  // Reads the stored text of the given category. An empty text gives an empty
  // record. Fewer than four fields or a number that is not decimal is Invalid
  // and leaves the record as it was. Values the category does not offer are
  // replaced by its defaults (see limitTo).
  static TStatus fromStoredText(const QString& text, VKLType category, TFormatRecord& record);

  // Keeps the actions and the storage to the values the category offers; any
  // other value becomes the category's default. Other's list becomes "*.*" or empty.
  void limitTo(VKLType category);

  // The highest single-click, double-click and storage value a category offers.
  static std::uint8_t maxSingleClickAction(VKLType category);
  static std::uint8_t maxDoubleClickAction(VKLType category);
  static std::int8_t maxDefaultStorage(VKLType category);

  // The record a category gets when the defaults are built with its formats
  // viewed and added; Custom and Other start switched off and not added.
  static TFormatRecord defaults(VKLType category);

  // Checks one extension pattern that a user adds to a list ("*.abc"): "#" and
  // ";" would break the stored form, so they are refused.
  static TStatus checkUserExtension(const QString& pattern);
};
