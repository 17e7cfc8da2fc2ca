// The pictures a thumbnail is made of: whatever bytes a catalogued file (or a
// stored one, written out) holds, JPEG headers above all.
#include "FuzzTarget.h"

#include "thumbs/TThumbnailMaker.h"

#include <QTemporaryFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QTemporaryFile file;
  if (!file.open()) return 0;
  file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  file.flush();
  QString error;
  const QImage thumbnail = TThumbnailMaker::make(file.fileName(), QSize(160, 160), &error);
  if (!thumbnail.isNull()) (void)TThumbnailMaker::encode(thumbnail, true, 80);
  return 0;
}
