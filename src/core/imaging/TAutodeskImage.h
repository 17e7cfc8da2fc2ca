#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Reads the cel and picture files of the old Autodesk paint and animation
// programs: a 32-byte header, a 256-colour palette and one byte a pixel.
// Any thread.
namespace TAutodeskImage {

// True when the bytes start with such a header (magic, 8 bits a pixel,
// uncompressed).
bool looksLike(const QByteArray& head);

// A null image when the picture cannot be read; error says why.
QImage read(const QByteArray& file, QString* error);

}  // namespace TAutodeskImage
