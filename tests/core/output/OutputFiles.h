#pragma once

#include "output/TOutputFiles.h"

#include <QColor>
#include <QImage>
#include <QString>

// Small real pictures for the exports' tests.
namespace OutputFiles {

// Writes a w x h picture of one colour (the format from the name's extension)
// and returns it as an item with that description.
inline TOutputItem picture(const QString& path, const QString& description = {}, int w = 64, int h = 48) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(40, 120, 200));
  image.save(path);
  TOutputItem item;
  item.fullName = item.file = path;
  item.name = path.mid(path.lastIndexOf(u'/') + 1);
  item.description = description;
  item.vklFileType = 1;
  return item;
}

}  // namespace OutputFiles
