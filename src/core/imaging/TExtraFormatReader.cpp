/*
 * Reads the rarer picture formats: the extension picks the format, a cheap check of the content
 * rejects files that are not that format, and the bytes then go either to an ImageMagick coder
 * named explicitly or to one of the own readers. The ImageMagick route sets its resource limits
 * once, on the first call from any thread, then copies the decoded pixels into a 32-bit QImage.
 * Errors come back as a Failed result with a translated reason rather than as exceptions.
 */
#include "TExtraFormatReader.h"

#include "TAutodeskImage.h"
#include "TPspImage.h"
#include "TRlaImage.h"

#include "formats/TExtraFormats.h"
#include "formats/TFormatSupport.h"

#include <QCoreApplication>

#include <Magick++.h>

#include <mutex>

namespace TExtraFormatReader {
namespace {

// Translation under this namespace's context, so the messages share one context in the translation
// files.
QString tr(const char* text) { return QCoreApplication::translate("TExtraFormatReader", text); }

// Big-endian 16-bit word at at; the caller must make sure at + 1 is inside bytes.
quint16 be16(const QByteArray& bytes, qsizetype at) {
  return static_cast<quint16>(static_cast<unsigned char>(bytes[at]) << 8 | static_cast<unsigned char>(bytes[at + 1]));
}
// Little-endian counterpart of be16, with the same bounds rule.
quint16 le16(const QByteArray& bytes, qsizetype at) {
  return static_cast<quint16>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// SGI: the magic number 474 and a storage byte of 0 or 1.
bool looksLikeSgi(const QByteArray& bytes) {
  // At least 512 bytes, the 16-bit big-endian word 474 at the start, and a third byte of 0 or 1.
  return bytes.size() >= 512 && be16(bytes, 0) == 474 && static_cast<unsigned char>(bytes[2]) <= 1;
}

// Photo-CD: the overview pack's "PCD_" at 2048.
bool looksLikePhotoCd(const QByteArray& bytes) { return bytes.size() > 2052 && bytes.mid(2048, 4) == "PCD_"; }

// Dr. Halo CUT: a width, a height and a zero word, then run-coded lines.
bool looksLikeCut(const QByteArray& bytes) {
  // For example, the bytes 10 00 08 00 00 00 give a width of 16, a height of 8 and the zero word,
  // so they pass; a zero width or height fails.
  return bytes.size() > 8 && le16(bytes, 0) > 0 && le16(bytes, 2) > 0 && le16(bytes, 4) == 0;
}

// The library is initialised before any limit is set. Width and height are capped at 65535 each,
// the area at the program's pixel maximum, and heap and memory-mapped use at 1 GiB each.
void setLimits() {
  Magick::InitializeMagick(nullptr);
  const auto pixels = static_cast<MagickCore::MagickSizeType>(TFormatSupport::kMaxPicturePixels);
  Magick::ResourceLimits::width(65535);
  Magick::ResourceLimits::height(65535);
  Magick::ResourceLimits::area(pixels);
  Magick::ResourceLimits::memory(1024ULL * 1024 * 1024);
  Magick::ResourceLimits::map(1024ULL * 1024 * 1024);
  // Never a pixel cache on disk: a picture beyond memory is refused.
  Magick::ResourceLimits::disk(0);
  // The callers already decode one picture a core.
  Magick::ResourceLimits::thread(1);
}

// A failure has a null image, so callers can also test the image.
TResult failed(const QString& why) { return {TOutcome::Failed, {}, why}; }

// prepare() runs first, so the limits are in force before the first decode on any thread.
TResult readWithCoder(const QByteArray& bytes, const char* coder) {
  prepare();
  try {
    Magick::Image image;
    // With quiet off, library warnings are raised as exceptions too, and they end up as failures
    // in the catch below.
    image.quiet(false);
    const Magick::Blob blob(bytes.constData(), static_cast<size_t>(bytes.size()));
    // The coder named with the blob: the library reads it as that format only.
    image.read(blob, Magick::Geometry(), std::string(coder));
    // An empty picture and an oversized one are both refused after the decode, even when the
    // library's own limits let them through.
    const size_t width = image.columns(), height = image.rows();
    if (width == 0 || height == 0) return failed(tr("the picture is empty"));
    if (static_cast<qint64>(width) * static_cast<qint64>(height) > TFormatSupport::kMaxPicturePixels)
      return failed(tr("the picture is too large (%1 x %2)").arg(width).arg(height));
    // Each row is exported as packed 8-bit R, G, B, which is exactly the layout of an RGB888
    // scanline, and then converted to RGB32 like the other readers' results.
    QImage picture(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB888);
    if (picture.isNull()) return failed(tr("there is not enough memory for the picture"));
    for (int y = 0; y < picture.height(); ++y)
      image.write(0, y, width, 1, "RGB", Magick::CharPixel, picture.scanLine(y));
    return {TOutcome::Read, picture.convertToFormat(QImage::Format_RGB32), {}};
  } catch (const Magick::Exception& error) {
    // The library's message is added to the reason, decoded from the local 8-bit encoding.
    return failed(tr("the picture is damaged or cannot be read (%1)").arg(QString::fromLocal8Bit(error.what())));
  } catch (const std::bad_alloc&) {
    return failed(tr("there is not enough memory for the picture"));
  }
}

// The own readers report failure by a null image, with their reason in error.
TResult fromOwnReader(const QImage& image, const QString& error) {
  if (image.isNull()) return failed(error);
  return {TOutcome::Read, image, {}};
}

}  // namespace

// std::call_once makes concurrent first calls from several threads run setLimits exactly once, and
// the others wait until it has finished.
void prepare() {
  static std::once_flag once;
  std::call_once(once, setLimits);
}

// An extension that names none of these formats gives the default result, NotThisFormat, without
// looking at the bytes.
TResult read(const QByteArray& bytes, QStringView extension) {
  const TExtraFormats::TFormat* format = TExtraFormats::forExtension(extension);
  if (!format) return {};
  QString error;
  switch (format->kind) {
    case TExtraFormats::TKind::Fax:
      // Fax has no content test, so any bytes under a fax extension reach the coder and either
      // read or fail.
      return readWithCoder(bytes, "FAX");
    case TExtraFormats::TKind::Sgi:
      return looksLikeSgi(bytes) ? readWithCoder(bytes, "SGI") : TResult{};
    case TExtraFormats::TKind::PhotoCd:
      return looksLikePhotoCd(bytes) ? readWithCoder(bytes, "PCD") : TResult{};
    case TExtraFormats::TKind::Rla:
      // The library's own RLA coder refuses any picture of more than one
      // scanline: ours reads them.
      if (!TRlaImage::looksLike(bytes)) return {};
      return fromOwnReader(TRlaImage::read(bytes, &error), error);
    case TExtraFormats::TKind::DrHalo:
      return looksLikeCut(bytes) ? readWithCoder(bytes, "CUT") : TResult{};
    case TExtraFormats::TKind::Autodesk:
      if (!TAutodeskImage::looksLike(bytes)) return {};
      return fromOwnReader(TAutodeskImage::read(bytes, &error), error);
    case TExtraFormats::TKind::PaintShopPro:
      if (!TPspImage::looksLike(bytes)) return {};
      return fromOwnReader(TPspImage::read(bytes, &error), error);
    case TExtraFormats::TKind::Photoshop:
      // Photoshop is reported as not this format, so the caller's own Photoshop path handles it.
      return {};
  }
  // Reached only by a kind value outside the enumerators listed above.
  return {};
}

}  // namespace TExtraFormatReader
