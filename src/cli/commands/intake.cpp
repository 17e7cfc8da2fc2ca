// tallyframe-cli add FOLDER... | update
#include "TCliCommand.h"
#include "TCliProgress.h"
#include "TCliPrompter.h"
#include "catalog/TdmCatalogData.h"
#include "formats/TFormatRegistry.h"
#include "intake/TAddDirProcess.h"
#include "intake/TPathIdList.h"
#include "intake/TScanReport.h"
#include "platform/TAppFolders.h"
#include "platform/TSettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

namespace {

const char kAddUsage[] =
    "Usage: tallyframe-cli [--catalog DIR] [--json] add FOLDER... [OPTIONS]\n\n"
    "Adds the files of each folder tree to the catalog, as the add-files wizard does:\n"
    "every folder that holds files of the chosen types becomes a source folder and\n"
    "its new files are catalogued. Folders that are source folders already are\n"
    "checked for new files.\n\n"
    "  --no-subfolders     only the folders themselves\n"
    "  --types LIST        image,video,sound,common,text,custom,other (default: all\n"
    "                      supported formats)\n"
    "  --keyword K         a default keyword of every folder added (repeatable)\n"
    "  --checksums         compute checksums of the new files\n\n"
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

// Settings as the user keeps them, with a few values changed for this run only.
class TRunSettings final : public TSettingsStore {
public:
  explicit TRunSettings(TSettingsStore& base) : mBase(base) {}
  void override(const QString& name, const QString& value) { mOverrides.insert(name, value); }

  bool contains(const QString& group, const QString& name) const override {
    return (group.isEmpty() && mOverrides.contains(name)) || mBase.contains(group, name);
  }
  QString readString(const QString& group, const QString& name, const QString& defaultValue) const override {
    if (group.isEmpty() && mOverrides.contains(name)) return mOverrides.value(name);
    return mBase.readString(group, name, defaultValue);
  }
  void writeString(const QString& group, const QString& name, const QString& value) override {
    if (group.isEmpty() && mOverrides.contains(name)) return;
    mBase.writeString(group, name, value);
  }
  void remove(const QString& group, const QString& name) override { mBase.remove(group, name); }
  void removeGroup(const QString& group) override { mBase.removeGroup(group); }
  QStringList names(const QString& group) const override { return mBase.names(group); }
  TStatus sync() override { return mBase.sync(); }

private:
  TSettingsStore& mBase;
  QHash<QString, QString> mOverrides;
};

// An open catalog with the format settings loaded, for one command.
struct Session {
  TFileSettingsStore file;
  TRunSettings settings{file};
  TFormatRegistry formats;
  std::unique_ptr<TdmCatalogData> data;

  bool open(TCliContext& context) {
    data = std::make_unique<TdmCatalogData>(settings, context.prompter, context.progress);
    const QStringList arguments =
        context.catalogDir.isEmpty() ? QStringList() : QStringList{QStringLiteral("/db:") + context.catalogDir};
    const QString dir = TdmCatalogData::resolveStartDirectory(arguments, settings, TCatalogPaths::standard());
    if (!data->dmCatalogDataCreate({QStringLiteral("/db:") + dir})) {
      context.error(QStringLiteral("No catalog could be opened in %1").arg(dir));
      return false;
    }
    (void)formats.loadAtStartUp(settings, context.prompter, TAppFolders::programData() + QStringLiteral("/formats.sdl"),
                                false);
    data->setFormatRegistry(&formats);
    return data->dbEditingCheck(QStringLiteral("this command"));
  }
};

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

int add(TCliContext& context, const QStringList& arguments) {
  QStringList folders;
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
    } else folders.append(QFileInfo(a).absoluteFilePath());
  }
  if (folders.isEmpty()) {
    context.err << kAddUsage;
    return kExitFailed;
  }
  for (const QString& folder : folders) {
    if (!QFileInfo(folder).isDir()) {
      context.error(QStringLiteral("%1 is not a folder").arg(folder));
      return kExitFailed;
    }
  }

  Session session;
  if (checksums) session.settings.override(QStringLiteral("CreateCheckSumOnInsert"), QStringLiteral("True"));
  if (!session.open(context)) return kExitFailed;

  const QList<TAddDirProcess::FormatChoice> all = TAddDirProcess::formatChoices(session.formats);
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
    session.data->prompter().information(QStringLiteral("You have not selected any file types to add!"));
    return kExitFailed;
  }
  const QString mask = TAddDirProcess::scanMask(chosen);

  TScanReport total;
  QStringList added;
  bool ok = true;
  for (const QString& folder : folders) {
    TAddDirProcess process(*session.data);
    const TAddDirProcess::Outcome found = process.discover(folder, subFolders, mask, context.progress);
    if (found == TAddDirProcess::Outcome::Cancelled || found == TAddDirProcess::Outcome::Failed) return kExitFailed;
    if (found != TAddDirProcess::Outcome::Done) continue;
    // Without questions: the drive keeps its own name, and folders that are
    // source folders already are checked for new files.
    if (process.registerFolders(QString(), true, context.progress) != TAddDirProcess::Outcome::Done) {
      ok = false;
      continue;
    }
    for (qsizetype i = 0; i < process.pathIDs().size(); ++i)
      for (const QString& keyword : keywords) {
        const qint64 keywordID = session.data->keywordToKeywordID_CanCreate(keyword, QString());
        if (keywordID < 0 || !session.data->addDefaultKeywordsToPathID(process.pathIDs().at(i), keywordID)) ok = false;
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
  (void)session.data->saveDatabase();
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
    else if (a == u"--folder" && i + 1 < arguments.size()) folders.append(QFileInfo(arguments[++i]).absoluteFilePath());
    else if (a.startsWith(QLatin1String("--folder="))) folders.append(QFileInfo(a.mid(9)).absoluteFilePath());
    else {
      context.error(QStringLiteral("update: unexpected argument %1 (see update --help)").arg(a));
      return kExitFailed;
    }
  }
  if (!addNew && !gone) addNew = gone = true;

  Session session;
  if (!session.open(context)) return kExitFailed;
  TPathIdList list;
  for (const QString& folder : folders) {
    const qint64 pathID = session.data->pathToPathID(folder);
    if (pathID < 0) {
      context.error(QStringLiteral("%1 is not a source folder").arg(folder));
      return kExitFailed;
    }
    list.append(pathID);
  }
  // The deletion list is printed; it is acted on only with --yes.
  bool declined = false;
  session.data->setDeletionListPrompt([&](const QStringList& names) {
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
  TdmCatalogData::TScanOptions options;
  options.addNew = addNew;
  options.removeVanished = gone;
  options.keepMissingHardDiskFolders = keepMissing;
  options.keepUnavailableRemovable = true;
  options.confirm = true;
  TScanReport report;
  const bool ok = session.data->updateVKLDatabase(list.toString(), QStringLiteral("*.*"), options, &report);
  (void)session.data->saveDatabase();
  const int rc = printReport(context, report, ok);
  return rc == kExitDone && declined ? kExitSomeFailed : rc;
}

const TCliCommand kAdd("add", "add folder trees to the catalog", add);
const TCliCommand kUpdate("update", "bring the catalog in step with its source folders", update);

}  // namespace
