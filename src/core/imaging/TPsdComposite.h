#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Reads the merged picture a layered image file keeps after its layers
// (8 or 16 bits a channel, grey or RGB; an extra alpha channel is dropped).
// Layers themselves are never read. Any thread.
namespace TPsdComposite {

// True when the bytes start like such a file.
bool looksLike(const QByteArray& head);

// A null image when the merged picture cannot be read; error says why.
QImage read(const QByteArray& file, QString* error);

}  // namespace TPsdComposite
