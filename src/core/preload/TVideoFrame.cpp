#include "TVideoFrame.h"

#include <libffmpegthumbnailer/videothumbnailer.h>

#include <QFile>

#include <exception>
#include <vector>

QImage TVideoFrame::grab(const QString& fileName, int edge, QString* error) {
  try {
    ffmpegthumbnailer::VideoThumbnailer thumbnailer(edge, false, true, 90, true);
    thumbnailer.setSeekPercentage(10);
    // A damaged film says so through the exception; its decoder chatter is noise.
    thumbnailer.setLogCallback([](ThumbnailerLogLevel, const std::string&) {});
    std::vector<uint8_t> pixels;
    const ffmpegthumbnailer::VideoFrameInfo info =
        thumbnailer.generateThumbnail(QFile::encodeName(fileName).toStdString(), Rgb, pixels);
    if (info.width <= 0 || info.height <= 0 || pixels.size() != size_t(info.width) * size_t(info.height) * 3) {
      if (error) *error = QStringLiteral("The film gave no frame");
      return {};
    }
    const QImage frame(pixels.data(), info.width, info.height, info.width * 3, QImage::Format_RGB888);
    return frame.convertToFormat(QImage::Format_RGB32);
  } catch (const std::exception& e) {
    if (error) *error = QString::fromStdString(e.what());
    return {};
  }
}
