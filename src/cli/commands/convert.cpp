// tallyframe-cli convert FILE... --to FORMAT [--resize WxH] [--rotate N] [--out DIR] [--name PATTERN] ...
#include "TCliCommand.h"
#include "TCliProgress.h"
#include "commands/TCliSession.h"
#include "imaging/TBatchConvert.h"
#include "platform/TQuitSignals.h"
#include "storage/TFileStorage.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// "1920x1080", "1920x" or "x1080".
bool parseSize(const QString& text, QSize& size) {
  // Each side has one to five digits, and at least one side must be present. A missing side
  // becomes 0, because toInt of an empty string gives 0. For example, "1920x" gives QSize(1920, 0)
  // and is accepted. "x0", "99999x" and a bare "x" are refused.
  static const QRegularExpression form(QStringLiteral("^([0-9]{1,5})?x([0-9]{1,5})?$"));
  const QRegularExpressionMatch match = form.match(text);
  if (!match.hasMatch() || (match.captured(1).isEmpty() && match.captured(2).isEmpty())) return false;
  size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
  return size.width() <= 65535 && size.height() <= 65535 && (match.captured(1).isEmpty() || size.width() > 0) &&
         (match.captured(2).isEmpty() || size.height() > 0);
}

int convert(TCliContext& context, const TCliArguments& arguments) {
  TBatchConvert::TOptions options;
  // The format is lowercased here. Whether it names a supported format is left to
  // TBatchConvert::check further down.
  options.recipe.format = arguments.value(QStringLiteral("to")).toLower().toLatin1();
  if (options.recipe.format.isEmpty()) {
    context.error(QStringLiteral("convert: --to names the format: %1").arg(TBatchConvert::formats().join(u'|')));
    return kExitFailed;
  }
  if (arguments.isSet(QStringLiteral("resize"))) {
    const QString resize = arguments.value(QStringLiteral("resize"));
    bool percentOk = false;
    // A trailing % is tried first. For example, "50%" becomes percent {50, 50}. "0%" fails the
    // range test and then fails parseSize too, so it is reported as an error. Text without % goes
    // straight to parseSize.
    const int percent = resize.endsWith(u'%') ? resize.chopped(1).toInt(&percentOk) : 0;
    if (percentOk && percent >= 1 && percent <= 10000) {
      options.recipe.percent = {percent, percent};
    } else if (!parseSize(resize, options.recipe.resize)) {
      context.error(QStringLiteral("convert: --resize takes WIDTHxHEIGHT, WIDTHx or xHEIGHT in pixels, or N% (1-10000)"));
      return kExitFailed;
    }
  }
  if (arguments.isSet(QStringLiteral("rotate"))) {
    const QString by = arguments.value(QStringLiteral("rotate"));
    if (by != u"90" && by != u"180" && by != u"270") {
      context.error(QStringLiteral("convert: --rotate takes 90, 180 or 270 (degrees clockwise)"));
      return kExitFailed;
    }
    options.recipe.transform = TImageTransform::TTransform::rotateClockwise(by.toInt());
  }
  if (arguments.isSet(QStringLiteral("flip"))) {
    const QString flip = arguments.value(QStringLiteral("flip"));
    if (flip != u"h" && flip != u"v") {
      context.error(QStringLiteral("convert: --flip takes h (left to right) or v (top to bottom)"));
      return kExitFailed;
    }
    // The flip comes first, then the turn.
    options.recipe.transform = (flip == u"h" ? TImageTransform::TTransform::horizontalFlip()
                                             : TImageTransform::TTransform::verticalFlip())
                                   .then(options.recipe.transform);
  }
  // With no --entries option, entries are left where they are.
  const QString entries = arguments.isSet(QStringLiteral("entries")) ? arguments.value(QStringLiteral("entries"))
                                                                      : QStringLiteral("leave");
  if (entries == u"follow")
    options.entries = TBatchConvert::Entries::Follow;
  else if (entries == u"copy")
    options.entries = TBatchConvert::Entries::Copy;
  else if (entries != u"leave") {
    context.error(QStringLiteral("convert: --entries takes follow, copy or leave"));
    return kExitFailed;
  }
  options.pattern = arguments.value(QStringLiteral("name"));
  if (arguments.isSet(QStringLiteral("out"))) options.folder = TCliSession::absolute(arguments.value(QStringLiteral("out")));
  options.deleteOriginals = arguments.isSet(QStringLiteral("delete-originals"));
  options.overwrite = arguments.isSet(QStringLiteral("overwrite"));

  TCliSession session(context);
  if (!session.open(true)) return kExitFailed;
  TdmCatalogData& data = session.data();
  // The lossless setting and the quality come from the catalog's settings, and that quality is
  // clamped to 1..100. A --quality value is not clamped here. Non-numeric text becomes 0 and goes
  // on to TBatchConvert::check like any other value.
  options.recipe.lossless = data.settings().readBool({}, QStringLiteral("LosslessSupport"), true);
  options.recipe.quality = qBound(1, data.settings().readInt({}, QStringLiteral("DefaultJPEGQuality"), 85), 100);
  if (arguments.isSet(QStringLiteral("quality"))) {
    bool ok = false;
    options.recipe.quality = arguments.value(QStringLiteral("quality")).toInt(&ok);
    if (!ok) options.recipe.quality = 0;
  }
  // Every option is checked before any source is looked up or written.
  if (const TStatus status = TBatchConvert::check(options); !status) {
    context.error(QStringLiteral("convert: ") + status.message());
    return kExitFailed;
  }

  // A file kept inside the catalog is named by its entry and read from a
  // private copy of its stored bytes.
  QList<TBatchConvert::TSource> sources;
  QStringList temporaries;
  for (const QString& file : arguments.positional()) {
    const QString name = TCliSession::absolute(file);
    int method = -1;
    // The catalog is consulted only when no file exists at the path. A real file always wins over
    // an entry of the same name.
    const qint64 fileID = QFileInfo::exists(name) ? -1 : data.fullNameToFileID(name, &method);
    QString copy;
    // A stored file is read from a temporary copy of its blob. The copy is the path that is read,
    // the original name stays as the name reported, and the flag marks the source as catalogued.
    if (fileID >= 0 && method == TFileStorage::kStored && TFileStorage(data).extractTemporaryBlob(fileID, copy)) {
      temporaries.append(copy);
      sources.append({copy, name, true});
    } else {
      sources.append({name, {}, false});
    }
  }
  // Ctrl+C stops the run between pictures; outputs are whole or absent.
  TQuitSignals quitSignals;
  // Ctrl+C only requests a cancel on the shared progress object. The batch decides where to stop.
  QObject::connect(&quitSignals, &TQuitSignals::quitRequested, &quitSignals, [&context] { context.progress.requestCancel(); });
  TBatchConvert batch(&data, context.progress);
  const TBatchConvert::TReport report = batch.run(sources, options);
  // The temporary copies are removed once the run returns, whether it finished, failed or was
  // cancelled.
  for (const QString& copy : temporaries) QFile::remove(copy);

  QJsonArray results;
  // In text mode, a cancelled file prints only its "not converted" line and skips the message
  // below. In JSON it appears with Done false like any other unconverted file.
  for (const TBatchConvert::TFileResult& file : report.files) {
    if (context.json) {
      QJsonObject object{{QStringLiteral("File"), file.source}, {QStringLiteral("Done"), file.done}};
      if (file.done) {
        object.insert(QStringLiteral("Output"), file.output);
        object.insert(QStringLiteral("Width"), file.size.width());
        object.insert(QStringLiteral("Height"), file.size.height());
        object.insert(QStringLiteral("Lossless"), file.lossless);
      }
      if (!file.message.isEmpty()) object.insert(QStringLiteral("Message"), file.message);
      results.append(object);
    } else if (file.done) {
      context.out << file.source << '\t' << file.output << '\t' << file.size.width() << 'x' << file.size.height()
                  << (file.lossless ? "\tlossless" : "") << '\n';
    } else if (file.cancelled) {
      context.out << "not converted: " << file.source << '\n';
      continue;
    } else {
      context.out << "failed: " << file.source << '\n';
    }
    if (!file.message.isEmpty()) {
      // A taken name is this command's to replace, when asked.
      const bool taken = !file.done && (file.message.endsWith(QStringLiteral(" exists")) ||
                                        file.message.endsWith(QStringLiteral(" is the picture itself")));
      context.error(QStringLiteral("%1: %2%3").arg(file.source, file.message,
                                                   taken ? QStringLiteral(" (--overwrite replaces it)") : QString()));
    }
  }
  if (context.json) context.printJson(QJsonDocument(results));
  if (report.cancelled) context.error(QStringLiteral("convert: cancelled; the pictures not listed as done were not written"));
  // All files converted and no cancel gives kExitDone. Otherwise, failing fewer than all gives
  // kExitSomeFailed. For example, 2 failed of 5 gives kExitSomeFailed, and 5 failed of 5 gives
  // kExitFailed. A cancelled run with no failures still gives kExitSomeFailed unless it has no
  // files at all.
  const int failed = report.failed();
  if (failed == 0 && !report.cancelled) return kExitDone;
  return failed < report.files.size() ? kExitSomeFailed : kExitFailed;
}

