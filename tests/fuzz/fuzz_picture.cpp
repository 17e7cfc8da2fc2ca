// The pictures the viewer shows: whatever bytes a listed file holds. JPEG,
// HEIF and layered files are told apart by their content; the rest goes to
// the image readers.
#include "FuzzTarget.h"

#include "imaging/TPictureDecoder.h"
#include "imaging/TPsdComposite.h"

#include <QTemporaryFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QString error;
  (void)TPsdComposite::read(bytes, &error);
  QTemporaryFile file;
  if (!file.open()) return 0;
  file.write(bytes);
  file.flush();
  for (TPictureDecoder::TSize kind : {TPictureDecoder::TSize::Fast, TPictureDecoder::TSize::Full})
    (void)TPictureDecoder::decode(file.fileName(), QSize(64, 64), kind);
  return 0;
}
