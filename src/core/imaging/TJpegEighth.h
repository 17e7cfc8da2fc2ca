#pragma once

#include <QImage>

#include <cstddef>

// A JPEG at one eighth of its size, made from each 8 x 8 block's average
// (its DC coefficient) alone: the rest of every block is skipped without
// being worked out, which takes about a third less time than a general
// decoder asked for the same scale. It is the thumbnail path of the common
// kind of photo: one baseline, Huffman-coded, 8-bit scan of grey or YCbCr
// samples (4:4:4, 4:2:2, 4:4:0 or 4:2:0).
//
// Anything else (progressive or arithmetic coding, 12-bit samples, CMYK or
// RGB data, several scans, a JFIF revision or marker it does not know) gives
// a null image, and so does data that is not clean: a file cut short, a bad
// Huffman code, a missing or misplaced restart marker, stray bytes before
// the end marker. The caller then decodes the file the general way, which
// either manages or tells what is wrong; this path never shows half a picture.
//
// Functions only; any thread. Every length and size is checked against the
// bytes at hand before it is used.
namespace TJpegEighth {

// Each side is the picture's divided by 8, rounded up; the pixels are
// QImage::Format_RGB32, as they are stored (orientation tags are not applied).
QImage decode(const unsigned char* data, size_t size);

}  // namespace TJpegEighth
