// RLA pictures: whatever bytes a listed .rla or .rpf holds.
#include "FuzzTarget.h"

#include "imaging/TRlaImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QString error;
  (void)TRlaImage::read(bytes, &error);
  return 0;
}
