// tallyframe-cli add FILE|FOLDER... | update
#include "TCliCommand.h"
#include "TCliProgress.h"
#include "TCliPrompter.h"
#include "catalog/TCatalogKeywords.h"
#include "catalog/TRecordDialogs.h"
#include "catalog/TdmCatalogData.h"
#include "commands/TCliSession.h"
#include "formats/TFormatRegistry.h"
#include "intake/TAddDirProcess.h"
#include "intake/TFolderScan.h"
#include "intake/TPathIdList.h"
#include "intake/TScanReport.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace {

// Builds one JSON object with the keys Name and Reason for each item, in list order. An empty list
// gives an empty array.
QJsonArray itemsJson(const QList<TScanReport::Item>& items) {
  QJsonArray array;
  for (const TScanReport::Item& item : items)
    array.append(QJsonObject{{QStringLiteral("Name"), item.name}, {QStringLiteral("Reason"), item.reason}});
  return array;
}

// Items of one kind: each with --verbose (and failures always), otherwise one
// line per reason with its count and the first name.
void printItems(TCliContext& context, const QString& what, const QList<TScanReport::Item>& items) {
  // With --verbose, or for failures, every item gets its own line in list order. The grouped form
  // below is used only for other kinds when --verbose is not set.
  if (context.verbose || what == u"failed") {
    for (const TScanReport::Item& item : items) context.out << "  " << what << ' ' << item.name << ": " << item.reason << '\n';
    return;
  }
  // The reasons list keeps the order in which each reason first appears, because the order of
  // QHash keys is not fixed. For example, items (a: too small), (b: unsupported), (c: too small)
  // print "skipped 2 files: too small (a, ...)" and then "skipped b: unsupported".
  QStringList reasons;
  QHash<QString, QList<QString>> names;
  for (const TScanReport::Item& item : items) {
    if (!names.contains(item.reason)) reasons << item.reason;
    names[item.reason] << item.name;
  }
  for (const QString& reason : reasons) {
    // A reason shared by several items names only the first of them. A reason held by one item is
    // printed like a verbose line.
    const QList<QString>& list = names[reason];
    if (list.size() == 1)
      context.out << "  " << what << ' ' << list.first() << ": " << reason << '\n';
    else
      context.out << "  " << what << ' ' << list.size() << " files: " << reason << " (" << list.first()
                  << ", ...; --verbose names them all)\n";
  }
}

// Prints the report as one JSON object or as text, then maps it to an exit status. The folders
// list is given only by add, so update's output never has the Folders key or any "Source folder"
// lines.
int printReport(TCliContext& context, const TScanReport& r, bool ok, const QStringList& folders = {}) {
  // A partial failure is any failed item, any unavailable folder, or ok being false.
  const bool someFailed = !r.failed.isEmpty() || !r.unavailable.isEmpty() || !ok;
  if (context.json) {
    QJsonObject object{{QStringLiteral("Added"), r.added},
                       {QStringLiteral("Updated"), r.updated},
                       {QStringLiteral("Removed"), r.removed},
                       {QStringLiteral("Retyped"), r.retyped},
                       {QStringLiteral("Skipped"), itemsJson(r.skipped)},
                       {QStringLiteral("Failed"), itemsJson(r.failed)},
                       {QStringLiteral("Unavailable"), QJsonArray::fromStringList(r.unavailable)},
                       {QStringLiteral("RemovedFolders"), QJsonArray::fromStringList(r.removedFolders)},
                       {QStringLiteral("WouldRemove"), QJsonArray::fromStringList(r.wouldRemove)},
                       {QStringLiteral("Cancelled"), r.cancelled}};
    // The Folders key is left out entirely when no folder was added, rather than written as an
    // empty array.
    if (!folders.isEmpty()) object.insert(QStringLiteral("Folders"), QJsonArray::fromStringList(folders));
    context.printJson(QJsonDocument(object));
  } else {
    QTextStream& out = context.out;
    // --quiet drops the counts, the skipped items and the folder lines, but not the failures
    // printed below.
    if (!context.quiet) {
      for (const QString& folder : folders) out << "Source folder: " << folder << '\n';
      out << "Added: " << r.added << ", updated: " << r.updated << ", removed: " << r.removed
          << ", skipped: " << r.skipped.size() << ", failed: " << r.failed.size() << '\n';
      printItems(context, QStringLiteral("skipped"), r.skipped);
      for (const QString& folder : r.unavailable) out << "  unavailable " << folder << '\n';
      for (const QString& folder : r.removedFolders) out << "  removed folder " << folder << '\n';
    }
    // Failures are errors: they are named even with --quiet.
    printItems(context, QStringLiteral("failed"), r.failed);
  }
  // Cancelling wins over everything else: a cancelled run exits with kExitFailed even when nothing
  // failed.
  if (r.cancelled) return kExitFailed;
  return someFailed ? kExitSomeFailed : kExitDone;
}

