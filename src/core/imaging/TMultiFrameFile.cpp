/*
 * Reads and writes multi-frame GIF and TIFF files held in memory as byte arrays. kindOf picks the
 * kind from the file name's extension, and read and write pass the bytes or frames to the matching
 * GIF or TIFF routine. GIF reading builds each frame on one canvas that carries over between
 * frames, so every stored frame is the full picture as it would be seen. GIF writing reduces each
 * frame to its own palette through indexed(), and puts a loop extension on the first frame when
 * there are several. TIFF goes through TTiffMemory and openTiff, with one directory per page.
 * kMaxTotalPixels limits the pixels of all frames together.
 */
#include "TMultiFrameFile.h"

#include "TImageEffects.h"
#include "TTiffMemory.h"

#include "formats/TFormatSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>

#include <gif_lib.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace TMultiFrameFile {
namespace {

QString tr(const char* text) { return QCoreApplication::translate("TMultiFrameFile", text); }

// All frames together may hold this many pixels: a small file can claim
// thousands of large frames.
constexpr qint64 kMaxTotalPixels = TFormatSupport::kMaxPicturePixels;

// ---- GIF ----

struct TGifInput {
  const QByteArray* bytes;
  // Offset of the next unread byte in bytes; gifRead moves it forward.
  qsizetype at = 0;
};

// Copies at most length bytes from the current offset and returns how many it copied. Near the end
// this is fewer than asked, and 0 once everything is read. Example: size 100, at 95, length 10
// gives count 5.
int gifRead(GifFileType* gif, GifByteType* out, int length) {
  auto* input = static_cast<TGifInput*>(gif->UserData);
  const int count = static_cast<int>(std::min<qsizetype>(length, input->bytes->size() - input->at));
  std::memcpy(out, input->bytes->constData() + input->at, static_cast<size_t>(count));
  input->at += count;
  return count;
}

// UserData is the QByteArray given to EGifOpen in writeGif. Every block giflib emits is appended
// to it, and the whole length is reported as written.
int gifWrite(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
  return length;
}

// GifErrorString can return null for a code it does not know, so "?" is shown instead.
QString gifReason(int code) {
  const char* text = GifErrorString(code);
  return tr("the GIF file is damaged or cut short (%1)").arg(QString::fromLatin1(text ? text : "?"));
}

// Closes the decoder when readGif returns by any path; the close error is ignored.
struct TGifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

TStatus readGif(const QByteArray& bytes, QList<TFrame>* frames) {
  TGifInput input{&bytes};
  int error = 0;
  std::unique_ptr<GifFileType, TGifCloser> gif(DGifOpen(&input, gifRead, &error));
  if (!gif) return TStatus::corrupt(gifReason(error));
  const int width = gif->SWidth, height = gif->SHeight;
  // The screen size is checked before DGifSlurp decodes anything, so a bad header is refused
  // before any frame is read.
  if (width <= 0 || height <= 0 || static_cast<qint64>(width) * height > TFormatSupport::kMaxPicturePixels)
    return TStatus::corrupt(tr("the picture's size (%1 x %2) is damaged").arg(width).arg(height));
  if (DGifSlurp(gif.get()) != GIF_OK) return TStatus::corrupt(gifReason(gif->Error));
  if (gif->ImageCount < 1) return TStatus::corrupt(tr("the GIF file holds no frame"));
  // Every frame is kept as a full canvas-sized copy, so the total counts width × height once for
  // each frame, whatever the frame's own rectangle.
  if (static_cast<qint64>(width) * height * gif->ImageCount > kMaxTotalPixels)
    return TStatus::invalid(tr("the GIF file has too many frames (%1) to edit").arg(gif->ImageCount));
  // The composited picture as it stands after each frame; it starts fully transparent.
  QImage canvas(width, height, QImage::Format_ARGB32);
  if (canvas.isNull()) return TStatus::failed(tr("there is not enough memory for the picture"));
  canvas.fill(Qt::transparent);
  frames->clear();
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& saved = gif->SavedImages[i];
    // The defaults mean no disposal, a delay of 0 and no transparency. The frame's control
    // extension, when there is one, replaces them.
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    DGifSavedExtensionToGCB(gif.get(), i, &control);
    // A frame's local colour map comes before the global one; with neither, the file is refused.
    const ColorMapObject* map = saved.ImageDesc.ColorMap ? saved.ImageDesc.ColorMap : gif->SColorMap;
    if (!map) return TStatus::corrupt(tr("frame %1 has no colours").arg(i + 1));
    // Kept only for DISPOSE_PREVIOUS, so the canvas can return to its state before this frame was
    // drawn.
    const QImage before = control.DisposalMode == DISPOSE_PREVIOUS ? canvas.copy() : QImage();
    const GifImageDesc& desc = saved.ImageDesc;
    for (int y = 0; y < desc.Height; ++y) {
      const int cy = desc.Top + y;
      // The frame rectangle is clipped to the canvas: rows and columns outside it are skipped, not
      // written.
      if (cy < 0 || cy >= height) continue;
      auto* line = reinterpret_cast<QRgb*>(canvas.scanLine(cy));
      for (int x = 0; x < desc.Width; ++x) {
        const int cx = desc.Left + x;
        if (cx < 0 || cx >= width) continue;
        // RasterBits is row-major over the frame's own rectangle, not over the canvas.
        const int index = saved.RasterBits[static_cast<qsizetype>(y) * desc.Width + x];
        // Transparent indices and indices beyond the palette leave the canvas pixel as it is, so
        // earlier frames show through.
        if (index == control.TransparentColor || index >= map->ColorCount) continue;
        const GifColorType& c = map->Colors[index];
        line[cx] = qRgb(c.Red, c.Green, c.Blue);
      }
    }
    // The frame saved is the whole composite. Disposal runs only after this, so it affects only
    // the frames that follow.
    frames->append(TFrame{canvas.copy(), control.DelayTime});
    if (control.DisposalMode == DISPOSE_BACKGROUND) {
      QPainter painter(&canvas);
      // Source mode replaces the pixels with transparent ones; the default blending would leave
      // them unchanged.
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      painter.fillRect(desc.Left, desc.Top, desc.Width, desc.Height, Qt::transparent);
    } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
      canvas = before;
    }
  }
  return TStatus::ok();
}

