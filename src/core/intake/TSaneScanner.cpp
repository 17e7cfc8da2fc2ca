// One picture from a SANE scanner.
#include "TSaneScanner.h"

#include <QCoreApplication>

#include <sane/sane.h>

#include <algorithm>

namespace {

// No scanner picture is larger than this (a 600 dpi A3 colour scan is ~250 MB).
constexpr qint64 kMaxBytes = qint64(1) << 30;

QString tr(const char* text) {
  return QCoreApplication::translate("TSaneScanner", text);
}

QString saneText(SANE_Status status) {
  return QString::fromLocal8Bit(sane_strstatus(status));
}

// Closes a device on every way out.
struct TDevice {
  SANE_Handle handle = nullptr;
  ~TDevice() {
    if (!handle) return;
    sane_cancel(handle);
    sane_close(handle);
  }
};

// The picture of one frame of raw lines, or a null image when the format is not one we read.
QImage toImage(const SANE_Parameters& p, const QByteArray& data, int lines) {
  const int width = p.pixels_per_line;
  const bool colour = p.format == SANE_FRAME_RGB;
  QImage image(width, lines, colour ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
  if (image.isNull()) return {};
  for (int y = 0; y < lines; ++y) {
    const auto* in = reinterpret_cast<const uchar*>(data.constData()) + qint64(y) * p.bytes_per_line;
    uchar* out = image.scanLine(y);
    const int samples = width * (colour ? 3 : 1);
    for (int s = 0; s < samples; ++s) {
      switch (p.depth) {
        case 1:  // line art: a set bit is black
          out[s] = (in[s / 8] & (0x80 >> (s % 8))) ? 0 : 255;
          break;
        case 8:
          out[s] = in[s];
          break;
        default:  // 16 bits, in the machine's byte order: the high byte
          out[s] = static_cast<uchar>(reinterpret_cast<const quint16*>(in)[s] >> 8);
          break;
      }
    }
  }
  return image;
}

}  // namespace

TSaneScanner::TSaneScanner() {
  SANE_Int version = 0;
  const SANE_Status started = sane_init(&version, nullptr);
  mStarted = started == SANE_STATUS_GOOD;
  if (!mStarted) mStatus = TStatus::failed(tr("Scanners cannot be reached: %1").arg(saneText(started)));
}

TSaneScanner::~TSaneScanner() {
  if (mStarted) sane_exit();
}

QStringList TSaneScanner::devices() {
  QStringList names;
  const SANE_Device** list = nullptr;
  if (!mStarted || sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list) return names;
  for (int i = 0; list[i]; ++i) names.append(QString::fromLocal8Bit(list[i]->name));
  return names;
}

TStatus TSaneScanner::scan(const QString& name, QImage& image) {
  image = {};
  if (!mStarted) return mStatus;
  QString device = name;
  if (device.isEmpty()) {
    const QStringList found = devices();
    if (found.isEmpty()) return TStatus::notFound(tr("No scanner was found."));
    device = found.first();
  }
  TDevice open;
  if (const SANE_Status opened = sane_open(device.toLocal8Bit().constData(), &open.handle);
      opened != SANE_STATUS_GOOD) {
    open.handle = nullptr;
    return TStatus::notFound(tr("The scanner %1 cannot be opened: %2").arg(device, saneText(opened)));
  }
  if (const SANE_Status started = sane_start(open.handle); started != SANE_STATUS_GOOD)
    return TStatus::failed(tr("The scanner %1 did not start: %2").arg(device, saneText(started)));
  SANE_Parameters p{};
  if (const SANE_Status got = sane_get_parameters(open.handle, &p); got != SANE_STATUS_GOOD)
    return TStatus::failed(tr("The scanner %1 gave no picture size: %2").arg(device, saneText(got)));
  if ((p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB) || !p.last_frame)
    return TStatus::failed(
        tr("The scanner %1 sends its colours one at a time, which is not supported.").arg(device));
  const int channels = p.format == SANE_FRAME_RGB ? 3 : 1;
  const qint64 needed = (qint64(p.pixels_per_line) * channels * p.depth + 7) / 8;
  if ((p.depth != 1 && p.depth != 8 && p.depth != 16) || p.pixels_per_line <= 0 ||
      p.bytes_per_line < needed || (p.lines > 0 && qint64(p.lines) * p.bytes_per_line > kMaxBytes))
    return TStatus::corrupt(tr("The scanner %1 described a picture that cannot be read.").arg(device));

  QByteArray data;
  SANE_Byte buffer[64 * 1024];
  for (;;) {
    SANE_Int length = 0;
    const SANE_Status read = sane_read(open.handle, buffer, sizeof buffer, &length);
    if (read == SANE_STATUS_EOF) break;
    if (read != SANE_STATUS_GOOD)
      return TStatus::failed(
          tr("An error was encountered while retrieving the image from %1: %2").arg(device, saneText(read)));
    if (data.size() + length > kMaxBytes)
      return TStatus::corrupt(tr("The scanner %1 sent more than a picture's worth of data.").arg(device));
    data.append(reinterpret_cast<const char*>(buffer), length);
  }
  // A hand scanner does not know its length beforehand: the lines are what came.
  const qint64 lines = p.lines > 0 ? std::min<qint64>(p.lines, data.size() / p.bytes_per_line)
                                   : data.size() / p.bytes_per_line;
  if (lines <= 0) return TStatus::failed(tr("The scanner %1 sent an empty picture.").arg(device));
  image = toImage(p, data, static_cast<int>(lines));
  if (image.isNull()) return TStatus::failed(tr("The picture from %1 is too large to hold.").arg(device));
  return TStatus::ok();
}
