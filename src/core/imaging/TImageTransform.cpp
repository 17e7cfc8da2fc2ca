/*
 * Turns, flips and crops JPEG files: losslessly where libjpeg-turbo can move whole blocks, and by
 * decoding and encoding again where it cannot. It also writes pictures of other kinds, and fresh
 * JPEGs that carry the source's metadata over. A TTransform is a mirror followed by a number of
 * clockwise quarter turns; jpeg joins the file's EXIF orientation with the requested transform so
 * the result is stored upright. Metadata is read with exiv2 before any change and written into the
 * new bytes afterwards, with the orientation reset to 1 and the size and resolution updated. Print
 * density also travels in the JFIF header, which is patched in place.
 */
#include "TImageTransform.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTransform>

#include <turbojpeg.h>
#include <exiv2/exiv2.hpp>

#include <memory>

namespace TImageTransform {

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("TImageTransform", text);
}

// Deleter for buffers that libjpeg-turbo allocates, so a std::unique_ptr frees them with tjFree on
// every return path; a null buffer is never passed to it.
struct TTjFree {
  void operator()(unsigned char* buffer) const { tjFree(buffer); }
};
using TTjBuffer = std::unique_ptr<unsigned char, TTjFree>;

// Owns a libjpeg-turbo handle and destroys it once. It cannot be copied, and it converts to
// tjhandle so it can be passed straight to tj calls and tested with !handle.
class TTjHandle {
 public:
  explicit TTjHandle(tjhandle handle) : mHandle(handle) {}
  ~TTjHandle() {
    if (mHandle) tjDestroy(mHandle);
  }
  TTjHandle(const TTjHandle&) = delete;
  TTjHandle& operator=(const TTjHandle&) = delete;
  operator tjhandle() const { return mHandle; }

 private:
  tjhandle mHandle;
};

const unsigned char* data(const QByteArray& bytes) {
  return reinterpret_cast<const unsigned char*>(bytes.constData());
}

int tjOperation(const TTransform& t) {
  // Indexed by quarters, so quarters must be 0..3; in the flipped table, one quarter is transverse
  // and three are transpose, matching fromExifOrientation's cases 7 and 5.
  static const int plain[4] = {TJXOP_NONE, TJXOP_ROT90, TJXOP_ROT180, TJXOP_ROT270};
  static const int flipped[4] = {TJXOP_HFLIP, TJXOP_TRANSVERSE, TJXOP_VFLIP, TJXOP_TRANSPOSE};
  return t.flip ? flipped[t.quarters] : plain[t.quarters];
}

// The picture's metadata as exiv2 reads it; null when it has none worth
// keeping or cannot be read (the picture is then turned without it).
std::unique_ptr<Exiv2::Image> metadataOf(const QByteArray& file) {
  // Logging is muted so unreadable or odd metadata fails quietly instead of printing.
  Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
  try {
    auto image = Exiv2::ImageFactory::open(data(file), static_cast<long>(file.size()));
    if (image.get() == nullptr) return nullptr;
    image->readMetadata();
    // A file whose EXIF, IPTC, XMP, XMP packet, ICC profile and comment are all empty counts as
    // having no metadata, so later steps skip the exiv2 round trip.
    if (image->exifData().empty() && image->iptcData().empty() && image->xmpData().empty() &&
        image->xmpPacket().empty() && !image->iccProfileDefined() && image->comment().empty())
      return nullptr;
    return std::unique_ptr<Exiv2::Image>(image.release());
  } catch (const std::exception&) {
    return nullptr;
  }
}

int exifOrientation(const Exiv2::Image* metadata) {
  if (!metadata) return 1;
  const Exiv2::ExifData& exif = metadata->exifData();
  const auto found = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
  // Orientation 1 (upright) is assumed when there is no metadata, no tag, an empty tag or a value
  // outside 1..8.
  if (found == exif.end() || found->count() == 0) return 1;
  const long value = found->toLong();
  return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
}

