// The picture edits beside the tools a user would otherwise run, file to
// file, one run each (scripts/bench-imaging times them):
//   bench_imaging rotate IN.jpg OUT.jpg     a lossless quarter turn
//   bench_imaging resize IN.jpg OUT.jpg W   decode (reduced where it still covers W), resample
//                                           to W pixels wide (Lanczos-3), encode at 85
#include "common/TSafeFile.h"
#include "imaging/TImageEffects.h"
#include "imaging/TImageTransform.h"
#include "imaging/TPictureDecoder.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 4 || (args[1] != u"rotate" && args[1] != u"resize")) {
    std::fprintf(stderr, "usage: bench_imaging rotate IN OUT | resize IN OUT WIDTH\n");
    return 2;
  }
  QByteArray output;
  if (args[1] == u"rotate") {
    QFile in(args[2]);
    if (!in.open(QIODevice::ReadOnly)) return 2;
    const TImageTransform::TResult result =
        TImageTransform::jpeg(in.readAll(), TImageTransform::TTransform::rotateClockwise(90), true, 0);
    if (!result.ok()) {
      std::fprintf(stderr, "%s\n", qPrintable(result.error));
      return 1;
    }
    output = result.bytes;
  } else {
    const int width = args.value(4, QStringLiteral("1920")).toInt();
    // Decoded at the smallest of 1/1, 1/2, 1/4, 1/8 that still covers the
    // width, as the other tool loads a JPEG it shrinks.
    const TDecodedPicture picture =
        TPictureDecoder::decode(args[2], QSize(width, 1), TPictureDecoder::TSize::Fast);
    if (!picture.ok()) return 1;
    const QSize size(width, qMax(1, picture.fullSize.height() * width / picture.fullSize.width()));
    output = TImageTransform::encodeJpeg(TImageEffects::resize(picture.image, size, true), 85, {}).bytes;
  }
  return TSafeFile::write(args[3], output) ? 0 : 1;
}
