#include "TPictureDecoder.h"

#include "TExtraFormatReader.h"
#include "TJpegEighth.h"
#include "TPsdComposite.h"
#include "TTiffMemory.h"

#include "common/TImageOrientation.h"
#include "formats/TFormatSupport.h"
#include "thumbs/TThumbnailMaker.h"
#include "thumbs/TWebpReader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <libheif/heif.h>
#include <libraw/libraw.h>
#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

TDecodedPicture TDecodedPicture::failed(const QString& why) {
  TDecodedPicture picture;
  picture.error = why;
  return picture;
}

TDecodedPicture TDecodedPicture::stopped() {
  TDecodedPicture picture = failed(QCoreApplication::translate("TPictureDecoder", "loading was cancelled"));
  picture.cancelled = true;
  return picture;
}

namespace TPictureDecoder {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("TPictureDecoder", text); }

constexpr qint64 kMaxDecodedPixels = TFormatSupport::kMaxPicturePixels;
// Above this many pixels a quick look at a PNG, TIFF or WebP is reduced as it
// is read (256 MB at four bytes a pixel); the full size only on request.
constexpr qint64 kFastBudgetPixels = kFastDecodeBudgetPixels;

bool cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

bool isJpeg(const QByteArray& bytes) { return bytes.startsWith("\xFF\xD8\xFF"); }

struct TJpegDeleter {
  void operator()(void* handle) const { tjDestroy(handle); }
};

// A picture decoded at 1/scale of its stored size, turned upright.
TDecodedPicture scaledDecode(const QImage& decoded, QImageIOHandler::Transformations transformation,
                             const QSize& upright, int scale) {
  TDecodedPicture picture;
  picture.image = TImageOrientation::apply(decoded, transformation);
  picture.fullSize = upright;
  picture.scale = scale;
  picture.reduced = scale > 1;
  return picture;
}

// JPEG bytes through TurboJPEG. Any warning (a file cut short, damaged data)
// counts as a failure. A JPEG TurboJPEG cannot convert (CMYK) goes to the
// image reader at full size.
TDecodedPicture decodeJpeg(const QByteArray& bytes, QImageIOHandler::Transformations transformation,
                           const QSize& target, TSize size, bool* unsupported) {
  std::unique_ptr<void, TJpegDeleter> decoder(tjInitDecompress());
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
  const auto length = static_cast<unsigned long>(bytes.size());
  int width = 0, height = 0, subsampling = 0, colourspace = 0;
  if (!decoder || tjDecompressHeader3(decoder.get(), data, length, &width, &height, &subsampling, &colourspace) != 0)
    return TDecodedPicture::failed(
        tr("the JPEG header cannot be read (%1)").arg(QString::fromLocal8Bit(tjGetErrorStr2(decoder.get()))));
  if (colourspace == TJCS_CMYK || colourspace == TJCS_YCCK) {
    *unsupported = true;
    return {};
  }
  const bool turned = transformation & QImageIOHandler::TransformationRotate90;
  const QSize upright = turned ? QSize(height, width) : QSize(width, height);
  const bool whole = size == TSize::Full ||
                     (size == TSize::Budget && static_cast<qint64>(width) * height <= kFastBudgetPixels);
  const int scale = whole ? 1 : jpegScaleFor(upright, target);
  const tjscalingfactor factor{1, scale};
  const int scaledWidth = TJSCALED(width, factor);
  const int scaledHeight = TJSCALED(height, factor);
  if (static_cast<qint64>(scaledWidth) * scaledHeight > kMaxDecodedPixels)
    return TDecodedPicture::failed(tr("the picture is too large (%1 x %2)").arg(width).arg(height));
  // At an eighth the blocks' averages are the whole picture: the quick path
  // takes the common kind of file and leaves the rest (and anything damaged)
  // to the general decoder.
  QImage decoded;
  if (scale == 8) decoded = TJpegEighth::decode(data, length);
  if (decoded.isNull() || decoded.width() != scaledWidth || decoded.height() != scaledHeight) {
    // Decoded straight into the form the screen draws, so showing it needs no conversion.
    decoded = QImage(scaledWidth, scaledHeight, QImage::Format_RGB32);
    constexpr int kPixelFormat = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TJPF_BGRX : TJPF_XRGB;
    if (decoded.isNull()) return TDecodedPicture::failed(tr("there is not enough memory for the picture"));
    if (tjDecompress2(decoder.get(), data, length, decoded.bits(), scaledWidth,
                      static_cast<int>(decoded.bytesPerLine()), scaledHeight, kPixelFormat, TJFLAG_STOPONWARNING) != 0)
      return TDecodedPicture::failed(tr("the JPEG data is damaged or cut short (%1)")
                         .arg(QString::fromLocal8Bit(tjGetErrorStr2(decoder.get()))));
  }
  return scaledDecode(decoded, transformation, upright, scale);
}

