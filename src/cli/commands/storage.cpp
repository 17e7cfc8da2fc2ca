// tallyframe-cli store FILE... | unstore FILE... | thumbs build|clear|export
#include "TCliCommand.h"
#include "commands/TCliSession.h"
#include "storage/TFileStorage.h"
#include "thumbs/TCatalogThumbs.h"

#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QSaveFile>

namespace {

// Maps the three known storage methods to words for text output; any other value prints "unknown"
// instead of failing.
const char* methodName(int method) {
  switch (method) {
    case TFileStorage::kLinked: return "linked";
    case TFileStorage::kStored: return "stored";
    case TFileStorage::kFalseExtension: return "false extension";
    default: return "unknown";
  }
}

// Runs one conversion over the named files and prints what became of each.
int convert(TCliContext& context, const QStringList& files, TCliSession& session, TFileStorage& storage,
            int method, const QString& folder) {
  TdmCatalogData& data = session.data();
  // Messages are collected so that a conversion's complaint can be read from report() below
  // instead of being lost.
  storage.setCollectMessages(true);
  QJsonArray results;
  int failed = 0;
  for (const QString& file : files) {
    // Names are made absolute before lookup, so a relative FILE is resolved against the current
    // directory; a name not found gives a negative FileID.
    const QString name = TCliSession::absolute(file);
    const qint64 fileID = data.fullNameToFileID(name);
    QString problem;
    if (fileID < 0) {
      problem = QStringLiteral("not in the catalog");
    } else {
      // The report size is taken before the call so that only a message added by this conversion
      // is used; mid(2) drops the first two characters of that message before it is shown.
      const qsizetype before = storage.report().size();
      const TStatus status = storage.changeStorageMethod(fileID, method, folder);
      if (!status) problem = status.message();
      else if (storage.report().size() > before) problem = storage.report().last().mid(2);
    }
    // The entry is read after the change, so its StorageMethod reflects what the conversion
    // actually did.
    const auto entry = fileID >= 0 ? data.fileEntry(fileID) : std::nullopt;
    // A file counts as done when there was no problem, or when it ended up with the target method
    // anyway. For example, a report note left by a successful store still counts as done, while
    // "not in the catalog" never does.
    const bool done = problem.isEmpty() || (entry && entry->StorageMethod == method);
    // Every problem goes to stderr, even for a file that counts as done, so stdout keeps one line
    // per file.
    if (!problem.isEmpty()) context.err << "tallyframe-cli: " << problem << '\n';
    if (!done) ++failed;
    if (context.json) {
      QJsonObject object{{QStringLiteral("File"), name}, {QStringLiteral("Done"), done}};
      if (entry) {
        object.insert(QStringLiteral("FileID"), entry->FileID);
        object.insert(QStringLiteral("Filename"), entry->Filename);
        object.insert(QStringLiteral("Path"), entry->Path);
        object.insert(QStringLiteral("StorageMethod"), entry->StorageMethod);
      }
      if (!problem.isEmpty()) object.insert(QStringLiteral("Message"), problem);
      results.append(object);
    } else if (entry) {
      context.out << (done ? "" : "failed: ") << entry->fullName() << '\t' << methodName(entry->StorageMethod) << '\n';
    } else {
      context.out << "failed: " << name << '\n';
    }
  }
  // stderr is flushed before the JSON array is printed, so the messages do not interleave with it
  // on a shared terminal.
  context.err.flush();
  if (context.json) context.printJson(QJsonDocument(results));
  if (failed == 0) return kExitDone;
  // With 3 files and 1 failure the result is kExitSomeFailed; with 3 of 3 failing it is
  // kExitFailed.
  return failed < files.size() ? kExitSomeFailed : kExitFailed;
}

int store(TCliContext& context, const TCliArguments& arguments) {
  TFileStorage::AfterInsertion after = TFileStorage::kKeepOriginal;
  // Both options at once are refused before the catalog is opened, so the conflict costs no
  // catalog work.
  if (arguments.isSet(QStringLiteral("rename-original")) && arguments.isSet(QStringLiteral("trash-original"))) {
    context.error(QStringLiteral("store: --rename-original and --trash-original exclude each other"));
    return kExitFailed;
  }
  if (arguments.isSet(QStringLiteral("rename-original"))) after = TFileStorage::kRenameOriginal;
  if (arguments.isSet(QStringLiteral("trash-original"))) after = TFileStorage::kTrashOriginal;
  TCliSession session(context);
  // Opened with true, as are the other commands here that change the catalog; search and thumbs
  // export use the plain form.
  if (!session.open(true)) return kExitFailed;
  TFileStorage storage(session.data());
  storage.setAfterInsertion(after);
  // An empty folder is passed: storing needs no target folder.
  return convert(context, arguments.positional(), session, storage, TFileStorage::kStored, {});
}

int unstore(TCliContext& context, const TCliArguments& arguments) {
  const QString to = arguments.value(QStringLiteral("to"));
  // An empty --to stays an empty QString, which convert passes on unchanged; otherwise the folder
  // is made absolute against the current directory.
  const QString folder = to.isEmpty() ? QString() : TCliSession::absolute(to);
  TCliSession session(context);
  if (!session.open(true)) return kExitFailed;
  TFileStorage storage(session.data());
  return convert(context, arguments.positional(), session, storage, TFileStorage::kLinked, folder);
}

int thumbsExport(TCliContext& context, const TCliArguments& arguments) {
  // Argument 1 is OUT.png. It is checked before the catalog is opened, so an existing file stops
  // the command without any catalog work.
  const QString out = TCliSession::absolute(arguments.at(1));
  if (QFileInfo::exists(out)) {
    context.error(QStringLiteral("%1 already exists; it is not replaced").arg(out));
    return kExitFailed;
  }
  TCliSession session(context);
  if (!session.open()) return kExitFailed;
  const qint64 fileID = session.data().fullNameToFileID(TCliSession::absolute(arguments.at(0)));
  if (fileID < 0) {
    context.error(QStringLiteral("%1 is not in the catalog").arg(arguments.at(0)));
    return kExitFailed;
  }
  QImage thumbnail;
  // Any false from getDBThumb is reported as the catalog having no thumbnail.
  if (!TCatalogThumbs(session.data()).getDBThumb(fileID, thumbnail)) {
    context.error(QStringLiteral("the catalog has no thumbnail of %1").arg(arguments.at(0)));
    return kExitFailed;
  }
  // QSaveFile writes to a temporary file and only commit() puts it at out, so a failed open, save
  // or commit leaves nothing at out. The short-circuit skips the save when open fails.
  QSaveFile file(out);
  if (!file.open(QIODevice::WriteOnly) || !thumbnail.save(&file, "PNG") || !file.commit()) {
    context.error(QStringLiteral("%1 could not be written: %2").arg(out, file.errorString()));
    return kExitFailed;
  }
  context.out << out << '\t' << thumbnail.width() << 'x' << thumbnail.height() << '\n';
  return kExitDone;
}

int thumbsClear(TCliContext& context, const TCliArguments& arguments) {
  TCliSession session(context);
  if (!session.open(true)) return kExitFailed;
  // --optimise is handed straight to clearAllDBThumbs; its boolean result alone picks the exit
  // code.
  return TCatalogThumbs(session.data()).clearAllDBThumbs(arguments.isSet(QStringLiteral("optimise"))) ? kExitDone
                                                                                                       : kExitFailed;
}

int thumbsBuild(TCliContext& context, const TCliArguments& arguments) {
  const bool all = arguments.isSet(QStringLiteral("all"));
  const QStringList folders = arguments.values(QStringLiteral("folder"));
  TCliSession session(context);
  if (!session.open(true)) return kExitFailed;
  TdmCatalogData& data = session.data();
  TCatalogThumbs catalogThumbs(data);

  QList<qint64> pathIDs;
  for (const QString& folder : folders) {
    // Each folder is made absolute and passed through fixpath before lookup. The first unknown
    // folder stops the command before any thumbnail is made. With no --folder the list stays empty
    // and goes to createDBThumbs as is.
    const qint64 pathID = data.pathToPathID(data.fixpath(TCliSession::absolute(folder), true));
    if (pathID < 0) {
      context.error(QStringLiteral("%1 is not a source folder of the catalog").arg(folder));
      return kExitFailed;
    }
    pathIDs.append(pathID);
  }
  const TCatalogThumbs::TBuildResult result = catalogThumbs.createDBThumbs(pathIDs, all);
  if (context.json)
    context.printJson(QJsonDocument(QJsonObject{{QStringLiteral("Made"), result.made},
                                                {QStringLiteral("Failed"), result.failed},
                                                {QStringLiteral("Cancelled"), result.cancelled}}));
  else
    context.out << "Thumbnails made: " << result.made << ", failed: " << result.failed
                << (result.cancelled ? " (cancelled)" : "") << '\n';
  // Cancellation outranks failures: a cancelled build with zero failures still gives kExitFailed.
  if (result.cancelled) return kExitFailed;
  return result.failed > 0 ? kExitSomeFailed : kExitDone;
}

const TCliCommand kStore(
    {QStringLiteral("store"), QStringLiteral("store catalogued files inside the catalog"),
     QStringLiteral("FILE... [--rename-original|--trash-original]"), 1, -1,
     {{{QStringLiteral("rename-original")}, {},
       QStringLiteral("rename the disk file to an invalid extension (photo.~jp)")},
      {{QStringLiteral("trash-original")}, {}, QStringLiteral("move the disk file to the trash")}},
     QStringLiteral("Each file is copied into the catalog, read back and compared before anything\n"
                    "happens to it on disk. Without an option the disk file stays as it is.\n"),
     store});
const TCliCommand kUnstore(
    {QStringLiteral("unstore"), QStringLiteral("write stored files back to disk as linked files"),
     QStringLiteral("FILE... [--to FOLDER]"), 1, -1,
     {{{QStringLiteral("to")}, QStringLiteral("FOLDER"), QStringLiteral("write the files into FOLDER")}},
     QStringLiteral("Files are written into their own folders (or FOLDER) and become linked files\n"
                    "again. The stored bytes are removed only once the written file has been synced\n"
                    "and compared. An existing file is never replaced: with --yes the stored file\n"
                    "gets a free name (photo_2.jpg), otherwise it stays stored.\n"),
     unstore});
// Built from only a name and a description, with no handler, unlike the "thumbs ..." subcommands
// below.
const TCliCommand kThumbs(QStringLiteral("thumbs"), QStringLiteral("build, clear or export the catalog's thumbnails"));
const TCliCommand kThumbsBuild(
    {QStringLiteral("thumbs build"), QStringLiteral("make the catalog's thumbnails of its pictures"),
     QStringLiteral("[--all] [--folder F]..."), 0, 0,
     {{{QStringLiteral("all")}, {}, QStringLiteral("replace existing thumbnails too")},
      {{QStringLiteral("folder")}, QStringLiteral("F"), QStringLiteral("only the source folder F (repeatable)")}},
     QStringLiteral("Files on discs that are not inserted are skipped.\n"), thumbsBuild});
const TCliCommand kThumbsClear({QStringLiteral("thumbs clear"), QStringLiteral("remove every stored thumbnail"),
                                QStringLiteral("[--optimise]"), 0, 0,
                                {{{QStringLiteral("optimise")}, {}, QStringLiteral("then compact the catalog")}}, {},
                                thumbsClear});
const TCliCommand kThumbsExport(
    {QStringLiteral("thumbs export"), QStringLiteral("write the catalog's thumbnail of a file to a new PNG"),
     QStringLiteral("FILE OUT.png"), 2, 2, {},
     QStringLiteral("The thumbnail is made first when the catalog has none. OUT.png must not exist.\n"),
     thumbsExport});

}  // namespace
