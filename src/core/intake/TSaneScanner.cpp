// One picture from a SANE scanner.
#include "TSaneScanner.h"

#include <QCoreApplication>

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <cstring>

namespace {

// No scanner picture is larger than this (a 600 dpi A3 colour scan is ~250 MB).
constexpr qint64 kMaxBytes = qint64(1) << 30;
// No feeder holds more pages than this.
constexpr int kMaxPages = 1000;

QString tr(const char* text) {
  return QCoreApplication::translate("TSaneScanner", text);
}

QString saneText(SANE_Status status) {
  return QString::fromLocal8Bit(sane_strstatus(status));
}

// Closes a device on every way out.
struct TDevice {
  // Stays null unless sane_open succeeded, so the destructor cancels and closes only a device that
  // was really opened.
  SANE_Handle handle = nullptr;
  ~TDevice() {
    if (!handle) return;
    sane_cancel(handle);
    sane_close(handle);
  }
};

}  // namespace

// sane_init is called once per object and its result is kept. scan returns the kept failure
// status, while devices and sources return empty lists.
TSaneScanner::TSaneScanner() {
  SANE_Int version = 0;
  const SANE_Status started = sane_init(&version, nullptr);
  mStarted = started == SANE_STATUS_GOOD;
  if (!mStarted) mStatus = TStatus::failed(tr("Scanners cannot be reached: %1").arg(saneText(started)));
}

TSaneScanner::~TSaneScanner() {
  if (mStarted) sane_exit();
}

// Each name is the device string that sane_open takes. The list is empty when SANE did not start
// or listing failed.
QStringList TSaneScanner::devices() {
  QStringList names;
  const SANE_Device** list = nullptr;
  if (!mStarted || sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list) return names;
  for (int i = 0; list[i]; ++i) names.append(QString::fromLocal8Bit(list[i]->name));
  return names;
}

namespace {

// The device's "source" option: its index and the values it allows (-1: none).
int sourceOption(SANE_Handle handle, QStringList& values) {
  values.clear();
  // The search starts at 1 because SANE's option 0 holds the number of options. The first null
  // descriptor ends the search.
  for (SANE_Int i = 1;; ++i) {
    const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, i);
    if (!option) return -1;
    // Only an active, settable string option named "source" with a fixed list of choices is used.
    // Any other option with that name is skipped.
    if (!option->name || std::strcmp(option->name, SANE_NAME_SCAN_SOURCE) != 0 ||
        option->type != SANE_TYPE_STRING || option->constraint_type != SANE_CONSTRAINT_STRING_LIST ||
        !SANE_OPTION_IS_ACTIVE(option->cap) || !SANE_OPTION_IS_SETTABLE(option->cap))
      continue;
    for (int v = 0; option->constraint.string_list[v]; ++v)
      values.append(QString::fromUtf8(option->constraint.string_list[v]));
    return i;
  }
}

// One page, from a started device.
TStatus readPage(SANE_Handle handle, const QString& device, QImage& image) {
  SANE_Parameters p{};
  if (const SANE_Status got = sane_get_parameters(handle, &p); got != SANE_STATUS_GOOD)
    return TStatus::failed(tr("The scanner %1 gave no picture size: %2").arg(device, saneText(got)));
  // SANE's frame formats become TFrame's codes: grey 0, RGB 1, and anything else 2, which
  // checkFrame then refuses.
  const TSaneScanner::TFrame frame{p.format == SANE_FRAME_GRAY  ? 0
                                   : p.format == SANE_FRAME_RGB ? 1
                                                                : 2,
                                   p.last_frame == SANE_TRUE,
                                   p.bytes_per_line,
                                   p.pixels_per_line,
                                   p.lines,
                                   p.depth};
  // The announced sizes are checked before any bytes are read, so a bad description stops the scan
  // early.
  if (const TStatus readable = TSaneScanner::checkFrame(frame); !readable)
    return readable.withContext(tr("The scanner %1").arg(device));
  QByteArray data;
  SANE_Byte buffer[64 * 1024];
  for (;;) {
    SANE_Int length = 0;
    const SANE_Status read = sane_read(handle, buffer, sizeof buffer, &length);
    // EOF ends the page. Reading stops on any other non-GOOD status, and the bytes gathered so far
    // are dropped.
    if (read == SANE_STATUS_EOF) break;
    if (read != SANE_STATUS_GOOD)
      return TStatus::failed(
          tr("An error was encountered while retrieving the image from %1: %2").arg(device, saneText(read)));
    // The running total is checked before each append, so the buffer never grows past kMaxBytes,
    // even from a device that announced no line count.
    if (data.size() + length > kMaxBytes)
      return TStatus::corrupt(tr("The scanner %1 sent more than a picture's worth of data.").arg(device));
    data.append(reinterpret_cast<const char*>(buffer), length);
  }
  // Whole lines only become the picture; a trailing partial line is ignored.
  return TSaneScanner::frameToImage(frame, data, image);
}

}  // namespace