// Catalogues single files; naming a file on the command line is consent to
// catalogue its folder, unless the file is of a type the catalog does not take.
void addSingleFiles(TdmCatalogData& data, const TFormatRegistry& formats, const QStringList& files,
                    TScanReport& report) {
  // Each name is handled on its own. One failing file does not stop the rest, and every name ends
  // up in exactly one of added, skipped or failed.
  for (const QString& name : files) {
    // The insertion says why a file of another type is not taken.
    const bool supported = formats.checkformatsupported(name, true, TFormatRegistry::kCanCatalog);
    // The file's parent folder is normalised by fixpath before it is looked up or inserted, so it
    // matches the form the catalog stores.
    const QString folder = data.fixpath(QFileInfo(name).path(), true);
    // Folder names as keywords start at the file's own folder.
    data.setKeywordRoot(folder);
    // The folder is inserted as a path only for a supported file. For an unsupported file in an
    // unknown folder, pathID stays negative.
    qint64 pathID = data.pathToPathID(folder);
    if (pathID < 0 && supported) pathID = data.insertpath(folder);
    // A file counts as already known only when its folder has a positive ID and the file's name
    // already resolves to a FileID.
    const bool known = pathID > 0 && data.fullNameToFileID(name) >= 0;
    if (known) {
      report.skipped.append({name, QStringLiteral("already in the catalog")});
    } else if ((pathID > 0 || !supported) && data.insertFileIntoDB(name, pathID, true, true) &&
               data.fullNameToFileID(name) >= 0) {
      ++report.added;
    } else if (data.insertionRejectedAsDuplicate()) {
      report.skipped.append({name, QStringLiteral("has the same bytes as a catalogued file")});
    } else {
      report.failed.append({name, QStringLiteral("was not added")});
    }
  }
  // Cleared so that folder names found later are not taken as keywords from this root.
  data.setKeywordRoot(QString());
}

