#pragma once

#include <QImage>
#include <QString>

// A still of a film for its thumbnail: a frame a tenth of the way in (past
// black titles), chosen among its neighbours for the most detail, or the
// first frame of a clip too short for that; scaled to fit a box of edge
// pixels. Safe to call from several threads at once.
class TVideoFrame {
public:
  // A null image with the reason when the file holds no frame that decodes.
  static QImage grab(const QString& fileName, int edge, QString* error = nullptr);
};
