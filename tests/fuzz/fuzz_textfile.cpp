// The reader of the program's small text files: any bytes must decode and split.
#include "common/TTextFile.h"

#include "FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QStringList lines = TTextFile::splitLines(TTextFile::decode(bytes));
  for (const QString& line : lines)
    if (line.contains(u'\n') || line.contains(u'\r')) __builtin_trap();
  return 0;
}