// Sorts the names into files and folders, opens the catalog with the chosen checksum settings, and
// catalogues the single files first. Each folder tree is then discovered, registered and filled,
// and the summed report is printed.
int add(TCliContext& context, const TCliArguments& arguments) {
  QStringList folders;
  QStringList files;
  QList<TScanReport::Item> missing;
  QStringList types;
  // --types may be repeated and each value may list several types. For example, "--types
  // image,video --types sound" yields three types, and empty pieces such as in "image,," are
  // dropped.
  for (const QString& list : arguments.values(QStringLiteral("types"))) types += list.split(u',', Qt::SkipEmptyParts);
  const QStringList keywords = arguments.values(QStringLiteral("keyword"));
  const bool subFolders = !arguments.isSet(QStringLiteral("no-subfolders"));
  const bool checksums = arguments.isSet(QStringLiteral("checksums"));
  // Names are made absolute before the test for folder or file. Names that are neither are
  // collected as failures, and the rest go on.
  for (const QString& a : arguments.positional()) {
    if (a.isEmpty()) {
      // Not the current folder: an empty name is a mistake in a script.
      context.error(QStringLiteral("add: an empty name is not a file or folder"));
      return kExitFailed;
    }
    const QString name = TCliSession::absolute(a);
    if (QFileInfo(name).isDir()) {
      folders.append(name);
    } else if (QFileInfo(name).isFile()) {
      files.append(name);
    } else {
      // Reported and counted; the other names are still added.
      context.error(QStringLiteral("%1 is not a file or folder").arg(a));
      missing.append({a, QStringLiteral("is not a file or folder")});
    }
  }
  // Reached only when every name was empty-free but missing. Each one has already been reported,
  // and no session is opened.
  if (folders.isEmpty() && files.isEmpty()) {
    return kExitFailed;
  }

  TCliSession session(context);
  // The conflicting options are checked before the catalog is opened, so a rejected run changes
  // nothing.
  if (checksums && arguments.isSet(QStringLiteral("no-checksums"))) {
    context.error(QStringLiteral("add: --checksums and --no-checksums exclude each other"));
    return kExitFailed;
  }
  // The overrides must be set before session.open, because they are the settings the insertions of
  // this run read.
  if (checksums) session.overrideSetting(QStringLiteral("CreateCheckSumOnInsert"), QStringLiteral("True"));
  if (arguments.isSet(QStringLiteral("no-checksums"))) {
    // Names, sizes and dates only: no file is read.
    session.overrideSetting(QStringLiteral("CreateCheckSumOnInsert"), QStringLiteral("False"));
    session.overrideSetting(QStringLiteral("CheckCheckSumOnInsert"), QStringLiteral("False"));
  }
  if (!session.open(true)) return kExitFailed;
  TdmCatalogData& data = session.data();
  // A file found to be a duplicate is trashed only on --delete-duplicates,
  // or when a person at the terminal says so to that very question.
  TPrompterRecordDialogs dialogs(context.prompter, arguments.isSet(QStringLiteral("delete-duplicates"))
                                                       ? TPrompterRecordDialogs::DeleteDuplicates::Always
                                                       : TPrompterRecordDialogs::DeleteDuplicates::Ask);
  data.setRecordDialogs(&dialogs);

  // All format choices the registry offers. --types only narrows this list by category.
  const QList<TAddDirProcess::FormatChoice> all = TAddDirProcess::formatChoices(session.formats());
  QList<TAddDirProcess::FormatChoice> chosen;
  const QHash<QString, VKLType> names = {{"image", VKLType::Image}, {"video", VKLType::Video},
                                         {"sound", VKLType::Sound}, {"common", VKLType::Common},
                                         {"text", VKLType::Text},   {"custom", VKLType::Custom},
                                         {"other", VKLType::Other}};
  for (const QString& type : types) {
    // Type names are matched after trimming and lower-casing, so " Image" selects VKLType::Image.
    // An unknown name ends the command before anything is added.
    const auto it = names.constFind(type.trimmed().toLower());
    if (it == names.constEnd()) {
      context.error(QStringLiteral("add: unknown type %1 (image,video,sound,common,text,custom,other)").arg(type));
      return kExitFailed;
    }
    for (const auto& choice : all)
      if (choice.category == *it) chosen.append(choice);
  }
  // Without --types every format choice is used.
  if (types.isEmpty()) chosen = all;
  // This is empty when the chosen categories have no format choice, or when the registry offers
  // none at all.
  if (chosen.isEmpty()) {
    data.prompter().information(QStringLiteral("You have not selected any file types to add!"));
    return kExitFailed;
  }
  // The scan mask is built only from the chosen formats, so folder discovery sees only files of
  // those types.
  const QString mask = TAddDirProcess::scanMask(chosen);

  TScanReport total;
  // Names that were neither file nor folder start the failed list of the total report.
  total.failed = missing;
  addSingleFiles(data, session.formats(), files, total);
  QStringList added;
  bool ok = true;
  // Each folder gets a fresh TAddDirProcess. The folders are handled in command-line order.
  for (const QString& folder : folders) {
    TAddDirProcess process(data);
    process.setReuseListings(true);
    const TAddDirProcess::Outcome found = process.discover(folder, subFolders, mask, context.progress);
    // A cancelled or failed discovery returns at once, before the catalog is saved and before any
    // report is printed.
    if (found == TAddDirProcess::Outcome::Cancelled || found == TAddDirProcess::Outcome::Failed) return kExitFailed;
    // An unreadable folder is recorded as failed. Like any other outcome that is not Done, it
    // skips to the next folder.
    if (found == TAddDirProcess::Outcome::Unreadable) total.failed.append({folder, QStringLiteral("cannot be read")});
    if (found != TAddDirProcess::Outcome::Done) continue;
    // Without questions: the drive keeps its own name, and folders that are
    // source folders already are checked for new files.
    if (process.registerFolders(QString(), true, context.progress) != TAddDirProcess::Outcome::Done) {
      ok = false;
      continue;
    }
    // Every --keyword is looked up, or created when missing, once for each path ID the discovery
    // produced. It then becomes that path's default keyword, and a failure only marks the run as
    // not ok.
    TCatalogKeywords defaults(data);
    for (qsizetype i = 0; i < process.pathIDs().size(); ++i)
      for (const QString& keyword : keywords) {
        const qint64 keywordID = defaults.keywordToKeywordID_CanCreate(keyword, QString());
        if (keywordID < 0 || !defaults.addDefaultKeywordsToPathID(process.pathIDs().at(i), keywordID)) ok = false;
      }
    TScanReport report;
    if (!process.addFiles(&report)) ok = false;
    // The folders of this process are collected so that the summary can name them as source
    // folders.
    added += process.folders();
    // Only these fields are summed. removed, retyped, removedFolders and wouldRemove keep their
    // empty starting values in the total.
    total.added += report.added;
    total.updated += report.updated;
    total.skipped += report.skipped;
    total.failed += report.failed;
    total.unavailable += report.unavailable;
    // A cancel during addFiles stops the remaining folders. The catalog is still saved and the
    // report printed, and printReport then returns kExitFailed.
    if (report.cancelled) {
      total.cancelled = true;
      break;
    }
  }
  (void)data.saveDatabase();
  // The save's result is ignored, so the exit status comes only from the report and ok.
  return printReport(context, total, ok, added);
}

