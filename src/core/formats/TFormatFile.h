#pragma once

#include "TFormatRecord.h"
#include "VKLType.h"

#include "common/TStatus.h"

#include <QString>

#include <array>
#include <optional>

// Format files (".fmt"): the seven category records in their stored form, in
// the INI section "Formats" (keys ImageFormat, VideoFormat, SoundFormat,
// OfficeFormat, OtherFormat, CustomFormat, TextFormat), so that a set of
// format settings can be kept and taken to another computer. Any thread.
namespace TFormatFile {

using TRecords = std::array<TFormatRecord, kFormatCategoryCount>;
using TFoundRecords = std::array<std::optional<TFormatRecord>, kFormatCategoryCount>;

// The key of a category in the file.
QString keyOf(VKLType category);

// Writes all seven records, replacing the file only once all is written.
TStatus save(const QString& path, const TRecords& records);

// Reads the records the file holds: a category whose key is missing or
// empty stays unset. A value that cannot be read makes the whole file
// Invalid (nothing is taken from it).
TStatus load(const QString& path, TFoundRecords& found);

}  // namespace TFormatFile