// Writes the source's metadata into the new picture (when copy; a lossless
// turn has carried it over already), tagged upright with the new size and
// without the old embedded thumbnail; a resolution given (pixels per inch)
// replaces the EXIF one.
QByteArray withMetadata(const QByteArray& picture, Exiv2::Image& source, bool copy, QSize size,
                        int pixelsPerInch) {
  // The new picture's bytes are opened in memory, and any exiv2 exception reaches carryMetadata,
  // which turns it into a failure.
  auto image = Exiv2::ImageFactory::open(data(picture), static_cast<long>(picture.size()));
  image->readMetadata();
  if (copy) {
    image->setExifData(source.exifData());
    image->setIptcData(source.iptcData());
    image->setXmpData(source.xmpData());
    image->setComment(source.comment());
    if (source.iccProfileDefined()) {
      Exiv2::DataBuf profile(source.iccProfile()->pData_, source.iccProfile()->size_);
      image->setIccProfile(profile, false);
    }
  }
  Exiv2::ExifData& exif = image->exifData();
  // The tag is reset to upright only when present, because the pixels now already carry the turn;
  // a missing tag is not added.
  if (exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation")) != exif.end())
    exif["Exif.Image.Orientation"] = static_cast<uint16_t>(1);
  // Pixel dimensions are updated only where the tags already exist.
  for (const auto& [key, value] : {std::pair{"Exif.Photo.PixelXDimension", size.width()},
                                   std::pair{"Exif.Photo.PixelYDimension", size.height()}}) {
    auto found = exif.findKey(Exiv2::ExifKey(key));
    if (found != exif.end()) found->setValue(std::to_string(value));
  }
  // The resolution is written only into EXIF that already exists, so a picture without EXIF does
  // not gain a block just for it.
  if (pixelsPerInch > 0 && !exif.empty()) {
    const Exiv2::URational resolution(static_cast<uint32_t>(pixelsPerInch), 1);
    exif["Exif.Image.XResolution"] = resolution;
    exif["Exif.Image.YResolution"] = resolution;
    exif["Exif.Image.ResolutionUnit"] = static_cast<uint16_t>(2);  // inches
  }
  // The embedded thumbnail would still show the old turn or area, so it is removed.
  Exiv2::ExifThumb(exif).erase();
  Exiv2::XmpData& xmp = image->xmpData();
  if (xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation")) != xmp.end()) xmp["Xmp.tiff.Orientation"] = "1";
  image->writeMetadata();
  Exiv2::BasicIo& io = image->io();
  io.open();
  io.seek(0, Exiv2::BasicIo::beg);
  // writeMetadata has rewritten the memory buffer; the whole of it is read back as the new file.
  const Exiv2::DataBuf written = io.read(static_cast<long>(io.size()));
  io.close();
  return QByteArray(reinterpret_cast<const char*>(written.pData_), written.size_);
}

// The density fields of a JFIF header straight after the start of the
// file: units (0 none, 1 per inch, 2 per centimetre), then x and y.
constexpr qsizetype kJfifUnits = 13;
constexpr qsizetype kJfifEnd = 18;

// Also checks that the file is long enough to hold the density fields up to kJfifEnd.
bool hasJfifHeader(const QByteArray& file) {
  return file.size() >= kJfifEnd && file.startsWith(QByteArrayLiteral("\xFF\xD8\xFF\xE0")) &&
         file.mid(6, 5) == QByteArrayLiteral("JFIF\0");
}

// Files without the header are left as they are. Densities are stored high byte first: 300 becomes
// 0x01 then 0x2C (300 >> 8 = 1, 300 & 0xFF = 44).
void setJfifDensity(QByteArray& file, char units, quint16 x, quint16 y) {
  if (!hasJfifHeader(file)) return;
  file[kJfifUnits] = units;
  file[kJfifUnits + 1] = static_cast<char>(x >> 8);
  file[kJfifUnits + 2] = static_cast<char>(x & 0xFF);
  file[kJfifUnits + 3] = static_cast<char>(y >> 8);
  file[kJfifUnits + 4] = static_cast<char>(y & 0xFF);
}

// Reads two bytes high byte first; the caller must make sure that at + 1 lies inside the file.
quint16 bigEndian16(const QByteArray& file, qsizetype at) {
  return static_cast<quint16>((static_cast<unsigned char>(file[at]) << 8) | static_cast<unsigned char>(file[at + 1]));
}

// A result holding only an error, with no bytes and no size.
TResult failure(const QString& why) {
  TResult result;
  result.error = why;
  return result;
}

// The result with the source's metadata written in (see withMetadata), or a
// failure saying why they could not be.
TResult carryMetadata(TResult result, Exiv2::Image* source, bool copy, int pixelsPerInch = 0) {
  // Without source metadata the result is returned untouched; a failure while writing it discards
  // the new bytes entirely.
  if (!source) return result;
  try {
    result.bytes = withMetadata(result.bytes, *source, copy, result.size, pixelsPerInch);
  } catch (const std::exception& error) {
    return failure(
        tr("The picture's metadata could not be written: %1").arg(QString::fromLocal8Bit(error.what())));
  }
  return result;
}

// Runs one block-level transform of the whole file: no pixel is decoded.
TResult blockTransform(tjhandle handle, const QByteArray& file, tjtransform& request) {
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  // Transforms the single file into one output buffer; the buffer is owned straight away, so it is
  // freed whether the call succeeded or not.
  const int rc = tjTransform(handle, data(file), static_cast<unsigned long>(file.size()), 1, &out, &outSize,
                             &request, 0);
  TTjBuffer owned(out);
  // An empty output is treated as a failure even when the call reports success; the message comes
  // from the handle.
  if (rc != 0 || outSize == 0) return failure(QString::fromUtf8(tjGetErrorStr2(handle)));
  TResult result;
  result.bytes = QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(outSize));
  result.lossless = true;
  return result;
}

TResult moveBlocks(const QByteArray& file, const TTransform& total) {
  TTjHandle handle(tjInitTransform());
  // A null handle passed to tjGetErrorStr2 gives the error of the failed initialisation.
  if (!handle) return failure(QString::fromUtf8(tjGetErrorStr2(nullptr)));
  tjtransform request{};
  request.op = tjOperation(total);
  // Refuses rather than dropping the partial blocks at the right or bottom edge.
  request.options = TJXOPT_PERFECT;
  return blockTransform(handle, file, request);
}

TResult encodeAgain(const QByteArray& file, const TTransform& total, int quality) {
  TTjHandle handle(tjInitDecompress());
  int width = 0, height = 0, subsampling = 0, colourspace = 0;
  if (!handle || tjDecompressHeader3(handle, data(file), static_cast<unsigned long>(file.size()), &width,
                                     &height, &subsampling, &colourspace) != 0)
    return failure(tr("The picture could not be read: %1").arg(QString::fromUtf8(tjGetErrorStr2(handle))));
  // CMYK and YCCK are refused here because the decoding below only gives grey or RGB.
  if (colourspace == TJCS_CMYK || colourspace == TJCS_YCCK)
    return failure(tr("A CMYK picture cannot be turned unless its size is a multiple of 8 or 16 pixels."));
  const bool grey = colourspace == TJCS_GRAY;
  // A picture too large to allocate gives a null image, which is caught before decoding.
  QImage pixels(width, height, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
  if (pixels.isNull()) return failure(tr("The picture is too large."));
  if (tjDecompress2(handle, data(file), static_cast<unsigned long>(file.size()), pixels.bits(), width,
                    static_cast<int>(pixels.bytesPerLine()), height, grey ? TJPF_GRAY : TJPF_RGB, 0) != 0)
    return failure(tr("The picture could not be read: %1").arg(QString::fromUtf8(tjGetErrorStr2(handle))));
  // The turn may change the pixel format, so it is converted back so the bytes match the format
  // given to the encoder.
  const QImage turned = apply(pixels, total).convertToFormat(pixels.format());
  TTjHandle encoder(tjInitCompress());
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  const int rc = tjCompress2(
      encoder, turned.constBits(), turned.width(), static_cast<int>(turned.bytesPerLine()), turned.height(),
      grey ? TJPF_GRAY : TJPF_RGB, &out, &outSize, grey ? TJSAMP_GRAY : subsampling, quality, 0);
  TTjBuffer owned(out);
  if (rc != 0)
    return failure(
        tr("The picture could not be encoded: %1").arg(QString::fromUtf8(tjGetErrorStr2(encoder))));
  TResult result;
  result.bytes = QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(outSize));
  return result;
}

}  // namespace

