// The example-entry list: any bytes give entries whose names stay inside the examples folder.
#include "catalog/TExampleList.h"

#include "FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  for (const TExampleList::Entry& entry : TExampleList::parse(bytes))
    if (entry.fileName.isEmpty() || entry.fileName.contains(u'/') || entry.fileName == u"..") __builtin_trap();
  return 0;
}