QImageIOHandler::Transformations jpegOrientation(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "jpeg");
  return reader.transformation();
}

// A picture given a row of RGBA bytes at a time, each scale x scale block
// averaged into one pixel of the reduced picture: only one row (or one band
// of rows) of the picture is ever held at its own size.
class TBlockAverage {
 public:
  // False when there is no memory for the reduced picture.
  bool make(const QSize& stored, int scale) {
    mWidth = stored.width();
    mHeight = stored.height();
    mScale = scale;
    mReduced = QImage((mWidth + scale - 1) / scale, (mHeight + scale - 1) / scale, QImage::Format_RGBA8888);
    if (mReduced.isNull()) return false;
    try {
      mSums.assign(static_cast<size_t>(mReduced.width()) * 4, 0u);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
  void addRow(const unsigned char* pixel) {
    for (int x = 0, column = 0; x < mWidth; x += mScale, ++column) {
      quint32* sum = mSums.data() + column * 4;
      for (const unsigned char* end = pixel + std::min(mScale, mWidth - x) * 4; pixel < end; pixel += 4)
        for (int c = 0; c < 4; ++c) sum[c] += pixel[c];
    }
    if (++mSummed == mScale || mY == mHeight - 1) emitRow();
    ++mY;
  }
  const QImage& reduced() const { return mReduced; }
  int scale() const { return mScale; }

 private:
  // Writes the averages of the rows summed so far as one reduced row.
  void emitRow() {
    auto* out = mReduced.scanLine(mY / mScale);
    for (int x = 0; x < mReduced.width(); ++x) {
      const int columns = std::min(mScale, mWidth - x * mScale);
      const auto count = static_cast<quint32>(columns * mSummed);
      for (int c = 0; c < 4; ++c) out[x * 4 + c] = static_cast<unsigned char>(mSums[static_cast<size_t>(x * 4 + c)] / count);
    }
    std::fill(mSums.begin(), mSums.end(), 0u);
    mSummed = 0;
  }

  int mWidth = 0, mHeight = 0, mScale = 1;
  int mY = 0, mSummed = 0;
  QImage mReduced;
  std::vector<quint32> mSums;  // one RGBA sum for each reduced column
};

// A PNG read a row at a time into a TBlockAverage.
struct TPngReduction {
  const QByteArray* bytes = nullptr;
  qsizetype offset = 0;
  int width = 0, height = 0;
  unsigned char* row = nullptr;  // width * 4 bytes, RGBA
  TBlockAverage* average = nullptr;
  // An interlaced PNG is kept as every grid-th pixel of every grid-th row
  // (grid 2, 4 or 8), the pixels its first passes hold; 1 when not interlaced.
  int grid = 1;
  QImage* samples = nullptr;
  const std::atomic<bool>* cancel = nullptr;
  bool readWhole = false;  // the header said otherwise than the first look: read it whole
  bool stopped = false;
  char error[200] = {};
};

void pngRead(png_structp png, png_bytep out, size_t length) {
  auto* state = static_cast<TPngReduction*>(png_get_io_ptr(png));
  if (length > static_cast<size_t>(state->bytes->size() - state->offset)) png_error(png, "the file is cut short");
  std::memcpy(out, state->bytes->constData() + state->offset, length);
  state->offset += static_cast<qsizetype>(length);
}

[[noreturn]] void pngFailed(png_structp png, png_const_charp message) {
  auto* state = static_cast<TPngReduction*>(png_get_error_ptr(png));
  std::snprintf(state->error, sizeof state->error, "%s", message);
  png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// An interlaced PNG pass by pass: the pixels of the first passes, which
// together cover the grid, go to the samples; the later passes are read (so
// damage anywhere is found) into the one row and dropped.
void pngReadPasses(png_structp png, TPngReduction& state) {
  const int kept = state.grid == 8 ? 1 : state.grid == 4 ? 3 : 5;
  const auto width = static_cast<png_uint_32>(state.width);
  const auto height = static_cast<png_uint_32>(state.height);
  for (int pass = 0; pass < PNG_INTERLACE_ADAM7_PASSES; ++pass) {
    const png_uint_32 columns = PNG_PASS_COLS(width, pass);
    const png_uint_32 rows = PNG_PASS_ROWS(height, pass);
    if (columns == 0 || rows == 0) continue;  // libpng skips an empty pass
    for (png_uint_32 y = 0; y < rows; ++y) {
      if (cancelled(state.cancel)) {
        state.stopped = true;
        return;
      }
      png_read_row(png, state.row, nullptr);
      if (pass >= kept) continue;
      uchar* line = state.samples->scanLine(static_cast<int>(PNG_ROW_FROM_PASS_ROW(y, pass)) / state.grid);
      for (png_uint_32 x = 0; x < columns; ++x)
        std::memcpy(line + PNG_COL_FROM_PASS_COL(x, pass) / static_cast<png_uint_32>(state.grid) * 4,
                    state.row + static_cast<size_t>(x) * 4, 4);
    }
  }
}

void pngReadRows(png_structp png, png_infop info, TPngReduction& state) {
  png_read_info(png, info);
  if ((png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) != (state.grid > 1) ||
      static_cast<int>(png_get_image_width(png, info)) != state.width ||
      static_cast<int>(png_get_image_height(png, info)) != state.height) {
    state.readWhole = true;
    return;
  }
  // Every kind of PNG as 8-bit RGBA.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(state.width) * 4) png_error(png, "unexpected row layout");
  if (state.grid > 1) {
    pngReadPasses(png, state);
    return;
  }
  for (int y = 0; y < state.height; ++y) {
    if (cancelled(state.cancel)) {
      state.stopped = true;
      return;
    }
    png_read_row(png, state.row, nullptr);
    state.average->addRow(state.row);
  }
}

// libpng leaves by longjmp on an error: nothing here has a destructor.
bool pngReadGuarded(png_structp png, png_infop info, TPngReduction& state) {
  if (setjmp(png_jmpbuf(png))) return false;
  pngReadRows(png, info, state);
  return true;
}

// The stored size as shown, after the orientation tag's turn.
QSize uprightSize(const QSize& stored, QImageIOHandler::Transformations transformation) {
  return transformation & QImageIOHandler::TransformationRotate90 ? stored.transposed() : stored;
}

// The smallest divisor whose reduced picture keeps within the quick-look
// budget; larger while the reduced picture still covers the target.
int budgetScaleFor(const QSize& picture, const QSize& target) {
  int scale = 1;
  while (static_cast<qint64>((picture.width() + scale - 1) / scale) * ((picture.height() + scale - 1) / scale) >
         kFastBudgetPixels)
    ++scale;
  if (target.width() > 0 && target.height() > 0)
    scale = std::max(scale, std::min(picture.width() / target.width(), picture.height() / target.height()));
  return scale;
}

// Whether a PNG's header marks it interlaced (the header is always the
// first chunk: 8 bytes of signature, the chunk's length and type, then width,
// height, depth, colour type, compression, filter and interlace).
bool pngInterlaced(const QByteArray& bytes) { return bytes.size() > 28 && bytes.at(28) != 0; }

// A quick look at a PNG too large for the budget, or a null picture (no error)
// when its header turns out otherwise than first read and it must be read
// whole. An interlaced one is reduced from the pixels of its first passes.
TDecodedPicture decodePngReduced(const QByteArray& bytes, const QSize& stored,
                                 QImageIOHandler::Transformations transformation, const QSize& target,
                                 const std::atomic<bool>* cancel) {
  const QSize upright = uprightSize(stored, transformation);
  const int scale = budgetScaleFor(upright, target);
  const int grid = !pngInterlaced(bytes) ? 1 : scale >= 8 ? 8 : scale >= 4 ? 4 : 2;
  const QSize sampled((stored.width() + grid - 1) / grid, (stored.height() + grid - 1) / grid);
  QImage samples;
  if (grid > 1) samples = QImage(sampled, QImage::Format_RGBA8888);
  TBlockAverage average;
  std::vector<unsigned char> row;
  bool made = (grid == 1 || !samples.isNull()) && average.make(sampled, std::max(1, scale / grid));
  try {
    row.resize(static_cast<size_t>(stored.width()) * 4);
  } catch (const std::bad_alloc&) {
    made = false;
  }
  if (!made) return TDecodedPicture::failed(tr("there is not enough memory for the picture"));
  TPngReduction state;
  state.bytes = &bytes;
  state.width = stored.width();
  state.height = stored.height();
  state.row = row.data();
  state.average = &average;
  state.grid = grid;
  state.samples = &samples;
  state.cancel = cancel;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, &pngFailed, &pngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return TDecodedPicture::failed(tr("there is not enough memory for the picture"));
  }
  png_set_read_fn(png, &state, &pngRead);
  const bool read = pngReadGuarded(png, info, state);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!read)
    return TDecodedPicture::failed(tr("the picture is damaged or cut short (%1)").arg(QString::fromUtf8(state.error)));
  if (state.stopped) return TDecodedPicture::stopped();
  if (state.readWhole) return {};
  if (grid > 1)
    for (int y = 0; y < samples.height(); ++y) average.addRow(samples.constScanLine(y));
  return scaledDecode(average.reduced(), transformation, upright, grid * average.scale());
}

// A quick look at a TIFF too large for the budget, read a band of rows at a
// time whatever its layout (strips or tiles); a null picture (no error) when
// its orientation tag turns it, which the image reader handles.
TDecodedPicture decodeTiffReduced(const QByteArray& bytes, const QSize& stored,
                                  QImageIOHandler::Transformations transformation, const QSize& target,
                                  const std::atomic<bool>* cancel) {
  const QSize upright = uprightSize(stored, transformation);
  TBlockAverage average;
  if (!average.make(stored, budgetScaleFor(upright, target)))
    return TDecodedPicture::failed(tr("there is not enough memory for the picture"));
  QByteArray shared = bytes;
  TTiffMemory memory{&shared};
  const auto tiff = openTiff(memory, "rm");
  const auto damaged = [&memory](const char* detail) {
    return TDecodedPicture::failed(tr("the picture is damaged or cut short (%1)")
                                       .arg(memory.error.isEmpty() ? QString::fromUtf8(detail) : memory.error));
  };
  if (!tiff) return damaged("the TIFF header cannot be read");
  uint16_t orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ORIENTATION, &orientation);
  if (orientation != ORIENTATION_TOPLEFT) return {};
  char message[1024] = {};
  TIFFRGBAImage image{};
  if (!TIFFRGBAImageOK(tiff.get(), message) || !TIFFRGBAImageBegin(&image, tiff.get(), 1, message))
    return damaged(message);
  const int width = stored.width();
  const int height = stored.height();
  if (static_cast<int>(image.width) != width || static_cast<int>(image.height) != height) {
    TIFFRGBAImageEnd(&image);
    return {};
  }
  image.req_orientation = ORIENTATION_TOPLEFT;
  // Bands of whole blocks, about 16 MB each.
  const int scale = average.scale();
  const int band = std::max(scale, (4 << 20) / width / scale * scale);
  std::vector<uint32_t> raster;
  try {
    raster.resize(static_cast<size_t>(width) * static_cast<size_t>(band));
  } catch (const std::bad_alloc&) {
    TIFFRGBAImageEnd(&image);
    return TDecodedPicture::failed(tr("there is not enough memory for the picture"));
  }
  bool stopped = false;
  bool read = true;
  for (int y = 0; y < height && read; y += band) {
    if (cancelled(cancel)) {
      stopped = true;
      break;
    }
    const int rows = std::min(band, height - y);
    image.row_offset = y;
    image.col_offset = 0;
    read = TIFFRGBAImageGet(&image, raster.data(), static_cast<uint32_t>(width), static_cast<uint32_t>(rows)) != 0;
    for (int r = 0; r < rows && read; ++r) {
      uint32_t* row = raster.data() + static_cast<size_t>(r) * static_cast<size_t>(width);
      // The library packs R, G, B, A from the low byte up: in memory RGBA on this byte order only.
      if constexpr (std::endian::native == std::endian::big)
        for (int x = 0; x < width; ++x) row[x] = __builtin_bswap32(row[x]);
      average.addRow(reinterpret_cast<const unsigned char*>(row));
    }
  }
  TIFFRGBAImageEnd(&image);
  if (stopped) return TDecodedPicture::stopped();
  if (!read || !memory.error.isEmpty()) return damaged("a strip or tile cannot be read");
  return scaledDecode(average.reduced(), transformation, upright, scale);
}