TTransform TTransform::rotateClockwise(int degrees) {
  return {false, ((degrees / 90) % 4 + 4) % 4};
}

TTransform TTransform::fromExifOrientation(int orientation) {
  switch (orientation) {
    case 2:
      return horizontalFlip();
    case 3:
      return {false, 2};
    case 4:
      return verticalFlip();
    case 5:
      return {true, 3};  // transpose
    case 6:
      return {false, 1};
    case 7:
      return {true, 1};  // transverse
    case 8:
      return {false, 3};
    default:
      return {};
  }
}

// A flip after a clockwise turn equals the flip before the opposite turn.
TTransform TTransform::then(const TTransform& next) const {
  const int turned = next.flip ? -quarters : quarters;
  return {flip != next.flip, ((turned + next.quarters) % 4 + 4) % 4};
}

TTransform TTransform::inverse() const {
  if (flip) return *this;  // a flip and a turn undo themselves in the same order
  return {false, (4 - quarters) % 4};
}

QImage apply(const QImage& image, const TTransform& transform) {
  QImage result = transform.flip ? image.mirrored(true, false) : image;
  if (transform.quarters != 0) result = result.transformed(QTransform().rotate(90.0 * transform.quarters));
  return result;
}

TResult jpeg(const QByteArray& file, const TTransform& transform, bool allowLossless, int quality) {
  const std::unique_ptr<Exiv2::Image> metadata = metadataOf(file);
  // The stored orientation is applied first, then the request. For example, orientation 6 (one
  // quarter) followed by a 90-degree turn gives two quarters, and the picture comes out upright
  // with the tag reset to 1.
  const TTransform total = TTransform::fromExifOrientation(exifOrientation(metadata.get())).then(transform);
  // With allowLossless false no block move is tried.
  TResult result = allowLossless ? moveBlocks(file, total) : TResult{};
  if (!result.ok()) {
    // A quality of 0 or less forbids encoding again, so the block move's reason is reported
    // instead.
    if (quality <= 0)
      return failure(tr("The picture's size does not allow turning it without loss (%1).").arg(result.error));
    result = encodeAgain(file, total, qBound(1, quality, 100));
    if (!result.ok()) return result;
  }
  // The size is read back from the new bytes, since a quarter turn swaps width and height.
  TTjHandle handle(tjInitDecompress());
  int width = 0, height = 0, subsampling = 0, colourspace = 0;
  if (tjDecompressHeader3(handle, data(result.bytes), static_cast<unsigned long>(result.bytes.size()), &width,
                          &height, &subsampling, &colourspace) != 0)
    return failure(tr("The turned picture could not be read back."));
  result.size = QSize(width, height);
  // A lossless move has carried the metadata over already, so it is copied only after a new
  // encode.
  const bool copy = !result.lossless;
  return carryMetadata(std::move(result), metadata.get(), copy);
}

