#include "TFormatSupport.h"

#include <QImageReader>
#include <QSet>

namespace TFormatSupport {
namespace {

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
    return names;
  }();
  return decodable;
}

}  // namespace

bool canDecodeImage(QStringView extension) {
  return decodableImages().contains(extension.toString().toLower());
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
  // The web pane does not exist yet.
  return false;
}

}  // namespace TFormatSupport