// Refreshes the chosen source folders, or all of them, by running one TFolderScan. Deletions go
// through a prompt that acts only with --yes, then the catalog is saved and the report printed.
int update(TCliContext& context, const TCliArguments& arguments) {
  bool addNew = arguments.isSet(QStringLiteral("new"));
  bool gone = arguments.isSet(QStringLiteral("gone"));
  const bool keepMissing = arguments.isSet(QStringLiteral("keep-missing"));
  QStringList folders = arguments.values(QStringLiteral("folder"));
  // Neither --new nor --gone means both. Giving one of them turns the other off.
  if (!addNew && !gone) addNew = gone = true;
  for (QString& folder : folders) {
    if (folder.isEmpty()) {
      context.error(QStringLiteral("update: --folder needs a folder name"));
      return kExitFailed;
    }
    // Folders are only made absolute here. Unlike default-keywords, no fixpath is applied before
    // the lookup.
    folder = TCliSession::absolute(folder);
  }

  TCliSession session(context);
  if (!session.open(true)) return kExitFailed;
  TdmCatalogData& data = session.data();
  TPathIdList list;
  // A single unknown --folder ends the command before any scan. Without --folder the list stays
  // empty.
  for (const QString& folder : folders) {
    const qint64 pathID = data.pathToPathID(folder);
    if (pathID < 0) {
      context.error(QStringLiteral("%1 is not a source folder").arg(folder));
      return kExitFailed;
    }
    list.append(pathID);
  }
  // The deletion list is printed; it is acted on only with --yes.
  bool declined = false;
  TFolderScan scan(data);
  // The scan calls this with the names it would remove, and the returned value decides whether
  // they are removed.
  scan.setDeletionListPrompt([&](const QStringList& names) {
    if (!context.json) {
      context.err << (context.assumeYes ? "Removing" : "Would remove") << ' ' << names.size()
                  << " references to files that no longer exist:\n";
      // A long list is cut short unless --verbose asks for every name.
      const qsizetype shown = context.verbose ? names.size() : std::min<qsizetype>(names.size(), 10);
      for (qsizetype i = 0; i < shown; ++i) context.err << "  " << names[i] << '\n';
      if (shown < names.size()) context.err << "  ... and " << names.size() - shown << " more (--verbose names them)\n";
      if (!context.assumeYes) context.err << "Run again with --yes to remove them.\n";
      context.err.flush();
    }
    // This is set even with --json, where nothing is printed. A withheld deletion therefore always
    // lowers the exit status.
    declined = !context.assumeYes;
    return context.assumeYes;
  });
  TScanOptions options;
  options.addNew = addNew;
  options.removeVanished = gone;
  options.keepMissingHardDiskFolders = keepMissing;
  // Entries on removable media that are not mounted are always kept, whatever the options say.
  options.keepUnavailableRemovable = true;
  options.confirm = true;
  TScanReport report;
  // The mask "*.*" is passed as is, so update does not narrow by file type the way add does.
  const bool ok = scan.updateVKLDatabase(list.toString(), QStringLiteral("*.*"), options, &report);
  (void)data.saveDatabase();
  const int rc = printReport(context, report, ok);
  // A run that would have been clean but had its deletions withheld exits with kExitSomeFailed,
  // signalling that work is left undone.
  return rc == kExitDone && declined ? kExitSomeFailed : rc;
}