TResult jpegCrop(const QByteArray& file, const QRect& rect) {
  const std::unique_ptr<Exiv2::Image> metadata = metadataOf(file);
  // Any stored orientation other than upright refuses the cut.
  if (exifOrientation(metadata.get()) != 1)
    return failure(tr("The picture is stored turned; it cannot be cut without loss."));
  TTjHandle handle(tjInitTransform());
  int width = 0, height = 0, subsampling = 0, colourspace = 0;
  if (!handle || tjDecompressHeader3(handle, data(file), static_cast<unsigned long>(file.size()), &width,
                                     &height, &subsampling, &colourspace) != 0)
    return failure(tr("The picture could not be read: %1").arg(QString::fromUtf8(tjGetErrorStr2(handle))));
  const QRect inside = rect.intersected(QRect(0, 0, width, height));
  if (inside.isEmpty()) return failure(tr("The area to keep lies outside the picture."));
  // The left and top edges must fall on the block grid: with 4:2:0 blocks of 16 x 16, x = 32
  // passes and x = 40 fails. The right and bottom edges need no such alignment.
  if (inside.x() % tjMCUWidth[subsampling] != 0 || inside.y() % tjMCUHeight[subsampling] != 0)
    return failure(tr("The area's left and top edges do not lie on the picture's %1 x %2 pixel blocks.")
                       .arg(tjMCUWidth[subsampling])
                       .arg(tjMCUHeight[subsampling]));
  tjtransform request{};
  request.op = TJXOP_NONE;
  request.options = TJXOPT_CROP;
  request.r = {inside.x(), inside.y(), inside.width(), inside.height()};
  TResult result = blockTransform(handle, file, request);
  if (!result.ok()) return result;
  result.size = inside.size();
  // The block crop keeps the source's markers, so metadata is only updated, not copied.
  return carryMetadata(std::move(result), metadata.get(), false);
}

