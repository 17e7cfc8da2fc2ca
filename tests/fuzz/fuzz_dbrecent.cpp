// The Re-open list file: any bytes give at most ten clean names.
#include "catalog/TRecentCatalogs.h"

#include "FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QStringList names = TRecentCatalogs::parse(bytes);
  if (names.size() > TRecentCatalogs::kMaxEntries) __builtin_trap();
  for (const QString& name : names)
    if (name.trimmed().isEmpty() || name.contains(u'\n') || name.contains(u'\r')) __builtin_trap();
  return 0;
}
