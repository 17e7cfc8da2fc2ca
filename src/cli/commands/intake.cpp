// tallyframe-cli add FILE|FOLDER... | update
#include "TCliCommand.h"
#include "TCliProgress.h"
#include "TCliPrompter.h"
#include "catalog/TCatalogKeywords.h"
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

namespace {

const char kAddUsage[] =
    "Usage: tallyframe-cli [--catalog DIR] [--json] add FILE|FOLDER... [OPTIONS]\n\n"
    "Adds the files of each folder tree to the catalog, as the add-files wizard does:\n"
    "every folder that holds files of the chosen types becomes a source folder and\n"
    "its new files are catalogued. Folders that are source folders already are\n"
    "checked for new files. A single FILE is catalogued by itself; its folder\n"
    "becomes a source folder when it is not one yet.\n\n"
    "  --no-subfolders     only the folders themselves\n"
    "  --types LIST        image,video,sound,common,text,custom,other (default: all\n"
    "                      supported formats)\n"
    "  --keyword K         a default keyword of every folder added (repeatable)\n"
    "  --checksums         compute checksums of the new files\n\n"
    "Folders that cannot be read and names that are not valid UTF-8 are named in\n"
    "the summary as failed; the rest is still added.\n"
    "Exit status: 0 done, 1 some files failed, 2 failed.\n";

const char kUpdateUsage[] =
    "Usage: tallyframe-cli [--catalog DIR] [--json] [--yes] update [OPTIONS]\n\n"
    "Brings the catalog in step with its source folders: refreshes sizes and dates,\n"
    "adds new files (--new) and removes entries of files that are gone (--gone).\n"
    "Without either option both are done. What would be removed is listed; it is\n"
    "removed only with --yes.\n\n"
    "  --new               add references for new files\n"
    "  --gone              remove references for files that no longer exist\n"
    "  --folder F          only this source folder (repeatable; default: all)\n"
    "  --keep-missing      keep entries of hard-disk folders that cannot be located\n\n"
    "Folders that cannot be read, or whose disk is not mounted, are never taken\n"
    "for empty: while one is unavailable nothing is removed.\n"
    "Exit status: 0 done, 1 some items failed or were not removed, 2 failed.\n";

QJsonArray itemsJson(const QList<TScanReport::Item>& items) {
  QJsonArray array;
  for (const TScanReport::Item& item : items)
    array.append(QJsonObject{{QStringLiteral("Name"), item.name}, {QStringLiteral("Reason"), item.reason}});
  return array;
}

int printReport(TCliContext& context, const TScanReport& r, bool ok, const QStringList& folders = {}) {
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
    if (!folders.isEmpty()) object.insert(QStringLiteral("Folders"), QJsonArray::fromStringList(folders));
    context.printJson(QJsonDocument(object));
  } else {
    QTextStream& out = context.out;
    for (const QString& folder : folders) out << "Source folder: " << folder << '\n';
    out << "Added: " << r.added << ", updated: " << r.updated << ", removed: " << r.removed
        << ", skipped: " << r.skipped.size() << ", failed: " << r.failed.size() << '\n';
    for (const TScanReport::Item& item : r.skipped) out << "  skipped " << item.name << ": " << item.reason << '\n';
    for (const TScanReport::Item& item : r.failed) out << "  failed " << item.name << ": " << item.reason << '\n';
    for (const QString& folder : r.unavailable) out << "  unavailable " << folder << '\n';
    for (const QString& folder : r.removedFolders) out << "  removed folder " << folder << '\n';
  }
  if (r.cancelled) return kExitFailed;
  return someFailed ? kExitSomeFailed : kExitDone;
}

// Catalogues single files; naming a file on the command line is consent to
// catalogue its folder.
void addSingleFiles(TdmCatalogData& data, const QStringList& files, TScanReport& report) {
  for (const QString& name : files) {
    const QString folder = data.fixpath(QFileInfo(name).path(), true);
    qint64 pathID = data.pathToPathID(folder);
    if (pathID < 0) pathID = data.insertpath(folder);
    const bool known = pathID > 0 && data.fullNameToFileID(name) >= 0;
    if (known) {
      report.skipped.append({name, QStringLiteral("already in the catalog")});
    } else if (pathID > 0 && data.insertFileIntoDB(name, pathID, true, true) && data.fullNameToFileID(name) >= 0) {
      ++report.added;
    } else {
      report.failed.append({name, QStringLiteral("was not added")});
    }
  }
}

