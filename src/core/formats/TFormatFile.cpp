/*
 * Writes and reads the records of each format category as one [Formats] section of key=value
 * lines, with one key for each category from keyOf. save builds the whole text before writing it
 * through TSafeFile. load fills a local array and copies it into found only when every value
 * present has parsed.
 */
#include "TFormatFile.h"

#include "TSdlFile.h"

#include "common/TSafeFile.h"

namespace TFormatFile {

QString keyOf(VKLType category) {
  switch (category) {
    case VKLType::Image:
      return QStringLiteral("ImageFormat");
    case VKLType::Video:
      return QStringLiteral("VideoFormat");
    case VKLType::Sound:
      return QStringLiteral("SoundFormat");
    case VKLType::Common:
      return QStringLiteral("OfficeFormat");
    case VKLType::Other:
      return QStringLiteral("OtherFormat");
    case VKLType::Custom:
      return QStringLiteral("CustomFormat");
    case VKLType::Text:
      return QStringLiteral("TextFormat");
    // Unsupported, and any value outside the switch, gets an empty key.
    case VKLType::Unsupported:
      break;
  }
  return {};
}

TStatus save(const QString& path, const TRecords& records) {
  QByteArray out("[Formats]\n");
  // Categories are the numbers 0 up to kFormatCategoryCount cast to VKLType, so their order in the
  // enum is the order of the lines.
  for (int n = 0; n < kFormatCategoryCount; ++n) {
    const auto category = static_cast<VKLType>(n);
    const QString value = records[static_cast<size_t>(n)].toStoredText();
    // One value per line: an editor path with a line break cannot be kept.
    if (value.contains(u'\n') || value.contains(u'\r'))
      return TStatus::invalid(QStringLiteral("The editor of %1 has a line break in its path")
                                  .arg(GetVKLTypeName(category, true)));
    out.append(keyOf(category).toUtf8()).append('=').append(value.toUtf8()).append('\n');
  }
  return TSafeFile::write(path, out);
}

TStatus load(const QString& path, TFoundRecords& found) {
  TSdlFile file;
  if (const TStatus loaded = file.load(path); !loaded) return loaded;
  TFoundRecords read;
  for (int n = 0; n < kFormatCategoryCount; ++n) {
    const auto category = static_cast<VKLType>(n);
    const QString value = file.value(u"Formats", keyOf(category));
    // A missing or empty key leaves that category's record at its default in the result.
    if (value.isEmpty()) continue;
    TFormatRecord record;
    if (const TStatus parsed = TFormatRecord::fromStoredText(value, category, record); !parsed)
      return TStatus::invalid(QStringLiteral("%1: %2").arg(keyOf(category), parsed.message()));
    read[static_cast<size_t>(n)] = record;
  }
  // After a parse failure found is left as it was, because only the complete local copy is
  // assigned to it.
  found = read;
  return TStatus::ok();
}

}  // namespace TFormatFile