// Needs at least one FILE and sets no upper limit (-1).
const TCliCommand kConvert(
    {QStringLiteral("convert"), QStringLiteral("convert pictures to another format, size or turn"),
     QStringLiteral("FILE... --to jpg|png|tiff|webp|bmp [--resize WxH|Wx|xH|N%] [--rotate 90|180|270] [--flip h|v] [--quality N] "
                    "[--out DIR] [--name PATTERN] [--entries follow|copy|leave] [--delete-originals] [--overwrite]"),
     1, -1,
     QList<TCliOption>{
         TCliOption::named("to", "FORMAT", "jpg, jpeg, png, tif, tiff, webp or bmp (the output's extension)"),
         TCliOption::named("resize", "SIZE", "WxH fits the picture in W by H; Wx or xH sets one side; N% scales both"),
         TCliOption::named("rotate", "DEGREES", "90, 180 or 270 degrees clockwise, before the resize"),
         TCliOption::named("flip", "h|v", "flip left to right (h) or top to bottom (v), before the turn"),
         TCliOption::named("quality", "N", "JPEG and WebP quality 1-100 (else \"DefaultJPEGQuality\")"),
         TCliOption::named("out", "DIR", "the output folder, made when missing (else beside each file)"),
         TCliOption::named("name", "PATTERN", "{name}: the file's name without extension; {n}: a number"),
         TCliOption::named("entries", "MODE", "follow (the entry moves to the output), copy or leave (default)"),
         TCliOption::named("delete-originals", "", "move each converted file to the Trash once its output is in place"),
         TCliOption::named("overwrite", "", "replace an existing file of the output's name")},
     QStringLiteral(
         "Each picture is decoded upright, turned, resized (Lanczos) and saved in the\n"
         "format --to names, on one worker per processor core. A JPEG that is only\n"
         "turned keeps its coded blocks when its size allows it (\"LosslessSupport\").\n"
         "PATTERN names the outputs: {name} is the file's name without extension, {n}\n"
         "the first number that gives a free name; a pattern with neither is numbered\n"
         "as TEXT, TEXT_2, TEXT_3, ... The format's extension is added. The default is\n"
         "{name}. A pattern cannot hold \"/\".\n"
         "Every output is written beside its name, synced, read back and renamed into\n"
         "place: Ctrl+C stops the run and leaves no half-written file. A taken name is\n"
         "never replaced without --overwrite; an output onto its own picture (by any\n"
         "spelling) is refused unless --overwrite is given, which then replaces the\n"
         "picture and keeps its entry. GIF and PCX cannot be written.\n"
         "--entries copy gives the output an entry with the file's keywords,\n"
         "description and fields. A file kept inside the catalog is named by its entry\n"
         "and read from the catalog; when its entry follows, its picture is first\n"
         "written back to its folder. --delete-originals moves a file to the Trash only\n"
         "after its output is in place and its entry followed; a catalogued file whose\n"
         "entry was left with it is kept.\n"
         "Exit status: 0 all converted, 1 some failed or the run was cancelled, 2 none.\n"),
     convert});

}  // namespace