// The numbers after the usage line bound the positional arguments: at least one name, with -1 for
// any number.
const TCliCommand kAdd(
    {QStringLiteral("add"), QStringLiteral("add files and folder trees to the catalog"),
     QStringLiteral("FILE|FOLDER... [--no-subfolders] [--types LIST] [--keyword K]... [--checksums|--no-checksums] [--delete-duplicates]"), 1, -1,
     {{{QStringLiteral("no-subfolders")}, {}, QStringLiteral("only the folders themselves")},
      {{QStringLiteral("types")}, QStringLiteral("LIST"),
       QStringLiteral("image,video,sound,common,text,custom,other (default: all supported)")},
      {{QStringLiteral("keyword")}, QStringLiteral("K"), QStringLiteral("a default keyword of every folder added (repeatable)")},
      {{QStringLiteral("checksums")}, {}, QStringLiteral("compute checksums of the new files")},
      {{QStringLiteral("no-checksums")}, {},
       QStringLiteral("read no file: no checksums and no duplicate check for this run")},
      {{QStringLiteral("delete-duplicates")}, {},
       QStringLiteral("move a new file that is not added as a duplicate to the trash")}},
     QStringLiteral(
         "Adds the files of each folder tree, as the add-files wizard does: every folder\n"
         "that holds files of the chosen types becomes a source folder and its new files\n"
         "are catalogued. Folders that are source folders already are checked for new\n"
         "files. A single FILE is catalogued by itself; its folder becomes a source folder\n"
         "when it is not one yet.\n\n"
         "With the duplicate check on (the setting CheckCheckSumOnInsert), a file whose\n"
         "bytes equal those of a catalogued file is asked about; without a terminal it is\n"
         "not added. It is moved to the trash only with --delete-duplicates (after its\n"
         "bytes were compared) or when a person answers yes to exactly that question;\n"
         "--yes never does.\n\n"
         "Folders that cannot be read and names that are not valid UTF-8 are named in the\n"
         "summary as failed; the rest is still added.\n"),
     add});
// Takes no positional arguments. Folders are given only through --folder.
const TCliCommand kUpdate(
    {QStringLiteral("update"), QStringLiteral("bring the catalog in step with its source folders"),
     QStringLiteral("[--new] [--gone] [--folder F]... [--keep-missing]"), 0, 0,
     {{{QStringLiteral("new")}, {}, QStringLiteral("add entries for new files")},
      {{QStringLiteral("gone")}, {}, QStringLiteral("remove entries of files that no longer exist")},
      {{QStringLiteral("folder")}, QStringLiteral("FOLDER"), QStringLiteral("only this source folder (repeatable)")},
      {{QStringLiteral("keep-missing")}, {}, QStringLiteral("keep entries of hard-disk folders that cannot be found")}},
     QStringLiteral("Refreshes sizes and dates, adds new files (--new) and removes entries of files\n"
                    "that are gone (--gone); without either option both are done. What would be\n"
                    "removed is listed; it is removed only with --yes. Only entries are removed,\n"
                    "never files. Folders that cannot be read, or whose disk is not mounted, are\n"
                    "never taken for empty: while one is unavailable nothing is removed.\n"),
     update});

}  // namespace
