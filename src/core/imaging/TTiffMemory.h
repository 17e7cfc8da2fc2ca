#pragma once

#include <QByteArray>
#include <QString>

#include <tiffio.h>

#include <memory>

// A TIFF file held in memory, read from its bytes or written into them,
// with the library's messages caught (the first error kept) instead of
// printed. No single allocation of the library may exceed the largest
// picture the program reads.
//
// One TIFF, one thread.
struct TTiffMemory {
  QByteArray* bytes;  // read through constData(): a shared copy stays shared
  qint64 at = 0;
  QString error{};
};

struct TTiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// mode as TIFFOpen takes it ("rm", "w"); null (with memory.error) when the
// header cannot be read.
std::unique_ptr<TIFF, TTiffCloser> openTiff(TTiffMemory& memory, const char* mode);
