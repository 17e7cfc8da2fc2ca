// tallyframe-cli acquire --camera --from FOLDER DEST | --scanner [--device NAME] DEST
#include "TCliCommand.h"
#include "TCliProgress.h"
#include "commands/TCliSession.h"
#include "intake/TAcquisition.h"
#include "intake/TFileMask.h"
#include "intake/TGphotoCamera.h"
#include "intake/TSaneScanner.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// Copies each name into a JSON array of strings, in order.
QJsonArray toJson(const QStringList& names) {
  QJsonArray array;
  for (const QString& name : names) array.append(name);
  return array;
}

// Prints what really happened; the exit code says whether all of it did.
int printReport(TCliContext& context, const TAcquisition::TReport& report, bool inserting,
                const QString& none) {
  // JSON output has the keys Retrieved, Inserted, Deleted, Failed (objects with Name and Reason)
  // and Cancelled, and prints nothing else.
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
    // Retrieved names go to stdout, so --quiet without --verbose leaves stdout empty.
    if (context.verbose || !context.quiet)
      for (const QString& file : report.retrieved) context.out << file << '\n';
    // Each failure goes to stderr even with --quiet.
    for (const auto& [name, reason] : report.failed)
      context.err << "tallyframe-cli: " << name << ": " << reason << '\n';
    if (!context.quiet) {
      // The summary counts inserted files only when inserting, and deleted files only when some
      // were deleted, for example "5 pictures were retrieved, 5 inserted into the catalog."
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
  // Nothing retrieved is a failure even with no failure listed. Five retrieved with one failed, or
  // a cancelled run, gives kExitSomeFailed.
  if (report.retrieved.isEmpty()) return kExitFailed;
  return report.failed.isEmpty() && !report.cancelled ? kExitDone : kExitSomeFailed;
}

// A camera over USB (gphoto2): the one detected, or the one named.
int acquireOverUsb(TCliContext& context, const TCliArguments& arguments, TAcquisition& acquisition,
                   const TAcquisition::TOptions& options, const TFileMask& mask, bool inserting) {
  TGphotoCamera gphoto;
  const QString model = arguments.value(QStringLiteral("camera-model"));
  const QString port = arguments.value(QStringLiteral("port"));
  TStatus detected;
  // Detection runs only when the model or the port is missing; with both given the found list
  // stays empty.
  const QList<TGphotoCamera::TCamera> found =
      model.isEmpty() || port.isEmpty() ? gphoto.detect(detected) : QList<TGphotoCamera::TCamera>();
  TGphotoCamera::TCamera chosen;
  // Each step runs only if the one before succeeded: detection, then choosing, then opening.
  TStatus status = detected ? TGphotoCamera::choose(found, model, port, chosen) : detected;
  if (status) status = gphoto.open(chosen);
  if (!status) {
    // The --from hint is added only when no camera was detected and no model was named.
    context.error(
        status.message() +
        (found.isEmpty() && model.isEmpty()
             ? QStringLiteral(" For a camera that mounts as a drive, give its folder with --from FOLDER.")
             : QString()));
    return kExitFailed;
  }
  if (!context.quiet && !context.json)
    context.err << "Camera: " << chosen.model << " at " << chosen.port << '\n';
  // Only names that match the mask of native image formats are listed for copying.
  const QStringList files = gphoto.files([&mask](const QString& name) { return mask.matches(name); }, status);
  if (!status) {
    context.error(status.message());
    return kExitFailed;
  }
  // The report's empty-case message names the chosen model.
  return printReport(context, acquisition.copyFromCamera(gphoto, files, options), inserting,
                     QStringLiteral("No pictures could be retrieved from the camera %1: it may hold none.")
                         .arg(chosen.model));
}

int acquire(TCliContext& context, const TCliArguments& arguments) {
  const bool camera = arguments.isSet(QStringLiteral("camera"));
  const bool scanner = arguments.isSet(QStringLiteral("scanner"));
  // Both options or neither are refused alike.
  if (camera == scanner) {
    context.error(QStringLiteral("acquire takes one of --camera and --scanner"));
    return kExitFailed;
  }
  TAcquisition::TOptions options;
  // DEST, the one positional argument, is made absolute before anything uses it.
  options.destination = TCliSession::absolute(arguments.at(0));
  options.stem = arguments.value(QStringLiteral("stem"));
  options.deleteFromCamera = arguments.isSet(QStringLiteral("delete-after"));
  if (arguments.isSet(QStringLiteral("quality"))) {
    bool ok = false;
    options.jpegQuality = arguments.value(QStringLiteral("quality")).toInt(&ok);
    // A value that does not parse as a number, or lies outside 1 to 100, is refused before any
    // device is touched.
    if (!ok || options.jpegQuality < 1 || options.jpegQuality > 100) {
      context.error(QStringLiteral("--quality takes a number from 1 to 100"));
      return kExitFailed;
    }
  }
  // Deleting is only for a camera, never for a scanner.
  if (options.deleteFromCamera && !camera) {
    context.error(QStringLiteral("--delete-after is for --camera"));
    return kExitFailed;
  }
  const bool inserting = arguments.isSet(QStringLiteral("insert"));
  TCliSession session(context);
  // The catalog is opened, and checked for editing, only with --insert; otherwise the acquisition
  // gets no catalog.
  if (inserting && !session.open(true)) return kExitFailed;
  TAcquisition acquisition(inserting ? &session.data() : nullptr, context.progress);

  if (camera) {
    // An open session already read the formats; otherwise they are read here without opening a
    // catalog.
    const TFormatRegistry& formats = inserting ? session.formats() : session.readFormats();
    const TFileMask mask(formats.GetImageFormats(TFormatRegistry::kNativeImages));
    // Without --from the camera is reached over USB.
    if (!arguments.isSet(QStringLiteral("from")))
      return acquireOverUsb(context, arguments, acquisition, options, mask, inserting);
    const QString from = TCliSession::absolute(arguments.value(QStringLiteral("from")));
    // Copying a folder into itself is refused before any file is listed.
    if (TAcquisition::sameFolder(from, options.destination)) {
      context.error(QStringLiteral("You have specified the same destination and source folder."));
      return kExitFailed;
    }
    TStatus listed;
    // A failed listing stops the command with its message.
    const QStringList files = TAcquisition::cameraFiles(from, mask, listed);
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

  // The format defaults to jpg.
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
  // A scanner library that failed to start stops the command with its own message.
  if (!sane.status()) {
    context.error(sane.status().message());
    return kExitFailed;
  }
  QList<QImage> images;
  const TStatus scanned =
      sane.scan(arguments.value(QStringLiteral("device")), arguments.value(QStringLiteral("source")), images);
  // A failed scan stops the command only when it produced no page at all.
  if (!scanned && images.isEmpty()) {
    context.error(scanned.message());
    return kExitFailed;
  }
  TAcquisition::TReport report = acquisition.saveScanned(images, format, options);
  // The pages before a failure are kept; the failure is reported with them.
  if (!scanned) report.failed.append({arguments.value(QStringLiteral("device")), scanned.message()});
  return printReport(context, report, inserting,
                     QStringLiteral("No pictures could be retrieved from the scanner."));
}

// Registers the acquire command with its summary, usage, options and help text; acquire() above is
// its handler.
const TCliCommand kAcquire(
    {QStringLiteral("acquire"),
     QStringLiteral("bring pictures from a camera or a scanner into a folder"),
     QStringLiteral(
         "--camera [--from FOLDER] [--delete-after] | --scanner [--device NAME] [--source NAME] DEST"),
     1,
     1,
     {{{QStringLiteral("camera")}, {}, QStringLiteral("copy the pictures of a camera")},
      {{QStringLiteral("from")},
       QStringLiteral("FOLDER"),
       QStringLiteral("the folder of a camera mounted as a drive")},
      {{QStringLiteral("camera-model")},
       QStringLiteral("MODEL"),
       QStringLiteral("the camera's model, when several are connected")},
      {{QStringLiteral("port")},
       QStringLiteral("PORT"),
       QStringLiteral("the camera's port (\"usb:001,004\"), when several are connected")},
      {{QStringLiteral("delete-after")},
       {},
       QStringLiteral("delete each picture from the camera once its copy is verified")},
      {{QStringLiteral("scanner")},
       {},
       QStringLiteral("scan one picture, or every page of a document feeder")},
      {{QStringLiteral("device")},
       QStringLiteral("NAME"),
       QStringLiteral("the scanner (default: the first found)")},
      {{QStringLiteral("source")},
       QStringLiteral("NAME"),
       QStringLiteral("the scanner's paper source (\"Automatic Document Feeder\", \"ADF\")")},
      {{QStringLiteral("format")}, QStringLiteral("EXT"), QStringLiteral("jpg (default), png, tif, bmp")},
      {{QStringLiteral("quality")},
       QStringLiteral("N"),
       QStringLiteral("JPEG quality, 1 to 100 (default 90)")},
      {{QStringLiteral("stem")},
       QStringLiteral("STEM"),
       QStringLiteral("name the pictures STEM, STEM 2, ...")},
      {{QStringLiteral("insert")}, {}, QStringLiteral("insert the pictures into the catalog")}},
     QStringLiteral("Nothing in DEST is overwritten: a taken name gets \" 2\", \" 3\", ... before its\n"
                    "extension. --camera copies the pictures of the camera connected over USB;\n"
                    "--camera-model and --port choose one of several, or name one that is not\n"
                    "detected (--camera-model \"Directory Browse\" --port disk:/media/card). With\n"
                    "--from it copies the pictures of FOLDER (or, when it has none, of its whole\n"
                    "tree, as a camera's DCIM folder keeps them). With --delete-after a camera's\n"
                    "picture is deleted only after its copy was written, synced and read back\n"
                    "equal. --scanner scans one picture through SANE and saves it as Image.EXT (or\n"
                    "STEM.EXT); from a document feeder (--source) every page is scanned until it\n"
                    "is empty: Image.EXT, Image 2.EXT, ... A format that cannot be written (GIF,\n"
                    "PCX) is refused before scanning. The names written are printed; exit 1 when\n"
                    "some failed.\n"),
     acquire});

}  // namespace