// The device is opened only to read its source choices, and TDevice closes it again on return.
QStringList TSaneScanner::sources(const QString& name) {
  QStringList values;
  TDevice open;
  // On a failed open the handle is reset to null, so the destructor leaves it alone.
  if (mStarted && sane_open(name.toLocal8Bit().constData(), &open.handle) == SANE_STATUS_GOOD)
    sourceOption(open.handle, values);
  else
    open.handle = nullptr;
  return values;
}

// Matching ignores case and looks for either word anywhere in the name.
bool TSaneScanner::isFeeder(const QString& source) {
  // Backends name their feeders in a few ways: "ADF", "ADF Duplex", "Automatic Document Feeder".
  return source.contains(QLatin1String("ADF"), Qt::CaseInsensitive) ||
         source.contains(QLatin1String("Feeder"), Qt::CaseInsensitive);
}

// The pages scanned so far stay in images when a later page fails, because images is cleared only
// on entry.
TStatus TSaneScanner::scan(const QString& name, const QString& source, QList<QImage>& images) {
  images.clear();
  if (!mStarted) return mStatus;
  QString device = name;
  // With no name given, the first device SANE lists is used.
  if (device.isEmpty()) {
    const QStringList found = devices();
    if (found.isEmpty()) return TStatus::notFound(tr("No scanner was found."));
    device = found.first();
  }
  TDevice open;
  if (const SANE_Status opened = sane_open(device.toLocal8Bit().constData(), &open.handle);
      opened != SANE_STATUS_GOOD) {
    // Reset so TDevice does not cancel or close a handle that was never opened.
    open.handle = nullptr;
    return TStatus::notFound(tr("The scanner %1 cannot be opened: %2").arg(device, saneText(opened)));
  }
  // An empty source keeps whatever source the device has selected now.
  if (!source.isEmpty()) {
    QStringList offered;
    const int option = sourceOption(open.handle, offered);
    // When the device has no usable source option, offered is empty, so any named source is
    // refused here before option -1 could be used.
    if (!offered.contains(source))
      return TStatus::invalid(tr("The scanner %1 has no paper source \"%2\"; it offers: %3")
                                  .arg(device, source, offered.join(QStringLiteral(", "))));
    QByteArray value = source.toUtf8();
    const SANE_Option_Descriptor* descriptor = sane_get_option_descriptor(open.handle, option);
    // The value buffer is made at least as large as the option's declared size and stays
    // zero-terminated, because the backend reads that many bytes. Example: "ADF" with size 32
    // gives 32 bytes.
    value.resize(std::max<qsizetype>(descriptor->size, value.size() + 1), '\0');
    if (const SANE_Status set =
            sane_control_option(open.handle, option, SANE_ACTION_SET_VALUE, value.data(), nullptr);
        set != SANE_STATUS_GOOD)
      return TStatus::failed(
          tr("The scanner %1 did not take the paper source: %2").arg(device, saneText(set)));
  }
  // A feeder gives pages until it is empty (capped, so a feeder that never says so ends).
  const int pages = isFeeder(source) ? kMaxPages : 1;
  // A flatbed or an empty source scans one page. A feeder source keeps scanning until NO_DOCS or
  // kMaxPages.
  for (int page = 0; page < pages; ++page) {
    const SANE_Status started = sane_start(open.handle);
    // An empty feeder after at least one page is the normal end. On the first page, it means
    // nothing was loaded.
    if (started == SANE_STATUS_NO_DOCS && page > 0) break;
    if (started == SANE_STATUS_NO_DOCS)
      return TStatus::notFound(tr("The document feeder of %1 is empty.").arg(device));
    if (started != SANE_STATUS_GOOD)
      return TStatus::failed(tr("The scanner %1 did not start: %2").arg(device, saneText(started)));
    QImage image;
    if (const TStatus read = readPage(open.handle, device, image); !read) return read;
    images.append(std::move(image));
  }
  return TStatus::ok();
}

