// PSP files: block headers, layer and channel lengths and coded channels are
// all outside input.
#include "FuzzTarget.h"

#include "imaging/TPspImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QString error;
  (void)TPspImage::read(bytes, &error);
  return 0;
}
