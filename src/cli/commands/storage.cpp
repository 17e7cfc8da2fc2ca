// tallyframe-cli store FILE... | unstore FILE... | thumbs build|clear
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

const char kStoreUsage[] =
    "Usage: tallyframe-cli [--catalog DIR] [--json] store FILE... [OPTIONS]\n\n"
    "Stores the content of catalogued files inside the catalog. Each file is\n"
    "copied in, read back and compared before anything happens to it on disk.\n"
    "Without an option the disk file stays as it is.\n\n"
    "  --rename-original   rename the disk file to an invalid extension (photo.~jp)\n"
    "  --trash-original    move the disk file to the wastebasket\n\n"
    "Exit status: 0 done, 1 some files failed, 2 failed.\n";

const char kUnstoreUsage[] =
    "Usage: tallyframe-cli [--catalog DIR] [--json] [--yes] unstore FILE... [--to FOLDER]\n\n"
    "Writes files stored inside the catalog back to disk, into their own folders\n"
    "(or FOLDER), and makes them linked files again. The stored bytes are removed\n"
    "only once the written file has been synced and compared. An existing file is\n"
    "never replaced: with --yes the stored file gets a free name (photo_2.jpg),\n"
    "otherwise it stays stored.\n\n"
    "Exit status: 0 done, 1 some files failed, 2 failed.\n";

const char kThumbsUsage[] =
    "Usage: tallyframe-cli [--catalog DIR] [--json] thumbs build [--all] [--folder F]...\n"
    "       tallyframe-cli [--catalog DIR] thumbs clear [--optimise]\n"
    "       tallyframe-cli [--catalog DIR] thumbs export FILE OUT.png\n\n"
    "build   makes the catalog's thumbnails of its pictures (files on discs that\n"
    "        are not inserted are skipped); --all replaces existing ones, --folder\n"
    "        limits the run to source folders (repeatable)\n"
    "clear   removes every stored thumbnail; --optimise then compacts the catalog\n"
    "export  writes the catalog's thumbnail of FILE (made first when it has none)\n"
    "        to OUT.png, which must not exist\n\n"
    "Exit status: 0 done, 1 some files failed, 2 failed.\n";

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
  storage.setCollectMessages(true);
  QJsonArray results;
  int failed = 0;
  for (const QString& file : files) {
    const QString name = TCliSession::absolute(file);
    const qint64 fileID = data.fullNameToFileID(name);
    QString problem;
    if (fileID < 0) {
      problem = QStringLiteral("not in the catalog");
    } else {
      const qsizetype before = storage.report().size();
      const TStatus status = storage.changeStorageMethod(fileID, method, folder);
      if (!status) problem = status.message();
      else if (storage.report().size() > before) problem = storage.report().last().mid(2);
    }
    const auto entry = fileID >= 0 ? data.fileEntry(fileID) : std::nullopt;
    const bool done = problem.isEmpty() || (entry && entry->StorageMethod == method);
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
  context.err.flush();
  if (context.json) context.printJson(QJsonDocument(results));
  if (failed == 0) return kExitDone;
  return failed < files.size() ? kExitSomeFailed : kExitFailed;
}

int store(TCliContext& context, const QStringList& arguments) {
  if (context.helpAsked(arguments, kStoreUsage)) return kExitDone;
  QStringList files;
  TFileStorage::AfterInsertion after = TFileStorage::kKeepOriginal;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a == u"--json") context.json = true;
    else if (a == u"--rename-original") after = TFileStorage::kRenameOriginal;
    else if (a == u"--trash-original") after = TFileStorage::kTrashOriginal;
    else if (a.startsWith(QLatin1String("--"))) {
      context.error(QStringLiteral("store: unknown option %1 (see store --help)").arg(a));
      return kExitFailed;
    } else files.append(a);
  }
  if (files.isEmpty()) {
    context.error(QStringLiteral("store needs at least one FILE (see store --help)"));
    return kExitFailed;
  }
  TCliSession session(context);
  if (!session.open(true)) return kExitFailed;
  TFileStorage storage(session.data());
  storage.setAfterInsertion(after);
  return convert(context, files, session, storage, TFileStorage::kStored, {});
}

