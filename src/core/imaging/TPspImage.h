#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Reads the layered files of the old shareware paint program: its blocks of
// image attributes, palette, raster layers and composite image, each
// channel uncompressed, run-length or deflate coded: true colour and grey
// of 8 or 16 bits a channel, or 2, 16 or 256 colours (1, 4 or 8 bits a
// pixel). The
// composite (as channels or JPEG) is the picture when the file has one;
// otherwise the visible layers are laid over white by their opacity and
// transparency masks. Any thread.
namespace TPspImage {

// True when the bytes start with the format's signature.
bool looksLike(const QByteArray& head);

// A null image when the picture cannot be read; error says why.
QImage read(const QByteArray& file, QString* error);

}  // namespace TPspImage
