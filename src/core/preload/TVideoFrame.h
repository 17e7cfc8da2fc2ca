#pragma once

#include <QImage>
#include <QString>

#include <atomic>
#include <chrono>

// A still of a film for its thumbnail: a frame a tenth of the way in (past
// black titles), chosen among its neighbours for the most detail, or the
// first frame of a clip too short for that; scaled to fit a box of edge
// pixels. The frame is taken by Debian's ffmpegthumbnailer program in a
// process of its own, so a film that hangs or crashes the decoder costs one
// thumbnail, never a worker thread or the program. Safe to call from several
// threads at once.
class TVideoFrame {
public:
  // How long one film may take before its process is killed and it counts
  // as giving no frame.
  static constexpr std::chrono::milliseconds kTimeLimit{20000};

  // A null image with the reason when the film gives no frame in time, the
  // program is missing, or cancel was set (the process is then killed
  // within a fraction of a second).
  static QImage grab(const QString& fileName, int edge, QString* error = nullptr,
                     const std::atomic<bool>* cancel = nullptr);

  // The frame percent of the way in, as it is (none chosen among its
  // neighbours; the first frame when the seek gives none), fitted to edge:
  // the stills of the film frame viewer.
  static QImage grabAt(const QString& fileName, int edge, int percent, QString* error = nullptr);

  // For tests: runs program (a path) instead of the installed one, with its
  // own time limit; an empty program puts the installed one back.
  static void setProgram(const QString& program, std::chrono::milliseconds limit = kTimeLimit);
};
