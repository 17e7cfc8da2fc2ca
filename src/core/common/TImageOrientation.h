#pragma once

#include <QImage>
#include <QImageIOHandler>

// Turns a decoded picture upright by the transformation its orientation tag
// asks for (as QImageReader::transformation() reports it). Any thread.
namespace TImageOrientation {

QImage apply(const QImage& image, QImageIOHandler::Transformations transformation);

// The transformation of a camera's orientation code (0 none, 3 upside down,
// 5 turned left, 6 turned right), as raw decoders report it.
QImageIOHandler::Transformations fromFlip(int flip);

}  // namespace TImageOrientation
