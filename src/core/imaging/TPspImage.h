#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Reads the layered files of the old shareware paint program: its blocks of
// image attributes, palette and raster layers, each layer's channels
// uncompressed, run-length or deflate coded, 8 bits a channel (RGB, grey or
// 256 colours). The visible layers are laid over white by their opacity and
// transparency masks. Any thread.
namespace TPspImage {

// True when the bytes start with the format's signature.
bool looksLike(const QByteArray& head);

// A null image when the picture cannot be read; error says why.
QImage read(const QByteArray& file, QString* error);

}  // namespace TPspImage