// Only single-pass grey or RGB at 1, 8 or 16 bits is accepted. A line must hold every sample, and
// the announced total must fit the cap.
TStatus TSaneScanner::checkFrame(const TFrame& frame) {
  if ((frame.format != 0 && frame.format != 1) || !frame.lastFrame)
    return TStatus::failed(tr("it sends its colours one at a time, which is not supported."));
  const qint64 channels = frame.format == 1 ? 3 : 1;
  // Bytes a line needs, rounded up. Example: RGB, 8 bits, 100 pixels gives (100*3*8+7)/8 = 300.
  // Grey, 1 bit, 10 pixels gives (10+7)/8 = 2.
  const qint64 needed = (qint64(frame.pixelsPerLine) * channels * frame.depth + 7) / 8;
  if ((frame.depth != 1 && frame.depth != 8 && frame.depth != 16) || frame.pixelsPerLine <= 0 ||
      frame.bytesPerLine < needed ||
      (frame.lines > 0 && qint64(frame.lines) * frame.bytesPerLine > kMaxBytes))
    return TStatus::corrupt(tr("it described a picture that cannot be read."));
  return TStatus::ok();
}

// checkFrame runs again here because frameToImage is public and may be given a frame that readPage
// never saw.
TStatus TSaneScanner::frameToImage(const TFrame& frame, const QByteArray& data, QImage& image) {
  image = {};
  if (const TStatus readable = checkFrame(frame); !readable) return readable;
  // A hand scanner does not know its length beforehand: the lines are what came.
  qint64 lines = data.size() / frame.bytesPerLine;
  if (frame.lines > 0) lines = std::min<qint64>(frame.lines, lines);
  if (lines <= 0) return TStatus::failed(tr("the picture is empty."));
  const bool colour = frame.format == 1;
  // Every depth is reduced to 8 bits a sample, in Grayscale8 or RGB888.
  QImage made(frame.pixelsPerLine, static_cast<int>(lines),
              colour ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
  if (made.isNull()) return TStatus::failed(tr("the picture is too large to hold."));
  // Samples per line; each pixel has 3 in colour and 1 in grey. The input offset per sample
  // depends on depth.
  const int samples = frame.pixelsPerLine * (colour ? 3 : 1);
  for (int y = 0; y < made.height(); ++y) {
    const auto* in = reinterpret_cast<const uchar*>(data.constData()) + qint64(y) * frame.bytesPerLine;
    uchar* out = made.scanLine(y);
    for (int s = 0; s < samples; ++s) {
      if (frame.depth == 1) {
        // Eight samples share one byte, with the most significant bit first.
        out[s] = (in[s / 8] & (0x80 >> (s % 8))) ? 0 : 255;  // line art: a set bit is black
      } else if (frame.depth == 8) {
        out[s] = in[s];
      } else {
        quint16 sample = 0;  // in the machine's byte order: the high byte is kept
        std::memcpy(&sample, in + 2 * qint64(s), sizeof sample);
        // The high 8 bits of the 16-bit value become the output sample.
        out[s] = static_cast<uchar>(sample >> 8);
      }
    }
  }
  image = std::move(made);
  return TStatus::ok();
}