// Only pixels with alpha below 128 count. An image that has an alpha channel but is fully opaque
// returns false.
bool hasTransparency(const QImage& image) {
  if (!image.hasAlphaChannel()) return false;
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x)
      if (qAlpha(line[x]) < 128) return true;
  }
  return false;
}

struct TGifEncoder {
  void operator()(GifFileType* gif) const {
    int error = 0;
    EGifCloseFile(gif, &error);
  }
};

// One frame as palette indices, its palette (a power of two long) and the
// index of its transparent pixels (NO_TRANSPARENT_COLOR when none).
struct TIndexedFrame {
  std::vector<GifByteType> pixels;
  std::vector<GifColorType> colours;
  int transparent = NO_TRANSPARENT_COLOR;
};

// The alpha threshold of 128 is the one hasTransparency uses, so a frame gets a transparent index
// exactly when some pixel would use it.
TIndexedFrame indexed(const QImage& frame) {
  const bool clear = hasTransparency(frame);
  const QImage argb = frame.convertToFormat(QImage::Format_ARGB32);
  // The palette comes from the picture's visible colours.
  const QImage reduced = TImageEffects::reduceColours(argb.convertToFormat(QImage::Format_RGB32),
                                                      TImageEffects::TColourDepth::Colours256)
                             .convertToFormat(QImage::Format_Indexed8);
  TIndexedFrame out;
  const QList<QRgb> table = reduced.colorTable();
  for (QRgb c : table)
    out.colours.push_back(GifColorType{static_cast<GifByteType>(qRed(c)), static_cast<GifByteType>(qGreen(c)),
                                       static_cast<GifByteType>(qBlue(c))});
  // A palette with room left gives clear pixels an index of their own; a
  // full one shows them in their nearest colour.
  if (clear && out.colours.size() < 256) {
    out.transparent = static_cast<int>(out.colours.size());
    out.colours.push_back(GifColorType{0, 0, 0});
  }
  // GIF colour tables hold a power of two entries, at least 2. For example 3 becomes 4 and 201
  // becomes 256; the added entries are black.
  size_t size = 2;
  while (size < out.colours.size()) size *= 2;
  out.colours.resize(size, GifColorType{0, 0, 0});
  out.pixels.resize(static_cast<size_t>(frame.width()) * frame.height());
  for (int y = 0; y < frame.height(); ++y) {
    const uchar* indices = reduced.constScanLine(y);
    const auto* source = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < frame.width(); ++x)
      out.pixels[static_cast<size_t>(y) * frame.width() + x] =
          out.transparent != NO_TRANSPARENT_COLOR && qAlpha(source[x]) < 128 ? static_cast<GifByteType>(out.transparent)
                                                                              : indices[x];
  }
  return out;
}

