#include "TFormatSupport.h"

#include "TExtraFormats.h"

#include <QImageReader>
#include <QSet>

#include <libheif/heif.h>

namespace TFormatSupport {
namespace {

// The camera raw formats the raw decoder reads.
constexpr const char* kCameraRaw[] = {"3fr", "arw", "cr2", "cr3", "crw", "dcr", "dng", "erf", "iiq", "k25", "kdc",
                                      "mef", "mos", "mrw", "nef", "nrw", "orf", "pef", "raf", "raw", "rw2", "rwl",
                                      "sr2", "srf", "srw", "x3f"};

const QSet<QString>& decodableImages() {
  // The readers present are fixed for the run; ask Qt once.
  static const QSet<QString> decodable = [] {
    QSet<QString> names;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
      names.insert(QString::fromLatin1(format).toLower());
    // Other spellings of formats the readers know under one name.
    const auto alias = [&](const char* name, const char* reader) {
      if (names.contains(QLatin1String(reader))) names.insert(QLatin1String(name));
    };
    alias("jpe", "jpeg");
    alias("jfif", "jpeg");
    alias("dib", "bmp");
    alias("tif", "tiff");
    alias("icb", "tga");
    alias("vda", "tga");
    alias("vst", "tga");
    // Decoded by the picture decoder's own libraries rather than a reader.
    for (const char* raw : kCameraRaw) names.insert(QLatin1String(raw));
    names.insert(QStringLiteral("psb"));
    for (const QString& extra : TExtraFormats::extensions()) names.insert(extra);
    if (heif_have_decoder_for_format(heif_compression_HEVC))
      for (const char* name : {"heic", "heif", "hif"}) names.insert(QLatin1String(name));
    if (heif_have_decoder_for_format(heif_compression_AV1)) names.insert(QStringLiteral("avif"));
    return names;
  }();
  return decodable;
}

}  // namespace

bool canDecodeImage(QStringView extension) {
  return decodableImages().contains(extension.toString().toLower());
}

bool isCameraRaw(QStringView extension) {
  for (const char* raw : kCameraRaw)
    if (extension.compare(QLatin1String(raw), Qt::CaseInsensitive) == 0) return true;
  return false;
}

QStringList imageExtensions() {
  QStringList names = decodableImages().values();
  names.sort();
  return names;
}

QString multimediaExtensions() {
  // Qt Multimedia is not linked yet, so it cannot be asked. These are the
  // containers and codecs that GStreamer's good, bad, ugly and libav plugin
  // sets, as a desktop installs them, normally play.
  return QStringLiteral(
      "*.aac;*.ac3;*.aif;*.aifc;*.aiff;*.amr;*.ape;*.au;*.flac;*.m4a;*.mka;*.mp2;*.mp3;*.mpa;"
      "*.oga;*.ogg;*.opus;*.snd;*.spx;*.wav;*.wma;*.wv;"
      "*.3gp;*.asf;*.avi;*.flv;*.m2ts;*.m4v;*.mkv;*.mov;*.mp4;*.mpe;*.mpeg;*.mpg;*.mts;*.ogv;"
      "*.qt;*.ts;*.vob;*.webm;*.wmv;");
}

bool canShowDocuments() {
  // PDF documents and web pages have panes of their own.
  return true;
}

void allowLargePictures() {
  // Eight bytes a pixel: 16-bit colour with alpha, the widest form a reader
  // decodes into.
  QImageReader::setAllocationLimit(static_cast<int>(kMaxPicturePixels * 8 / (1024 * 1024)));
}

}  // namespace TFormatSupport
