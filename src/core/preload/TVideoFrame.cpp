#include "TVideoFrame.h"

#include <libffmpegthumbnailer/videothumbnailer.h>

#include <QFile>

#include <exception>
#include <stdexcept>
#include <vector>

namespace {

QImage frameAt(const std::string& fileName, int edge, int percent, bool pickBest) {
  ffmpegthumbnailer::VideoThumbnailer thumbnailer(edge, false, true, 90, pickBest);
  thumbnailer.setSeekPercentage(percent);
  // A damaged film says so through the exception; its decoder chatter is noise.
  thumbnailer.setLogCallback([](ThumbnailerLogLevel, const std::string&) {});
  std::vector<uint8_t> pixels;
  const ffmpegthumbnailer::VideoFrameInfo info = thumbnailer.generateThumbnail(fileName, Rgb, pixels);
  if (info.width <= 0 || info.height <= 0 || pixels.size() != size_t(info.width) * size_t(info.height) * 3)
    throw std::runtime_error("The film gave no frame");
  const QImage frame(pixels.data(), info.width, info.height, info.width * 3, QImage::Format_RGB888);
  return frame.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

QImage TVideoFrame::grab(const QString& fileName, int edge, QString* error) {
  const std::string name = QFile::encodeName(fileName).toStdString();
  try {
    return frameAt(name, edge, 10, true);
  } catch (const std::exception&) {
    // A clip of a few seconds runs out of frames to choose among after the
    // seek: its first frame will do.
  }
  try {
    return frameAt(name, edge, 0, false);
  } catch (const std::exception& e) {
    if (error) *error = QString::fromStdString(e.what());
    return {};
  }
}