// The logical screen is as large as the widest and tallest frames. Each frame sits at 0,0 with its
// own size.
TStatus writeGif(const QList<TFrame>& frames, QByteArray* bytes) {
  int width = 0, height = 0;
  for (const TFrame& frame : frames) {
    width = std::max(width, frame.image.width());
    height = std::max(height, frame.image.height());
  }
  // GIF stores widths and heights in 16 bits.
  if (width > 65535 || height > 65535) return TStatus::invalid(tr("a GIF frame is larger than 65535 pixels"));
  bytes->clear();
  int error = 0;
  std::unique_ptr<GifFileType, TGifEncoder> gif(EGifOpen(bytes, gifWrite, &error));
  if (!gif) return TStatus::failed(gifReason(error));
  gif->SWidth = width;
  gif->SHeight = height;
  gif->SColorResolution = 8;
  gif->SBackGroundColor = 0;
  // No global colour map is written; each frame carries its own table.
  gif->SColorMap = nullptr;
  for (int i = 0; i < frames.size(); ++i) {
    const TIndexedFrame frame = indexed(frames[i].image);
    // Adds a new image to the file; the file owns it and frees it when closed.
    SavedImage* saved = GifMakeSavedImage(gif.get(), nullptr);
    if (!saved) return TStatus::failed(tr("there is not enough memory for the picture"));
    saved->ImageDesc = GifImageDesc{0, 0, frames[i].image.width(), frames[i].image.height(), false, nullptr};
    saved->ImageDesc.ColorMap = GifMakeMapObject(static_cast<int>(frame.colours.size()), frame.colours.data());
    // giflib releases RasterBits with free, so it is allocated with malloc rather than new.
    saved->RasterBits = static_cast<GifByteType*>(std::malloc(frame.pixels.size()));
    if (!saved->ImageDesc.ColorMap || !saved->RasterBits)
      return TStatus::failed(tr("there is not enough memory for the picture"));
    std::memcpy(saved->RasterBits, frame.pixels.data(), frame.pixels.size());
    // Only animations get the loop extension, and only on their first frame.
    if (i == 0 && frames.size() > 1) {
      // Played in a loop, for ever.
      static const GifByteType kLoopName[] = "NETSCAPE2.0";
      // The sub-block id 1 followed by a 16-bit little-endian loop count of 0, which means loop
      // without end.
      static const GifByteType kLoopForEver[] = {1, 0, 0};
      // 11 is the length of "NETSCAPE2.0" without its closing null.
      if (GifAddExtensionBlock(&saved->ExtensionBlockCount, &saved->ExtensionBlocks, APPLICATION_EXT_FUNC_CODE, 11,
                               const_cast<GifByteType*>(kLoopName)) != GIF_OK ||
          GifAddExtensionBlock(&saved->ExtensionBlockCount, &saved->ExtensionBlocks, CONTINUE_EXT_FUNC_CODE, 3,
                               const_cast<GifByteType*>(kLoopForEver)) != GIF_OK)
        return TStatus::failed(tr("there is not enough memory for the picture"));
    }
    GraphicsControlBlock control{};
    // A frame with transparent pixels is cleared after it is shown, so the next frame's clear
    // pixels show the background rather than this frame.
    control.DisposalMode = frame.transparent != NO_TRANSPARENT_COLOR ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    // Hundredths of a second in a 16-bit field; negative delays become 0.
    control.DelayTime = std::clamp(frames[i].delay, 0, 65535);
    control.TransparentColor = frame.transparent;
    if (EGifGCBToSavedExtension(&control, gif.get(), i) != GIF_OK)
      return TStatus::failed(tr("there is not enough memory for the picture"));
  }
  // On success EGifSpew closes and frees the file itself.
  if (EGifSpew(gif.get()) != GIF_OK) return TStatus::failed(gifReason(gif->Error));
  (void)gif.release();
  return TStatus::ok();
}

// ---- TIFF ----

QString tiffReason(const TTiffMemory& memory) {
  // Falls back to "unknown" when TTiffMemory recorded no message.
  return tr("the TIFF file is damaged or cut short (%1)").arg(memory.error.isEmpty() ? tr("unknown") : memory.error);
}

