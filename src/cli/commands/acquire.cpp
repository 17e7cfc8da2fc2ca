// tallyframe-cli acquire --camera --from FOLDER DEST | --scanner [--device NAME] DEST
#include "TCliCommand.h"
#include "TCliProgress.h"
#include "commands/TCliSession.h"
#include "intake/TAcquisition.h"
#include "intake/TFileMask.h"
#include "intake/TSaneScanner.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

namespace {

QJsonArray toJson(const QStringList& names) {
  QJsonArray array;
  for (const QString& name : names) array.append(name);
  return array;
}

// Prints what really happened; the exit code says whether all of it did.
int printReport(TCliContext& context, const TAcquisition::TReport& report, bool inserting,
                const QString& none) {
  if (context.json) {
    QJsonArray failed;
    for (const auto& [name, reason] : report.failed)
      failed.append(QJsonObject{{QStringLiteral("Name"), name}, {QStringLiteral("Reason"), reason}});
    context.printJson(QJsonDocument(QJsonObject{{QStringLiteral("Retrieved"), toJson(report.retrieved)},
                                                {QStringLiteral("Inserted"), toJson(report.inserted)},
                                                {QStringLiteral("Deleted"), toJson(report.deleted)},
                                                {QStringLiteral("Failed"), failed},
                                                {QStringLiteral("Cancelled"), report.cancelled}}));
  } else {
    if (context.verbose || !context.quiet)
      for (const QString& file : report.retrieved) context.out << file << '\n';
    for (const auto& [name, reason] : report.failed)
      context.err << "tallyframe-cli: " << name << ": " << reason << '\n';
    if (!context.quiet) {
      if (report.retrieved.isEmpty()) {
        context.err << none << '\n';
      } else {
        context.err << report.retrieved.size() << " pictures were retrieved";
        if (inserting) context.err << ", " << report.inserted.size() << " inserted into the catalog";
        if (!report.deleted.isEmpty())
          context.err << ", " << report.deleted.size() << " deleted from the camera";
        context.err << ".\n";
      }
    }
  }
  if (report.retrieved.isEmpty()) return kExitFailed;
  return report.failed.isEmpty() && !report.cancelled ? kExitDone : kExitSomeFailed;
}

int acquire(TCliContext& context, const TCliArguments& arguments) {
  const bool camera = arguments.isSet(QStringLiteral("camera"));
  const bool scanner = arguments.isSet(QStringLiteral("scanner"));
  if (camera == scanner) {
    context.error(QStringLiteral("acquire takes one of --camera and --scanner"));
    return kExitFailed;
  }
  TAcquisition::TOptions options;
  options.destination = TCliSession::absolute(arguments.at(0));
  options.stem = arguments.value(QStringLiteral("stem"));
  options.deleteFromCamera = arguments.isSet(QStringLiteral("delete-after"));
  if (arguments.isSet(QStringLiteral("quality"))) {
    bool ok = false;
    options.jpegQuality = arguments.value(QStringLiteral("quality")).toInt(&ok);
    if (!ok || options.jpegQuality < 1 || options.jpegQuality > 100) {
      context.error(QStringLiteral("--quality takes a number from 1 to 100"));
      return kExitFailed;
    }
  }
  if (options.deleteFromCamera && !camera) {
    context.error(QStringLiteral("--delete-after is for --camera"));
    return kExitFailed;
  }
  const bool inserting = arguments.isSet(QStringLiteral("insert"));
  TCliSession session(context);
  if (inserting && !session.open(true)) return kExitFailed;
  TAcquisition acquisition(inserting ? &session.data() : nullptr, context.progress);

  if (camera) {
    if (!arguments.isSet(QStringLiteral("from"))) {
      context.error(
          QStringLiteral("cameras over USB (gphoto2) are not supported in this build; for a camera "
                         "that mounts as a drive give its folder with --from FOLDER"));
      return kExitFailed;
    }
    const QString from = TCliSession::absolute(arguments.value(QStringLiteral("from")));
    if (TAcquisition::sameFolder(from, options.destination)) {
      context.error(QStringLiteral("You have specified the same destination and source folder."));
      return kExitFailed;
    }
    const TFormatRegistry& formats = inserting ? session.formats() : session.readFormats();
    TStatus listed;
    const QStringList files = TAcquisition::cameraFiles(
        from, TFileMask(formats.GetImageFormats(TFormatRegistry::kNativeImages)), listed);
    if (!listed) {
      context.error(listed.message());
      return kExitFailed;
    }
    return printReport(
        context, acquisition.copyFromDrive(files, options), inserting,
        QStringLiteral("No pictures could be retrieved from %1: it may hold none, or be the wrong "
                       "folder.")
            .arg(from));
  }

  const QString format = arguments.isSet(QStringLiteral("format")) ? arguments.value(QStringLiteral("format"))
                                                                   : QStringLiteral("jpg");
  // Checked before the scanner moves: a format that cannot be written is refused.
  if (!TAcquisition::canSaveAs(format)) {
    context.error(
        QStringLiteral("pictures cannot be saved as %1 files here; choose another format (jpg, png, "
                       "tif, bmp)")
            .arg(format.toUpper()));
    return kExitFailed;
  }
  TSaneScanner sane;
  if (!sane.status()) {
    context.error(sane.status().message());
    return kExitFailed;
  }
  QImage image;
  if (const TStatus scanned = sane.scan(arguments.value(QStringLiteral("device")), image); !scanned) {
    context.error(scanned.message());
    return kExitFailed;
  }
  return printReport(context, acquisition.saveScanned({image}, format, options), inserting,
                     QStringLiteral("No pictures could be retrieved from the scanner."));
}

const TCliCommand kAcquire(
    {QStringLiteral("acquire"),
     QStringLiteral("bring pictures from a camera or a scanner into a folder"),
     QStringLiteral(
         "--camera --from FOLDER [--delete-after] | --scanner [--device NAME] [--format EXT] DEST"),
     1,
     1,
     {{{QStringLiteral("camera")}, {}, QStringLiteral("copy the pictures of a camera")},
      {{QStringLiteral("from")},
       QStringLiteral("FOLDER"),
       QStringLiteral("the folder of a camera mounted as a drive")},
      {{QStringLiteral("delete-after")},
       {},
       QStringLiteral("delete each picture from the camera once its copy is verified")},
      {{QStringLiteral("scanner")}, {}, QStringLiteral("scan one picture")},
      {{QStringLiteral("device")},
       QStringLiteral("NAME"),
       QStringLiteral("the scanner (default: the first found)")},
      {{QStringLiteral("format")}, QStringLiteral("EXT"), QStringLiteral("jpg (default), png, tif, bmp")},
      {{QStringLiteral("quality")},
       QStringLiteral("N"),
       QStringLiteral("JPEG quality, 1 to 100 (default 90)")},
      {{QStringLiteral("stem")},
       QStringLiteral("STEM"),
       QStringLiteral("name the pictures STEM, STEM 2, ...")},
      {{QStringLiteral("insert")}, {}, QStringLiteral("insert the pictures into the catalog")}},
     QStringLiteral("Nothing in DEST is overwritten: a taken name gets \" 2\", \" 3\", ... before its\n"
                    "extension. --camera copies the pictures of FOLDER (or, when it has none, of its\n"
                    "whole tree, as a camera's DCIM folder keeps them); with --delete-after a\n"
                    "camera's picture is deleted only after its copy was written, synced and read\n"
                    "back equal. --scanner scans one picture through SANE and saves it as\n"
                    "Image.EXT (or STEM.EXT); a format that cannot be written (GIF, PCX) is refused\n"
                    "before scanning. The names written are printed; exit 1 when some failed.\n"),
     acquire});

}  // namespace