int unstore(TCliContext& context, const QStringList& arguments) {
  if (context.helpAsked(arguments, kUnstoreUsage)) return kExitDone;
  QStringList files;
  QString folder;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a == u"--json") context.json = true;
    else if (a == u"--to" && i + 1 < arguments.size()) folder = TCliSession::absolute(arguments[++i]);
    else if (a.startsWith(QLatin1String("--to="))) folder = TCliSession::absolute(a.mid(5));
    else if (a.startsWith(QLatin1String("--"))) {
      context.error(QStringLiteral("unstore: unknown option %1 (see unstore --help)").arg(a));
      return kExitFailed;
    } else files.append(a);
  }
  if (files.isEmpty()) {
    context.error(QStringLiteral("unstore needs at least one FILE (see unstore --help)"));
    return kExitFailed;
  }
  TCliSession session(context);
  if (!session.open(true)) return kExitFailed;
  TFileStorage storage(session.data());
  return convert(context, files, session, storage, TFileStorage::kLinked, folder);
}

int exportThumb(TCliContext& context, const QStringList& arguments) {
  if (arguments.size() != 4) {
    context.error(QStringLiteral("thumbs export needs FILE and OUT.png (see thumbs --help)"));
    return kExitFailed;
  }
  const QString out = TCliSession::absolute(arguments[3]);
  if (QFileInfo::exists(out)) {
    context.error(QStringLiteral("%1 already exists; it is not replaced").arg(out));
    return kExitFailed;
  }
  TCliSession session(context);
  if (!session.open()) return kExitFailed;
  const qint64 fileID = session.data().fullNameToFileID(TCliSession::absolute(arguments[2]));
  if (fileID < 0) {
    context.error(QStringLiteral("%1 is not in the catalog").arg(arguments[2]));
    return kExitFailed;
  }
  QImage thumbnail;
  if (!TCatalogThumbs(session.data()).getDBThumb(fileID, thumbnail)) {
    context.error(QStringLiteral("the catalog has no thumbnail of %1").arg(arguments[2]));
    return kExitFailed;
  }
  QSaveFile file(out);
  if (!file.open(QIODevice::WriteOnly) || !thumbnail.save(&file, "PNG") || !file.commit()) {
    context.error(QStringLiteral("%1 could not be written: %2").arg(out, file.errorString()));
    return kExitFailed;
  }
  context.out << out << '\t' << thumbnail.width() << 'x' << thumbnail.height() << '\n';
  return kExitDone;
}

int thumbs(TCliContext& context, const QStringList& arguments) {
  if (context.helpAsked(arguments, kThumbsUsage)) return kExitDone;
  const QString action = arguments.value(1);
  if (action == u"export") return exportThumb(context, arguments);
  bool all = false;
  bool optimise = false;
  QStringList folders;
  for (qsizetype i = 2; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a == u"--json") context.json = true;
    else if (a == u"--all" && action == u"build") all = true;
    else if (a == u"--optimise" && action == u"clear") optimise = true;
    else if (a == u"--folder" && i + 1 < arguments.size() && action == u"build") folders.append(arguments[++i]);
    else {
      context.error(QStringLiteral("thumbs: unexpected argument %1 (see thumbs --help)").arg(a));
      return kExitFailed;
    }
  }
  if (action != u"build" && action != u"clear") {
    context.error(QStringLiteral("thumbs needs build or clear (see thumbs --help)"));
    return kExitFailed;
  }
  TCliSession session(context);
  if (!session.open(true)) return kExitFailed;
  TdmCatalogData& data = session.data();
  TCatalogThumbs catalogThumbs(data);
  if (action == u"clear") return catalogThumbs.clearAllDBThumbs(optimise) ? kExitDone : kExitFailed;

  QList<qint64> pathIDs;
  for (const QString& folder : folders) {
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
  if (result.cancelled) return kExitFailed;
  return result.failed > 0 ? kExitSomeFailed : kExitDone;
}

const TCliCommand kStore("store", "store catalogued files inside the catalog", store);
const TCliCommand kUnstore("unstore", "write stored files back to disk as linked files", unstore);
const TCliCommand kThumbs("thumbs", "build, clear or export the catalog's thumbnails", thumbs);

}  // namespace