TStatus readTiff(const QByteArray& bytes, QList<TFrame>* frames) {
  // TTiffMemory takes a non-const pointer, so it gets a copy and the caller's bytes stay
  // untouched. The "m" in the mode turns off memory mapping in libtiff.
  QByteArray copy = bytes;
  TTiffMemory memory{&copy};
  auto tiff = openTiff(memory, "rm");
  if (!tiff) return TStatus::corrupt(tiffReason(memory));
  frames->clear();
  qint64 total = 0;
  // One pass for each directory, which is one page; TIFFReadDirectory returns 0 both at the end
  // and on an error.
  do {
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    // Width and height stay 0 when a tag is missing, which the next check refuses. The total adds
    // up across pages, so many small pages can still go over the limit.
    total += static_cast<qint64>(width) * height;
    if (width == 0 || height == 0 || total > kMaxTotalPixels)
      return TStatus::invalid(tr("page %1's size (%2 x %3) is too large or damaged")
                                  .arg(frames->size() + 1)
                                  .arg(width)
                                  .arg(height));
    std::vector<uint32_t> raster(static_cast<size_t>(width) * height);
    // TOPLEFT puts row 0 at the top of the raster. The last argument makes the read fail on
    // damaged data instead of going on.
    if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, raster.data(), ORIENTATION_TOPLEFT, 1))
      return TStatus::corrupt(tiffReason(memory));
    QImage page(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
    if (page.isNull()) return TStatus::failed(tr("there is not enough memory for the picture"));
    for (uint32_t y = 0; y < height; ++y) {
      auto* line = reinterpret_cast<QRgb*>(page.scanLine(static_cast<int>(y)));
      const uint32_t* source = raster.data() + static_cast<size_t>(y) * width;
      for (uint32_t x = 0; x < width; ++x)
        line[x] = qRgba(static_cast<int>(TIFFGetR(source[x])), static_cast<int>(TIFFGetG(source[x])),
                        static_cast<int>(TIFFGetB(source[x])), static_cast<int>(TIFFGetA(source[x])));
    }
    // TIFF pages have no delay, so it is set to 0.
    frames->append(TFrame{page, 0});
  } while (TIFFReadDirectory(tiff.get()));
  // TIFFReadDirectory ending the loop on an error rather than at the end shows only as a recorded
  // message.
  if (!memory.error.isEmpty()) return TStatus::corrupt(tiffReason(memory));
  return TStatus::ok();
}

TStatus writeTiff(const QList<TFrame>& frames, QByteArray* bytes) {
  bytes->clear();
  TTiffMemory memory{bytes};
  auto tiff = openTiff(memory, "w");
  if (!tiff) return TStatus::failed(tiffReason(memory));
  for (int i = 0; i < frames.size(); ++i) {
    // Alpha is written only when some pixel is below 128. Otherwise the page is saved as RGB, so
    // an alpha of 200 anywhere in it becomes fully opaque.
    const bool alpha = hasTransparency(frames[i].image);
    const QImage page = frames[i].image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const uint16_t samples = alpha ? 4 : 3;
    TIFF* t = tiff.get();
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(page.width()));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(page.height()));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(t, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(i), static_cast<uint16_t>(frames.size()));
    if (alpha) {
      // RGBA8888 is not premultiplied, which matches unassociated alpha.
      const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
      TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    // Asking with 0 lets libtiff choose how many rows go in each strip.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    // Scanlines go in order from the top, as deflate-compressed strips require.
    for (int y = 0; y < page.height(); ++y)
      if (TIFFWriteScanline(t, const_cast<uchar*>(page.constScanLine(y)), static_cast<uint32_t>(y), 0) < 0)
        return TStatus::failed(tiffReason(memory));
    if (!TIFFWriteDirectory(t)) return TStatus::failed(tiffReason(memory));
  }
  // Closing the TIFF writes out the rest of the data, so errors are checked only after this.
  tiff.reset();
  if (!memory.error.isEmpty()) return TStatus::failed(tiffReason(memory));
  return TStatus::ok();
}

}  // namespace

TKind kindOf(const QString& fileName) {
  // The text after the last dot, so "a.tar.GIF" gives Gif and a name without a dot gives None.
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  if (suffix == QLatin1String("gif")) return TKind::Gif;
  if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff")) return TKind::Tiff;
  return TKind::None;
}

// Each reader clears frames only after opening succeeds. A failure later on can leave the frames
// already read in the list.
TStatus read(const QByteArray& bytes, TKind kind, QList<TFrame>* frames) {
  switch (kind) {
    case TKind::Gif:
      return readGif(bytes, frames);
    case TKind::Tiff:
      return readTiff(bytes, frames);
    case TKind::None:
      break;
  }
  return TStatus::invalid(tr("only GIF and TIFF files have frames to edit"));
}

TStatus write(const QList<TFrame>& frames, TKind kind, QByteArray* bytes) {
  // Both checks run before any bytes are produced, whatever the kind.
  if (frames.isEmpty()) return TStatus::invalid(tr("there is no frame to save"));
  for (const TFrame& frame : frames)
    if (frame.image.isNull()) return TStatus::invalid(tr("a frame has no picture"));
  switch (kind) {
    case TKind::Gif:
      return writeGif(frames, bytes);
    case TKind::Tiff:
      return writeTiff(frames, bytes);
    case TKind::None:
      break;
  }
  return TStatus::invalid(tr("only GIF and TIFF files can be saved with several frames"));
}

}  // namespace TMultiFrameFile
