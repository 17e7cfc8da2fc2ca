#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

// The category of a file, as the program works with it in memory.
enum class VKLType : std::uint8_t {
  Image = 0,
  Text = 1,
  Sound = 2,
  Video = 3,
  Common = 4,  // office and web documents
  Custom = 5,
  Other = 6,   // any extension no other category claims, when switched on
  Unsupported = 7,
};

// The same category as it is stored in the catalog's VKLFileType field. The
// numbers differ from VKLType and cross for sounds and videos; stored catalogs
// rely on them, so they never change.
enum class VKLFileType : int {
  None = -1,
  Image = 1,
  Text = 2,
  Video = 3,
  Sound = 4,
  Common = 5,
  Custom = 8,
  Other = 9,
};

// The categories that have settings of their own (Image .. Other).
inline constexpr int kFormatCategoryCount = 7;

// Any integer to a category; values outside 0..7 are Unsupported.
VKLType VKLTypeFromInt(int value);

// Unsupported gives None.
VKLFileType VKLTypeToFileType(VKLType type);
// Every stored value that is not a known code (0, 6, 7, -1, ...) gives Unsupported.
VKLType FileTypeToVKLType(int storedCode);

// "Image file", "Text file", ... ; with plural set an "s" is added, but only
// while the texts are untranslated (other languages do not plural that way).
QString GetVKLTypeName(VKLType type, bool plural = false);

// The text of the type column for a stored code given as text; a code that
// cannot be read gives an empty text.
QString GetVKLTypeColumnText(QStringView storedCode);