TResult encoded(const QByteArray& file, const QByteArray& format, const TTransform& transform, int quality) {
  // The file is copied so that QBuffer, which needs a modifiable array, can read it.
  QByteArray input = file;
  QBuffer in(&input);
  QImageReader reader(&in, format);
  // The reader applies the stored orientation before the requested transform, so the requested
  // turn starts from the upright picture.
  reader.setAutoTransform(true);
  const QImage image = reader.read();
  if (image.isNull()) return failure(tr("The picture could not be read: %1").arg(reader.errorString()));
  TResult result;
  const QImage turned = apply(image, transform);
  QBuffer out(&result.bytes);
  out.open(QIODevice::WriteOnly);
  QImageWriter writer(&out, format);
  // A quality of 0 or less keeps the writer's default.
  if (quality > 0) writer.setQuality(quality);
  if (!writer.canWrite() || !writer.write(turned)) {
    result.bytes.clear();
    result.error = tr("Pictures of this kind (%1) cannot be written: %2")
                       .arg(QString::fromLatin1(format), writer.errorString());
    return result;
  }
  result.size = turned.size();
  return result;
}

int pixelsPerInch(const QByteArray& file) {
  // The JFIF density is used first: units 1 are pixels per inch, and units 2 are per centimetre,
  // so 118 becomes qRound(299.72) = 300. Units 0 or a zero density fall through to EXIF.
  if (hasJfifHeader(file)) {
    const int x = bigEndian16(file, kJfifUnits + 1);
    if (file[kJfifUnits] == 1 && x > 0) return x;
    if (file[kJfifUnits] == 2 && x > 0) return qRound(x * 2.54);
  }
  const std::unique_ptr<Exiv2::Image> metadata = metadataOf(file);
  if (!metadata) return 0;
  const Exiv2::ExifData& exif = metadata->exifData();
  const auto found = exif.findKey(Exiv2::ExifKey("Exif.Image.XResolution"));
  if (found == exif.end() || found->count() == 0) return 0;
  const Exiv2::Rational value = found->toRational();
  if (value.first <= 0 || value.second <= 0) return 0;
  const auto unit = exif.findKey(Exiv2::ExifKey("Exif.Image.ResolutionUnit"));
  // A ResolutionUnit of 3 means centimetres; any other value, or no unit, is read as inches, so
  // 72/1 gives 72.
  const bool centimetres = unit != exif.end() && unit->count() > 0 && unit->toLong() == 3;
  return qRound(double(value.first) / value.second * (centimetres ? 2.54 : 1.0));
}

TResult encodeJpeg(const QImage& image, int quality, const QByteArray& source, int pixelsPerInch) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  if (rgb.isNull()) return failure(tr("There is no picture to save."));
  TTjHandle encoder(tjInitCompress());
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  const int rc = tjCompress2(encoder, rgb.constBits(), rgb.width(), static_cast<int>(rgb.bytesPerLine()),
                             rgb.height(), TJPF_RGB, &out, &outSize, TJSAMP_420, qBound(1, quality, 100), 0);
  TTjBuffer owned(out);
  if (rc != 0)
    return failure(
        tr("The picture could not be encoded: %1").arg(QString::fromUtf8(tjGetErrorStr2(encoder))));
  TResult result;
  result.bytes = QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(outSize));
  result.size = rgb.size();
  // The print resolution: the one given, else the source's own.
  if (pixelsPerInch > 0) {
    // Clamped to 65535, the largest value the 16-bit field can store.
    const auto density = static_cast<quint16>(qMin(pixelsPerInch, 65535));
    setJfifDensity(result.bytes, 1, density, density);
  } else if (hasJfifHeader(source)) {
    setJfifDensity(result.bytes, source[kJfifUnits], bigEndian16(source, kJfifUnits + 1),
                   bigEndian16(source, kJfifUnits + 3));
  }
  // An empty source means there is no metadata to carry; otherwise it is copied, and a given
  // resolution replaces the EXIF one.
  const std::unique_ptr<Exiv2::Image> metadata = source.isEmpty() ? nullptr : metadataOf(source);
  return carryMetadata(std::move(result), metadata.get(), true, pixelsPerInch);
}

bool isJpegName(const QString& fileName) {
  // Compared without regard to case, so "PHOTO.JPG" counts.
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  return suffix == u"jpg" || suffix == u"jpeg" || suffix == u"jpe";
}

}  // namespace TImageTransform
