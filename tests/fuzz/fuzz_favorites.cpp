// The favorites file: any bytes give entries with a name, and writing an
// entry and reading it back gives the same entry.
#include "favorites/TFavoritesFile.h"

#include "FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  for (const QString& line : TFavoritesFile::linesOf(bytes)) {
    if (line.isEmpty() || line.contains(u'\n') || line.contains(u'\r')) __builtin_trap();
    const auto entry = TFavoritesFile::entryOf(line, nullptr);
    if (!entry) continue;
    if (entry->Filename.isEmpty()) __builtin_trap();
    const auto again = TFavoritesFile::entryOf(TFavoritesFile::lineOf(*entry), nullptr);
    if (!again || again->Filename != entry->Filename || again->FileID != entry->FileID ||
        again->StorageMethod != entry->StorageMethod)
      __builtin_trap();
  }
  return 0;
}
