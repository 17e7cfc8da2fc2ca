// Autodesk cel and picture files: whatever bytes a listed .cel or .pic holds.
#include "FuzzTarget.h"

#include "imaging/TAutodeskImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QString error;
  (void)TAutodeskImage::read(bytes, &error);
  return 0;
}