int add(TCliContext& context, const QStringList& arguments) {
  QStringList folders;
  QStringList files;
  QList<TScanReport::Item> missing;
  QStringList types;
  QStringList keywords;
  bool subFolders = true;
  bool checksums = false;
  for (int i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a == u"--help") {
      context.out << kAddUsage;
      return kExitDone;
    }
    if (a == u"--no-subfolders") subFolders = false;
    else if (a == u"--checksums") checksums = true;
    else if (a == u"--json") context.json = true;
    else if (a == u"--types" && i + 1 < arguments.size()) types += arguments[++i].split(u',', Qt::SkipEmptyParts);
    else if (a.startsWith(QLatin1String("--types="))) types += a.mid(8).split(u',', Qt::SkipEmptyParts);
    else if (a == u"--keyword" && i + 1 < arguments.size()) keywords.append(arguments[++i]);
    else if (a.startsWith(QLatin1String("--keyword="))) keywords.append(a.mid(10));
    else if (a.startsWith(QLatin1String("--"))) {
      context.error(QStringLiteral("add: unknown option %1 (see add --help)").arg(a));
      return kExitFailed;
    } else if (a.isEmpty()) {
      // Not the current folder: an empty name is a mistake in a script.
      context.error(QStringLiteral("add: an empty name is not a file or folder"));
      return kExitFailed;
    } else {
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
  }
  if (folders.isEmpty() && files.isEmpty()) {
    if (missing.isEmpty()) context.err << kAddUsage;
    return kExitFailed;
  }

  TCliSession session(context);
  if (checksums) session.overrideSetting(QStringLiteral("CreateCheckSumOnInsert"), QStringLiteral("True"));
  if (!session.open(true)) return kExitFailed;
  TdmCatalogData& data = session.data();

  const QList<TAddDirProcess::FormatChoice> all = TAddDirProcess::formatChoices(session.formats());
  QList<TAddDirProcess::FormatChoice> chosen;
  const QHash<QString, VKLType> names = {{"image", VKLType::Image}, {"video", VKLType::Video},
                                         {"sound", VKLType::Sound}, {"common", VKLType::Common},
                                         {"text", VKLType::Text},   {"custom", VKLType::Custom},
                                         {"other", VKLType::Other}};
  for (const QString& type : types) {
    const auto it = names.constFind(type.trimmed().toLower());
    if (it == names.constEnd()) {
      context.error(QStringLiteral("add: unknown type %1 (image,video,sound,common,text,custom,other)").arg(type));
      return kExitFailed;
    }
    for (const auto& choice : all)
      if (choice.category == *it) chosen.append(choice);
  }
  if (types.isEmpty()) chosen = all;
  if (chosen.isEmpty()) {
    data.prompter().information(QStringLiteral("You have not selected any file types to add!"));
    return kExitFailed;
  }
  const QString mask = TAddDirProcess::scanMask(chosen);

  TScanReport total;
  total.failed = missing;
  addSingleFiles(data, files, total);
  QStringList added;
  bool ok = true;
  for (const QString& folder : folders) {
    TAddDirProcess process(data);
    process.setReuseListings(true);
    const TAddDirProcess::Outcome found = process.discover(folder, subFolders, mask, context.progress);
    if (found == TAddDirProcess::Outcome::Cancelled || found == TAddDirProcess::Outcome::Failed) return kExitFailed;
    if (found == TAddDirProcess::Outcome::Unreadable) total.failed.append({folder, QStringLiteral("cannot be read")});
    if (found != TAddDirProcess::Outcome::Done) continue;
    // Without questions: the drive keeps its own name, and folders that are
    // source folders already are checked for new files.
    if (process.registerFolders(QString(), true, context.progress) != TAddDirProcess::Outcome::Done) {
      ok = false;
      continue;
    }
    TCatalogKeywords defaults(data);
    for (qsizetype i = 0; i < process.pathIDs().size(); ++i)
      for (const QString& keyword : keywords) {
        const qint64 keywordID = defaults.keywordToKeywordID_CanCreate(keyword, QString());
        if (keywordID < 0 || !defaults.addDefaultKeywordsToPathID(process.pathIDs().at(i), keywordID)) ok = false;
      }
    TScanReport report;
    if (!process.addFiles(&report)) ok = false;
    added += process.folders();
    total.added += report.added;
    total.updated += report.updated;
    total.skipped += report.skipped;
    total.failed += report.failed;
    total.unavailable += report.unavailable;
    if (report.cancelled) {
      total.cancelled = true;
      break;
    }
  }
  (void)data.saveDatabase();
  return printReport(context, total, ok, added);
}

int update(TCliContext& context, const QStringList& arguments) {
  bool addNew = false;
  bool gone = false;
  bool keepMissing = false;
  QStringList folders;
  for (int i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a == u"--help") {
      context.out << kUpdateUsage;
      return kExitDone;
    }
    if (a == u"--new") addNew = true;
    else if (a == u"--gone") gone = true;
    else if (a == u"--keep-missing") keepMissing = true;
    else if (a == u"--json") context.json = true;
    else if (a == u"--folder" && i + 1 < arguments.size()) folders.append(arguments[++i]);
    else if (a.startsWith(QLatin1String("--folder="))) folders.append(a.mid(9));
    else {
      context.error(QStringLiteral("update: unexpected argument %1 (see update --help)").arg(a));
      return kExitFailed;
    }
  }
  if (!addNew && !gone) addNew = gone = true;
  for (QString& folder : folders) {
    if (folder.isEmpty()) {
      context.error(QStringLiteral("update: --folder needs a folder name"));
      return kExitFailed;
    }
    folder = TCliSession::absolute(folder);
  }

  TCliSession session(context);
  if (!session.open(true)) return kExitFailed;
  TdmCatalogData& data = session.data();
  TPathIdList list;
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
  scan.setDeletionListPrompt([&](const QStringList& names) {
    if (!context.json) {
      context.err << (context.assumeYes ? "Removing" : "Would remove") << ' ' << names.size()
                  << " references to files that no longer exist:\n";
      for (const QString& name : names) context.err << "  " << name << '\n';
      if (!context.assumeYes) context.err << "Run again with --yes to remove them.\n";
      context.err.flush();
    }
    declined = !context.assumeYes;
    return context.assumeYes;
  });
  TScanOptions options;
  options.addNew = addNew;
  options.removeVanished = gone;
  options.keepMissingHardDiskFolders = keepMissing;
  options.keepUnavailableRemovable = true;
  options.confirm = true;
  TScanReport report;
  const bool ok = scan.updateVKLDatabase(list.toString(), QStringLiteral("*.*"), options, &report);
  (void)data.saveDatabase();
  const int rc = printReport(context, report, ok);
  return rc == kExitDone && declined ? kExitSomeFailed : rc;
}

const TCliCommand kAdd("add", "add files and folder trees to the catalog", add);
const TCliCommand kUpdate("update", "bring the catalog in step with its source folders", update);

}  // namespace
