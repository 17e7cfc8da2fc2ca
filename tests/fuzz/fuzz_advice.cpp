// The usage-tips file reader: any bytes must parse without harm, and no text
// keeps a "^" (it always becomes a line break).
#include "app/TAdvisoryNotes.h"
#include "common/TTextFile.h"

#include "FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  TAdvisoryNotes notes;
  notes.parse(TTextFile::decode(bytes));
  for (int n = -1; n <= TSettings::kNoteCount; ++n)
    if (notes.text(n).contains(u'^') || notes.title(n).contains(u'^')) __builtin_trap();
  return 0;
}
