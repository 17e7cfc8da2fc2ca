// A scanner's frame: whatever sizes a device announces and whatever bytes it
// sends, the picture is made or refused without a crash, and a made picture
// has the announced width and no more lines than came.
#include "intake/TSaneScanner.h"

#include "FuzzTarget.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first bytes are the frame's description, the rest its bytes.
  if (size < 8) return 0;
  TSaneScanner::TFrame frame;
  frame.format = data[0] % 4;
  frame.lastFrame = data[1] % 2 == 0;
  const int depths[] = {1, 8, 16, 4};
  frame.depth = depths[data[2] % 4];
  frame.pixelsPerLine = (data[3] | (data[4] << 8)) - 16;
  frame.bytesPerLine = (data[5] | (data[6] << 8)) - 16;
  frame.lines = int(data[7]) - 2;
  const QByteArray bytes(reinterpret_cast<const char*>(data) + 8, static_cast<qsizetype>(size - 8));
  QImage image;
  if (TSaneScanner::frameToImage(frame, bytes, image).isOk()) {
    if (image.width() != frame.pixelsPerLine || image.height() > bytes.size() / frame.bytesPerLine)
      std::abort();
    if (frame.lines > 0 && image.height() > frame.lines) std::abort();
  }
  return 0;
}