// A quick look at a still WebP too large for the budget, decoded straight to
// the reduced size; a null picture (no error) for an animation.
TDecodedPicture decodeWebpReduced(const QByteArray& bytes, const QSize& stored,
                                  QImageIOHandler::Transformations transformation, const QSize& target) {
  const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
  TWebpReader::TFeatures features;
  if (!TWebpReader::features(data, bytes.size(), features) || features.animated || features.size != stored) return {};
  const QSize upright = uprightSize(stored, transformation);
  const int scale = budgetScaleFor(upright, target);
  QString error;
  const QImage reduced = TWebpReader::decode(
      data, bytes.size(), features,
      QSize((stored.width() + scale - 1) / scale, (stored.height() + scale - 1) / scale), &error);
  if (reduced.isNull()) return TDecodedPicture::failed(tr("the picture is damaged or cut short (%1)").arg(error));
  return scaledDecode(reduced, transformation, upright, scale);
}

// Whatever the image readers know, at full size; a quick look at a PNG,
// TIFF or still WebP larger than the budget reduced, as it is read.
TDecodedPicture decodeWithReader(const QByteArray& bytes, const QByteArray& format, const QSize& target, TSize want,
                                 const std::atomic<bool>* cancel) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  if (size.isValid() && static_cast<qint64>(size.width()) * size.height() > kMaxDecodedPixels)
    return TDecodedPicture::failed(tr("the picture is too large (%1 x %2)").arg(size.width()).arg(size.height()));
  if (want != TSize::Full && size.isValid() && static_cast<qint64>(size.width()) * size.height() > kFastBudgetPixels) {
    const QByteArray kind = reader.format();
    TDecodedPicture picture;
    if (kind == "png")
      picture = decodePngReduced(bytes, size, reader.transformation(), target, cancel);
    else if (kind == "tiff")
      picture = decodeTiffReduced(bytes, size, reader.transformation(), target, cancel);
    else if (kind == "webp")
      picture = decodeWebpReduced(bytes, size, reader.transformation(), target);
    if (picture.ok() || !picture.error.isEmpty()) return picture;
  }
  QImage image;
  if (!reader.read(&image)) {
    if (reader.error() == QImageReader::UnsupportedFormatError)
      return TDecodedPicture::failed(tr("this kind of picture cannot be shown"));
    return TDecodedPicture::failed(tr("the picture is damaged or cut short (%1)").arg(reader.errorString()));
  }
  TDecodedPicture picture;
  picture.image = image;
  picture.fullSize = image.size();
  return picture;
}

