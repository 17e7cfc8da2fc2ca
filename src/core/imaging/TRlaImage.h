#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Reads the run-length coded pictures of the old 3-D rendering workstations
// (.rla, .rpf): a 740-byte big-endian header, a table with the offset of
// each scanline (bottom row first), then per scanline each channel's coded
// length and its runs. Integer colour channels of 1 to 32 bits are read
// (one channel is grey); mattes and auxiliary channels are left aside.
// Any thread.
namespace TRlaImage {

// True when the header is one of these pictures: an active window with a
// size, one to four colour channels and at most four mattes.
bool looksLike(const QByteArray& head);

// A null image when the picture cannot be read; error says why.
QImage read(const QByteArray& file, QString* error);

}  // namespace TRlaImage
