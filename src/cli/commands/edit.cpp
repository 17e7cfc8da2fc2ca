// tallyframe-cli rotate FILE... --by 90|180|270 | flip FILE... --horizontal|--vertical
#include "TCliCommand.h"
#include "commands/TCliSession.h"
#include "imaging/TImageTransform.h"
#include "imaging/TPictureSaver.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace {

using TImageTransform::TTransform;

// Turns each file and prints what became of it.
int transformFiles(TCliContext& context, const TCliArguments& arguments, const TTransform& transform) {
  int quality = 0;
  if (arguments.isSet(QStringLiteral("quality"))) {
    bool ok = false;
    quality = arguments.value(QStringLiteral("quality")).toInt(&ok);
    if (!ok || quality < 1 || quality > 100) {
      context.error(QStringLiteral("--quality takes a number from 1 to 100"));
      return kExitFailed;
    }
  }
  // Quality is checked before the session opens, so a bad --quality ends the command without
  // touching the catalog.
  TCliSession session(context);
  if (!session.open(true)) return kExitFailed;
  TdmCatalogData& data = session.data();
  const bool lossless = data.settings().readBool({}, QStringLiteral("LosslessSupport"), true);
  // The stored default is clamped rather than refused, so a stored 0 becomes 1 and 250 becomes
  // 100. An unset value gives 85. The "encoded again at quality %1" text therefore never shows 0.
  if (quality == 0)
    quality = qBound(1, data.settings().readInt({}, QStringLiteral("DefaultJPEGQuality"), 85), 100);
  TPictureSaver saver(&data);

  QJsonArray results;
  int failed = 0;
  // Each file is handled on its own. A failure is counted and reported, and the loop goes on with
  // the next file.
  for (const QString& file : arguments.positional()) {
    const QString name = TCliSession::absolute(file);
    QByteArray before;
    // The result stays default-constructed when the read fails. Its size and lossless flag are
    // shown only for files whose status ends up ok.
    TImageTransform::TResult result;
    TStatus status = saver.read(name, before);
    if (status) {
      // The branch is chosen by name. JPEG names get the lossless flag. Other files pass their
      // lowercased suffix as Latin-1 bytes, so "Scan.PNG" gives "png". Both branches receive the
      // quality.
      result = TImageTransform::isJpegName(name)
                   ? TImageTransform::jpeg(before, transform, lossless, quality)
                   : TImageTransform::encoded(before, QFileInfo(name).suffix().toLower().toLatin1(),
                                              transform, quality);
      // The file is replaced only after a successful transform, and the bytes first read are
      // passed along too. A transform error becomes a failed status, so read, transform and write
      // failures all reach the same reporting below.
      status = result.ok() ? saver.replace(name, before, result.bytes) : TStatus::failed(result.error);
    }
    // The text is built for every file but printed only for a success in plain output.
    const QString how = result.lossless ? QStringLiteral("lossless")
                                        : QStringLiteral("encoded again at quality %1").arg(quality);
    // The error goes out in both modes, alongside the JSON entry or the "failed:" line.
    if (!status) {
      ++failed;
      context.error(QStringLiteral("%1: %2").arg(name, status.message()));
    }
    // JSON mode gathers one object per file and prints a single array after the loop. Lossless,
    // Width and Height appear only on success, Message only on failure.
    if (context.json) {
      QJsonObject object{{QStringLiteral("File"), name}, {QStringLiteral("Done"), status.isOk()}};
      if (status) {
        object.insert(QStringLiteral("Lossless"), result.lossless);
        object.insert(QStringLiteral("Width"), result.size.width());
        object.insert(QStringLiteral("Height"), result.size.height());
      } else {
        object.insert(QStringLiteral("Message"), status.message());
      }
      results.append(object);
    } else if (status) {
      // A success prints name, tab, width x height, tab, how. Example:
      // "/p/a.jpg\t4000x3000\tlossless".
      context.out << name << '\t' << result.size.width() << 'x' << result.size.height() << '\t' << how
                  << '\n';
    } else {
      context.out << "failed: " << name << '\n';
    }
  }
  if (context.json) context.printJson(QJsonDocument(results));
  // With 3 files and 1 failure, 1 < 3 gives kExitSomeFailed. With 3 failures, 3 < 3 is false and
  // gives kExitFailed. No failures gives kExitDone.
  if (failed == 0) return kExitDone;
  return failed < arguments.positional().size() ? kExitSomeFailed : kExitFailed;
}

int rotate(TCliContext& context, const TCliArguments& arguments) {
  const QString by = arguments.value(QStringLiteral("by"));
  // Only the exact texts pass, so "+90", "-90" or "450" are refused. toInt below then always
  // yields 90, 180 or 270.
  if (by != u"90" && by != u"180" && by != u"270") {
    context.error(QStringLiteral("rotate: --by takes 90, 180 or 270 (degrees clockwise)"));
    return kExitFailed;
  }
  return transformFiles(context, arguments, TTransform::rotateClockwise(by.toInt()));
}

int flip(TCliContext& context, const TCliArguments& arguments) {
  const bool horizontal = arguments.isSet(QStringLiteral("horizontal"));
  // Equal flags mean both options or neither were given; exactly one must be set.
  if (horizontal == arguments.isSet(QStringLiteral("vertical"))) {
    context.error(QStringLiteral("flip: give one of --horizontal and --vertical"));
    return kExitFailed;
  }
  return transformFiles(context, arguments,
                        horizontal ? TTransform::horizontalFlip() : TTransform::verticalFlip());
}

// kHow is shared by both commands as their long help.
const QString kHow = QStringLiteral(
    "A JPEG is turned without loss when its size allows it exactly (with\n"
    "\"LosslessSupport\" on, the default); otherwise it is decoded and encoded again\n"
    "at --quality (else the \"DefaultJPEGQuality\" setting), never trimmed at an edge.\n"
    "An EXIF orientation is taken into the pixels and the file is tagged upright;\n"
    "its EXIF, IPTC and XMP data stay. Other pictures are encoded again in their\n"
    "own format. Each file is written beside itself, synced and renamed over the\n"
    "old one; a catalogued file keeps its entry and keywords, its size, date and\n"
    "checksum follow, and its stored thumbnail is made again. A stored file's\n"
    "content is replaced in the catalog after it has been read back and compared.\n"
    "A read-only file is not changed.\n");

// kQuality is appended to both commands' option lists, so --quality is accepted by rotate and by
// flip.
const QList<TCliOption> kQuality{{{QStringLiteral("quality")},
                                  QStringLiteral("N"),
                                  QStringLiteral("JPEG quality (1-100) when it is encoded again")}};

const TCliCommand kRotate({QStringLiteral("rotate"), QStringLiteral("turn pictures by quarter turns"),
                           QStringLiteral("FILE... --by 90|180|270 [--quality N]"), 1, -1,
                           QList<TCliOption>{{{QStringLiteral("by")},
                                              QStringLiteral("DEGREES"),
                                              QStringLiteral("90, 180 or 270 degrees clockwise")}} +
                               kQuality,
                           kHow, rotate});
const TCliCommand kFlip({QStringLiteral("flip"), QStringLiteral("mirror pictures"),
                         QStringLiteral("FILE... --horizontal|--vertical [--quality N]"), 1, -1,
                         QList<TCliOption>{
                             {{QStringLiteral("horizontal")}, {}, QStringLiteral("left to right")},
                             {{QStringLiteral("vertical")}, {}, QStringLiteral("top to bottom")}} +
                             kQuality,
                         kHow, flip});

}  // namespace