struct THeifContextDeleter {
  void operator()(heif_context* context) const { heif_context_free(context); }
};
struct THeifHandleDeleter {
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct THeifImageDeleter {
  void operator()(heif_image* image) const { heif_image_release(image); }
};
struct THeifOptionsDeleter {
  void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

QString heifReason(const heif_error& error) {
  return tr("the HEIF picture is damaged or cannot be decoded (%1)").arg(QString::fromUtf8(error.message));
}

// HEIF, HEIC and AVIF: the primary picture, turned as the file says.
TDecodedPicture decodeHeif(const QByteArray& bytes, const std::atomic<bool>* cancel) {
  std::unique_ptr<heif_context, THeifContextDeleter> context(heif_context_alloc());
  heif_error error = heif_context_read_from_memory_without_copy(context.get(), bytes.constData(),
                                                                static_cast<size_t>(bytes.size()), nullptr);
  if (error.code != heif_error_Ok) return TDecodedPicture::failed(heifReason(error));
  heif_image_handle* rawHandle = nullptr;
  error = heif_context_get_primary_image_handle(context.get(), &rawHandle);
  std::unique_ptr<heif_image_handle, THeifHandleDeleter> handle(rawHandle);
  if (error.code != heif_error_Ok) return TDecodedPicture::failed(heifReason(error));
  const int width = heif_image_handle_get_width(handle.get());
  const int height = heif_image_handle_get_height(handle.get());
  if (width <= 0 || height <= 0 || static_cast<qint64>(width) * height > kMaxDecodedPixels)
    return TDecodedPicture::failed(tr("the picture is too large (%1 x %2)").arg(width).arg(height));
  if (cancelled(cancel)) return TDecodedPicture::stopped();
  const bool alpha = heif_image_handle_has_alpha_channel(handle.get());
  std::unique_ptr<heif_decoding_options, THeifOptionsDeleter> options(heif_decoding_options_alloc());
  options->strict_decoding = 1;
  heif_image* rawImage = nullptr;
  error = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get());
  std::unique_ptr<heif_image, THeifImageDeleter> image(rawImage);
  if (error.code != heif_error_Ok) return TDecodedPicture::failed(heifReason(error));
  int stride = 0;
  const uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  const int planeWidth = heif_image_get_width(image.get(), heif_channel_interleaved);
  const int planeHeight = heif_image_get_height(image.get(), heif_channel_interleaved);
  if (!plane || planeWidth <= 0 || planeHeight <= 0)
    return TDecodedPicture::failed(tr("the HEIF picture has no colour data"));
  // The decoder owns the plane; the picture gets its own copy.
  const QImage view(plane, planeWidth, planeHeight, stride,
                    alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
  TDecodedPicture picture;
  picture.image = view.copy();
  picture.fullSize = picture.image.size();
  return picture;
}

struct TRawImageDeleter {
  void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};

QString rawReason(int code) {
  return tr("the camera raw file cannot be read (%1)").arg(QString::fromUtf8(libraw_strerror(code)));
}

QImage fromProcessed(const libraw_processed_image_t& processed) {
  if (processed.type != LIBRAW_IMAGE_BITMAP || processed.bits != 8 || (processed.colors != 3 && processed.colors != 1))
    return {};
  const QImage view(processed.data, processed.width, processed.height, processed.width * processed.colors,
                    processed.colors == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
  return view.copy();
}

int stopWhenCancelled(void* cancel, LibRaw_progress, int, int) {
  return cancelled(static_cast<const std::atomic<bool>*>(cancel)) ? 1 : 0;
}

// Camera raw: the camera's own preview unless the full size is asked for or
// there is none; then the sensor data, developed with the camera's white balance.
TDecodedPicture decodeRaw(const QString& fileName, const QSize& target, TSize size, const std::atomic<bool>* cancel) {
  auto raw = std::make_unique<LibRaw>(0);
  raw->set_progress_handler(&stopWhenCancelled, const_cast<std::atomic<bool>*>(cancel));
  const QByteArray path = QFile::encodeName(fileName);
  if (const int code = raw->open_file(path.constData()); code != LIBRAW_SUCCESS)
    return TDecodedPicture::failed(rawReason(code));
  const int flip = raw->imgdata.sizes.flip;
  const auto transformation = TImageOrientation::fromFlip(flip);
  QSize full(raw->imgdata.sizes.width, raw->imgdata.sizes.height);
  if (transformation & QImageIOHandler::TransformationRotate90) full.transpose();
  if (static_cast<qint64>(full.width()) * full.height() > kMaxDecodedPixels)
    return TDecodedPicture::failed(tr("the picture is too large (%1 x %2)").arg(full.width()).arg(full.height()));

  if (size == TSize::Fast && raw->unpack_thumb() == LIBRAW_SUCCESS) {
    int code = 0;
    std::unique_ptr<libraw_processed_image_t, TRawImageDeleter> thumb(raw->dcraw_make_mem_thumb(&code));
    TDecodedPicture preview;
    if (thumb && thumb->type == LIBRAW_IMAGE_JPEG) {
      bool unsupported = false;
      const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(thumb->data),
                                                       static_cast<qsizetype>(thumb->data_size));
      preview = decodeJpeg(bytes, transformation, target, TSize::Full, &unsupported);
    } else if (thumb) {
      preview.image = TImageOrientation::apply(fromProcessed(*thumb), transformation);
    }
    if (preview.ok()) {
      preview.fullSize = full;
      preview.reduced = preview.image.size() != full;
      preview.scale = std::max(1, qRound(static_cast<double>(full.width()) / preview.image.width()));
      return preview;
    }
  }
  if (cancelled(cancel)) return TDecodedPicture::stopped();
  raw->imgdata.params.use_camera_wb = 1;
  raw->imgdata.params.output_bps = 8;
  if (const int code = raw->unpack(); code != LIBRAW_SUCCESS)
    return code == LIBRAW_CANCELLED_BY_CALLBACK ? TDecodedPicture::stopped() : TDecodedPicture::failed(rawReason(code));
  if (const int code = raw->dcraw_process(); code != LIBRAW_SUCCESS)
    return code == LIBRAW_CANCELLED_BY_CALLBACK ? TDecodedPicture::stopped() : TDecodedPicture::failed(rawReason(code));
  int code = 0;
  std::unique_ptr<libraw_processed_image_t, TRawImageDeleter> developed(raw->dcraw_make_mem_image(&code));
  TDecodedPicture picture;
  if (developed) picture.image = fromProcessed(*developed);
  if (!picture.ok()) return TDecodedPicture::failed(rawReason(code));
  // The developed picture is already turned upright.
  picture.fullSize = picture.image.size();
  return picture;
}

}  // namespace

int jpegScaleFor(const QSize& picture, const QSize& target) {
  for (int scale : {8, 4, 2}) {
    const int width = (picture.width() + scale - 1) / scale;
    const int height = (picture.height() + scale - 1) / scale;
    if (width >= target.width() && height >= target.height()) return scale;
  }
  return 1;
}

TDecodedPicture decode(const QString& fileName, const QSize& target, TSize size, const std::atomic<bool>* cancel) {
  const QFileInfo info(fileName);
  // Only a regular file is read: a FIFO under the name would never end.
  if (!info.isFile()) return TDecodedPicture::failed(info.exists() ? tr("this is not a regular file") : tr("the file does not exist"));
  if (cancelled(cancel)) return TDecodedPicture::stopped();
  if (TFormatSupport::isCameraRaw(info.suffix())) return decodeRaw(fileName, target, size, cancel);

  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return TDecodedPicture::failed(file.errorString());
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return TDecodedPicture::failed(file.errorString());
  if (bytes.isEmpty()) return TDecodedPicture::failed(tr("the file is empty"));
  if (cancelled(cancel)) return TDecodedPicture::stopped();

  TDecodedPicture picture;
  // The further formats go by their extension and their own content test;
  // content that fails it is read as whatever it is.
  if (TExtraFormatReader::TResult extra = TExtraFormatReader::read(bytes, info.suffix());
      extra.outcome != TExtraFormatReader::TOutcome::NotThisFormat) {
    picture.image = extra.image;
    picture.fullSize = extra.image.size();
    picture.error = extra.error;
  } else if (isJpeg(bytes)) {
    bool unsupported = false;
    picture = decodeJpeg(bytes, jpegOrientation(bytes), target, size, &unsupported);
    if (unsupported) picture = decodeWithReader(bytes, "jpeg", target, size, cancel);
  } else if (const heif_filetype_result heif = heif_check_filetype(
                 reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<int>(std::min<qsizetype>(bytes.size(), 64)));
             heif == heif_filetype_yes_supported) {
    picture = decodeHeif(bytes, cancel);
  } else if (heif == heif_filetype_yes_unsupported) {
    picture = TDecodedPicture::failed(tr("this kind of HEIF picture has no decoder here"));
  } else if (TPsdComposite::looksLike(bytes)) {
    QString error;
    picture.image = TPsdComposite::read(bytes, &error);
    picture.fullSize = picture.image.size();
    if (!picture.ok()) picture.error = tr("the layered picture cannot be shown: %1").arg(error);
  } else {
    picture = decodeWithReader(bytes, QByteArray(), target, size, cancel);
  }
  // A result that arrives after a cancel is stale all the same.
  if (cancelled(cancel)) return TDecodedPicture::stopped();
  if (picture.ok() && (picture.image.width() < 1 || picture.image.height() < 1))
    return TDecodedPicture::failed(tr("the picture is empty"));
  return picture;
}

void serveThumbnails() {
  TThumbnailMaker::setEighthDecoder(TJpegEighth::decode);
  TThumbnailMaker::setDecoder([](const QString& fileName, const QSize& box, QString* error) {
    TDecodedPicture picture = decode(fileName, box, TSize::Fast);
    if (!picture.ok() && error) *error = picture.error;
    return picture.image;
  });
}

}  // namespace TPictureDecoder
