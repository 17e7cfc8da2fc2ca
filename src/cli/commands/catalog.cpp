// tallyframe-cli catalog create|info|check|optimise|repair|password|backup|clear
#include "TCliCommand.h"
#include "TCliPassword.h"
#include "TCliProgress.h"
#include "TCliPrompter.h"
#include "catalog/TCatalogCipher.h"
#include "catalog/TCatalogCopy.h"
#include "catalog/TCatalogFile.h"
#include "catalog/TCatalogInfo.h"
#include "catalog/TdmCatalogData.h"
#include "common/TSqlDatabase.h"
#include "platform/TSettingsStore.h"
#include "transfer/TEntryTransfer.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <functional>

namespace {

// The catalog folder the command works on: --catalog, else the program's own.
QString catalogDirectory(const TCliContext& context, const TSettingsStore& settings) {
  // Without --catalog the argument list stays empty, so resolveStartDirectory chooses the folder
  // from the settings and the standard paths alone. With it, the folder is passed in the same
  // "/db:" form that openCatalog uses.
  const QStringList arguments =
      context.catalogDir.isEmpty() ? QStringList() : QStringList{QStringLiteral("/db:") + context.catalogDir};
  return TdmCatalogData::resolveStartDirectory(arguments, settings, TCatalogPaths::standard());
}

// The folder is the first positional argument, else the --catalog folder. For example, "catalog
// create --name Photos" run with --catalog /data creates the catalog in /data. Both a folder and a
// name are required before anything is created.
int create(TCliContext& context, TdmCatalogData& data, const TCliArguments& arguments) {
  QString dir = arguments.at(0);
  const QString name = arguments.value(QStringLiteral("name"));
  const bool examples = arguments.isSet(QStringLiteral("examples"));
  if (dir.isEmpty()) dir = context.catalogDir;
  if (dir.isEmpty() || name.isEmpty()) {
    context.error(QStringLiteral("catalog create needs a folder and --name NAME"));
    return kExitFailed;
  }
  if (!data.createDatabase(dir, name, examples)) return kExitFailed;
  TCatalogInfo info;
  // The directory is taken from dbRecord after creation rather than from dir, so the report shows
  // the directory as data recorded it.
  info.directory = data.dbRecord().directory;
  // TCatalogInfo::read fills in the remaining fields (name, counts, dates) from the new database.
  // The summary below then reports the real file count, which includes any example entries.
  if (const TStatus status = TCatalogInfo::read(data.db(), info); !status) {
    context.error(status.message());
    return kExitFailed;
  }
  if (context.json)
    context.printJson(QJsonDocument(info.toJson()));
  else
    context.out << "Created catalog " << info.name << " in " << info.directory << " (" << info.files << " files)\n";
  return kExitDone;
}

// Expects data to be opened already by openCatalog. It reads nothing but the stored catalog
// details and the open record.
int info(TCliContext& context, TdmCatalogData& data) {
  TCatalogInfo info;
  info.directory = data.dbRecord().directory;
  if (const TStatus status = TCatalogInfo::read(data.db(), info); !status) {
    context.error(QStringLiteral("Database unavailable! %1").arg(status.message()));
    return kExitFailed;
  }
  if (context.json) {
    QJsonObject object = info.toJson();
    // ReadOnly comes from how this session opened the catalog (dbRecord), not from the stored
    // details, so it is added to the JSON separately.
    object.insert(QStringLiteral("ReadOnly"), data.dbRecord().readOnly);
    context.printJson(QJsonDocument(object));
    return kExitDone;
  }
  QTextStream& out = context.out;
  out << "Directory: " << info.directory << '\n'
      << "Name: " << info.name << '\n'
      << "Description: " << info.description << '\n'
      << "Owner: " << info.owner << '\n'
      << "Number of Source Folders: " << info.sourceFolders << '\n'
      << "Number of File References: " << info.files << '\n'
      << "Number of Keywords: " << info.keywords << '\n'
      << "Number of Keyword Groups: " << info.groups << '\n'
      << "Password Protected: " << (info.encrypted ? "Yes" : "No") << '\n'
      << "Read Only: " << (data.dbRecord().readOnly ? "Yes" : "No")
      << (info.hasReadOnlyPassword ? " (read-only password set)" : "") << '\n'
      << "Creation Date: " << info.createDate.toString(Qt::ISODate) << '\n'
      << "Last Opened: " << info.lastOpenDate.toString(Qt::ISODate) << '\n';
  return kExitDone;
}

// Runs work on the catalog in dir; while it fails for want of the catalog's
// password, asks for it (--password-file or the terminal, three times at
// most), unlocks the catalog with it and runs the work again.
TStatus withPassword(TCliContext& context, const QString& dir, const std::function<TStatus()>& work) {
  // The first run happens without a password. Each retry happens only while the status is still
  // Locked, and there are at most three retries. For example, with two wrong entries and then the
  // right one, work runs four times and the loop ends with the status of the fourth run. If no
  // password can be had, the loop stops and the Locked status is returned.
  TStatus status = work();
  for (int attempt = 0; attempt < 3 && status.code() == TStatus::Code::Locked; ++attempt) {
    std::optional<QString> entry = context.password.current();
    if (!entry) break;
    // The password is turned into UTF-8 bytes for unlock. Both the QString and the byte copy are
    // wiped once unlock has used them.
    QByteArray password = entry->toUtf8();
    TCatalogCipher::wipe(*entry);
    (void)TCatalogCipher::unlock(TCatalogFile::dataFilePath(dir), password, &status);
    TCatalogCipher::wipe(password);
    // Whatever unlock wrote into status is replaced here, so only the outcome of the rerun decides
    // whether the loop goes on.
    status = work();
  }
  return status;
}

// Works on the catalog file directly through TSqlDatabase, opened read-only, with no
// TdmCatalogData. It returns kExitDone when the catalog is sound, kExitSomeFailed when it is
// damaged or awaits a journal rollback, and kExitFailed when it cannot be checked at all.
int check(TCliContext& context, const QString& dir) {
  TSqlDatabase db;
  TCatalogFile::Options options;
  options.readOnly = true;
  // A catalog with a password: the password opens it, or the check fails.
  TStatus status = withPassword(context, dir, [&] { return TCatalogFile::open(db, dir, options); });
  // A change cut off in the middle left its journal: the check reads the
  // catalog as it was before that change, which a writer restores first.
  const QString file = TCatalogFile::dataFilePath(dir);
  // This is tried only when the open failed for a reason other than a missing password, and a hot
  // journal sits beside the data file.
  if (!status && status.code() != TStatus::Code::Locked && TCatalogFile::hasHotJournal(file)) {
    // A failed rollback ends with kExitSomeFailed, the same code as a damaged catalog, because the
    // check could not get past the interrupted change.
    if (const TStatus rolledBack = TCatalogFile::rollBackJournal(file); !rolledBack) {
      context.error(QStringLiteral("the catalog in %1 needs recovery: a change to it was cut off, and its journal "
                                   "(%2-journal) must be rolled back, which needs write access (%3)")
                        .arg(dir, QFileInfo(file).fileName(), rolledBack.message()));
      return kExitSomeFailed;
    }
    if (!context.quiet) context.err << "A change to the catalog that was cut off has been rolled back.\n";
    // The reopen after a rollback is not wrapped in withPassword. A catalog that is still locked
    // here falls to the plain error below.
    status = TCatalogFile::open(db, dir, options);
  }
  // The integrity check runs only on a database that opened. Its Corrupt code counts as a finished
  // check with a verdict, not as a failure to run.
  if (status) status = TCatalogFile::integrityCheck(db);
  const bool damaged = status.code() == TStatus::Code::Corrupt;
  if (!status && !damaged) {
    context.error(status.message());
    return kExitFailed;
  }
  if (context.json) {
    QJsonArray problems;
    // The status message carries one problem per line. Empty pieces are dropped, so the array
    // holds only real lines.
    for (const QString& problem : status.message().split(u'\n', Qt::SkipEmptyParts)) problems.append(problem);
    context.printJson(QJsonDocument(QJsonObject{{QStringLiteral("Directory"), TCatalogFile::normalizeDirectory(dir)},
                                                {QStringLiteral("Sound"), !damaged},
                                                {QStringLiteral("Problems"), problems}}));
  } else if (damaged) {
    // The text report ends with the exact repair command for the same folder, so it can be copied
    // as it stands.
    context.out << "The catalog in " << dir << " is damaged:\n" << status.message() << '\n'
                << "Run: tallyframe-cli --catalog " << dir << " catalog repair\n";
  } else {
    context.out << "The catalog in " << dir << " is sound.\n";
  }
  return damaged ? kExitSomeFailed : kExitDone;
}

// The action must be set, change or remove, and it must match the catalog's state: set needs a
// catalog without a password, while change and remove need one that has a password.
int password(TCliContext& context, TdmCatalogData& data, const TCliArguments& arguments) {
  const QString action = arguments.at(0);
  QString newFile = arguments.value(QStringLiteral("new-password-file"));
  if (action != u"set" && action != u"change" && action != u"remove") {
    context.error(QStringLiteral("catalog password takes set, change or remove"));
    return kExitFailed;
  }
  // Read from dbRecord of the catalog that openCatalog already opened, using the current password
  // from context.password when one was needed.
  const QString dir = data.dbRecord().directory;
  const bool encrypted = data.dbRecord().encrypted;
  if (action == u"set" && encrypted) {
    context.error(QStringLiteral("the catalog in %1 has a password already: use catalog password change").arg(dir));
    return kExitFailed;
  }
  if (action != u"set" && !encrypted) {
    context.error(QStringLiteral("the catalog in %1 has no password").arg(dir));
    return kExitFailed;
  }
  // For set, the catalog opened without a password, so --password-file names the new one.
  if (action == u"set" && newFile.isEmpty()) newFile = context.password.passwordFile();
  QString fresh;
  // Only set and change ask for a new password. For remove, fresh is never filled.
  if (action != u"remove") {
    std::optional<QString> typed = context.password.fresh(newFile);
    // An absent new password ends the command as failed before encryptDatabase is called.
    if (!typed) return kExitFailed;
    fresh = *typed;
    // The typed copy is wiped as soon as fresh holds the value. fresh itself is wiped right after
    // encryptDatabase, whether that call succeeded or not.
    TCatalogCipher::wipe(*typed);
  }
  const bool done = data.encryptDatabase(fresh);
  TCatalogCipher::wipe(fresh);
  if (!done) return kExitFailed;
  const QString what = action == u"remove" ? QStringLiteral("removed") : action == u"set" ? QStringLiteral("set") : QStringLiteral("changed");
  if (context.json)
    context.printJson(QJsonDocument(QJsonObject{{QStringLiteral("Directory"), dir},
                                                {QStringLiteral("PasswordProtected"), data.dbRecord().encrypted}}));
  else
    context.out << "Password " << what << " for the catalog in " << dir << '\n';
  return kExitDone;
}

// Opens the catalog of --catalog (else the program's own) for info,
// optimise and password.
bool openCatalog(TCliContext& context, TdmCatalogData& data, const QString& dir) {
  // Besides info, optimise and password, runBackup and runClear also open through here. The prompt
  // ignores its argument and captures context by reference. This holds only because data and
  // context both live within the calling run function.
  data.setPasswordPrompt([&context](const QString&) { return context.password.current(); });
  if (data.dmCatalogDataCreate({QStringLiteral("/db:") + dir})) return true;
  context.error(QStringLiteral("no catalog could be opened in %1").arg(dir));
  return false;
}

// Takes exactly two positional arguments, source and destination. Each one that is a server
// address is checked (trimmed) before any copying starts, and a bad address stops the command at
// once.
int runCopy(TCliContext& context, const TCliArguments& arguments) {
  const QString source = arguments.at(0);
  const QString destination = arguments.at(1);
  for (const QString& location : {source, destination})
    if (TCatalogFile::isServer(location))
      if (const TStatus address = TSqlDatabase::checkServerAddress(location.trimmed()); !address) {
        context.error(address.message());
        return kExitFailed;
      }
  TCatalogCopy::TResult result;
  // A source with a password: the password opens it, or the copy fails.
  const TStatus status =
      withPassword(context, source, [&] { return TCatalogCopy::copy(source, destination, context.progress, result); });
  if (!status) {
    context.error(status.message());
    return kExitFailed;
  }
  if (context.json) {
    QJsonObject tables;
    // result.rows pairs each table name with its copied row count. The JSON gives these per table,
    // while the text line gives only result.total().
    for (const auto& [table, rows] : result.rows) tables.insert(table, rows);
    context.printJson(QJsonDocument(QJsonObject{{QStringLiteral("Source"), TCatalogFile::normalizeDirectory(source)},
                                                {QStringLiteral("Destination"), TCatalogFile::normalizeDirectory(destination)},
                                                {QStringLiteral("Rows"), tables}}));
  } else if (!context.quiet) {
    context.out << "Copied the catalog " << TCatalogFile::normalizeDirectory(source) << " to "
                << TCatalogFile::normalizeDirectory(destination) << " (" << result.total() << " rows)\n";
  }
  return kExitDone;
}

// allowServerCatalogs lets DIR be a server address, as the create help describes.
int runCreate(TCliContext& context, const TCliArguments& arguments) {
  TFileSettingsStore settings;
  TdmCatalogData data(settings, context.prompter, context.progress);
  data.allowServerCatalogs();
  return create(context, data, arguments);
}

int runInfo(TCliContext& context, const TCliArguments&) {
  TFileSettingsStore settings;
  TdmCatalogData data(settings, context.prompter, context.progress);
  data.allowServerCatalogs();
  // Opening and reading are chained, so info runs only on a catalog that opened. A failed open has
  // already printed its error in openCatalog.
  return openCatalog(context, data, catalogDirectory(context, settings)) ? info(context, data) : kExitFailed;
}

// Refuses a server catalog before touching anything, because check works only on a local data file
// and its journal.
int runCheck(TCliContext& context, const TCliArguments&) {
  TFileSettingsStore settings;
  const QString dir = catalogDirectory(context, settings);
  if (TCatalogFile::isServer(dir)) {
    context.error(QStringLiteral("%1 is a catalog on a server, which checks its own data; its administrator "
                                 "has the server's tools for that")
                      .arg(dir));
    return kExitFailed;
  }
  return check(context, dir);
}

// Sets the password prompt before repairing, so a protected catalog can still be opened. It first
// confirms that dir holds a catalog at all.
int runRepair(TCliContext& context, const TCliArguments&) {
  TFileSettingsStore settings;
  TdmCatalogData data(settings, context.prompter, context.progress);
  data.allowServerCatalogs();
  data.setPasswordPrompt([&context](const QString&) { return context.password.current(); });
  const QString dir = catalogDirectory(context, settings);
  if (!TCatalogFile::databaseExistsInDirectory(dir)) {
    context.error(QStringLiteral("%1 holds no catalog").arg(dir));
    return kExitFailed;
  }
  if (!data.repairDatabaseIn(dir)) return kExitFailed;
  // A repair that succeeded but could not read every row ends with kExitSomeFailed, as the repair
  // help lists.
  return data.lastRepairLostRows() ? kExitSomeFailed : kExitDone;
}

int runOptimise(TCliContext& context, const TCliArguments&) {
  TFileSettingsStore settings;
  TdmCatalogData data(settings, context.prompter, context.progress);
  data.allowServerCatalogs();
  const QString dir = catalogDirectory(context, settings);
  if (!openCatalog(context, data, dir)) return kExitFailed;
  // The catalog file's size, or the server database's.
  const auto size = [&data, &dir] {
    return TCatalogFile::isServer(dir)
               ? data.db().queryValue(QStringLiteral("SELECT pg_database_size(current_database())")).toLongLong()
               : QFileInfo(TCatalogFile::dataFilePath(dir)).size();
  };
  const qint64 before = size();
  if (!data.optimiseDatabase(false)) return kExitFailed;
  const qint64 after = size();
  if (context.json)
    context.printJson(QJsonDocument(QJsonObject{{QStringLiteral("Directory"), data.dbRecord().directory},
                                                {QStringLiteral("SizeBefore"), before},
                                                {QStringLiteral("SizeAfter"), after}}));
  else if (!context.quiet)
    context.out << "Optimised " << data.dbRecord().directory << ": " << before << " -> " << after << " bytes\n";
  return kExitDone;
}

int runPassword(TCliContext& context, const TCliArguments& arguments) {
  TFileSettingsStore settings;
  TdmCatalogData data(settings, context.prompter, context.progress);
  return openCatalog(context, data, catalogDirectory(context, settings)) ? password(context, data, arguments)
                                                                          : kExitFailed;
}

int runBackup(TCliContext& context, const TCliArguments& arguments) {
  TFileSettingsStore settings;
  TdmCatalogData data(settings, context.prompter, context.progress);
  if (!openCatalog(context, data, catalogDirectory(context, settings))) return kExitFailed;
  TEntryTransfer transfer(data);
  // A given FILE is made absolute against the current working directory. Without one, transfer
  // chooses its own default backup path.
  const QString file =
      arguments.at(0).isEmpty() ? transfer.backupFile() : QFileInfo(arguments.at(0)).absoluteFilePath();
  const TEntryTransfer::TExportResult result = transfer.backup(file);
  // A failed backup passes its status message on and writes no counts.
  if (!result.status) {
    context.error(result.status.message());
    return kExitFailed;
  }
  if (context.json)
    context.printJson(QJsonDocument(QJsonObject{{QStringLiteral("File"), file},
                                                {QStringLiteral("Entries"), result.entries},
                                                {QStringLiteral("Size"), result.bytes}}));
  else if (!context.quiet)
    context.out << "Backed up " << result.entries << " entries to " << file << '\n';
  return kExitDone;
}

int runClear(TCliContext& context, const TCliArguments&) {
  TFileSettingsStore settings;
  TdmCatalogData data(settings, context.prompter, context.progress);
  const QString dir = catalogDirectory(context, settings);
  if (!openCatalog(context, data, dir)) return kExitFailed;
  // dbEditingCheck must pass first. Because of the short-circuit, clearDatabase never runs when
  // the check fails, and both failures give the same message.
  if (!data.dbEditingCheck(QStringLiteral("a clear")) || !data.clearDatabase()) {
    context.error(QStringLiteral("nothing cleared in %1").arg(dir));
    return kExitFailed;
  }
  if (context.json)
    context.printJson(QJsonDocument(QJsonObject{{QStringLiteral("Directory"), data.dbRecord().directory},
                                                {QStringLiteral("Cleared"), true}}));
  else if (!context.quiet)
    context.out << "Cleared the catalog in " << data.dbRecord().directory << '\n';
  return kExitDone;
}

// kCatalog holds only the group's name and summary. Each subcommand below spells out its full
// "catalog ..." name. In each one, the two numbers bound the count of positional arguments, and -1
// leaves the top open.
const TCliCommand kCatalog(QStringLiteral("catalog"), QStringLiteral("create, inspect, copy, check, optimise, repair, back up, password-protect or clear a catalog"));
// Takes zero or one positional argument, because create falls back on --catalog when DIR is
// missing.
const TCliCommand kCreate({QStringLiteral("catalog create"), QStringLiteral("create a catalog in DIR"),
                           QStringLiteral("DIR --name NAME [--examples]"), 0, 1,
                           {{{QStringLiteral("name")}, QStringLiteral("NAME"), QStringLiteral("the catalog's name")},
                            {{QStringLiteral("examples")}, {}, QStringLiteral("add the example entries")}},
                           QStringLiteral("Without DIR the catalog is made in the folder of --catalog.\n"
                                          "DIR may be a database on a PostgreSQL server, postgresql://HOST/DBNAME\n"
                                          "(the database must exist). Its password comes from ~/.pgpass, never\n"
                                          "from the address; TLS is used when the server offers it.\n"),
                           runCreate});
// Takes exactly SRC and DEST, matching the two arguments that runCopy reads.
const TCliCommand kCopy({QStringLiteral("catalog copy"),
                         QStringLiteral("copy a whole catalog between a folder and a server"), QStringLiteral("SRC DEST"), 2, 2,
                         {},
                         QStringLiteral("SRC and DEST are catalog folders or PostgreSQL databases,\n"
                                        "postgresql://HOST/DBNAME. Every entry, keyword, link, setting, stored file and\n"
                                        "thumbnail is copied; SRC is only read. DEST must hold no catalog, and gets the\n"
                                        "whole copy or nothing. The password of a protected SRC comes from\n"
                                        "--password-file or the terminal; the copy in a folder has none.\n"),
                         runCopy});
const TCliCommand kInfo({QStringLiteral("catalog info"), QStringLiteral("name, counts, dates and protection"),
                         {}, 0, 0, {}, {}, runInfo});
// The 0/1/2 of this help match kExitDone, kExitSomeFailed and kExitFailed as check returns them.
const TCliCommand kCheck({QStringLiteral("catalog check"), QStringLiteral("check the catalog file for damage"), {}, 0, 0,
                          {}, QStringLiteral("Exit status: 0 sound, 1 damaged, 2 the check could not run.\n"),
                          runCheck});
const TCliCommand kOptimise({QStringLiteral("catalog optimise"), QStringLiteral("compact the catalog file"), {}, 0, 0,
                             {}, {}, runOptimise});
// The 1 of "some rows could not be read" is the kExitSomeFailed that runRepair returns when
// lastRepairLostRows is true.
const TCliCommand kRepair({QStringLiteral("catalog repair"),
                           QStringLiteral("rebuild a damaged catalog from every readable row"), {}, 0, 0, {},
                           QStringLiteral("What was kept and lost is listed per table on stderr.\n"
                                          "Exit status: 0 nothing lost, 1 some rows could not be read, 2 failed.\n"),
                           runRepair});
// Takes exactly one positional argument, the action, which password checks against set, change and
// remove.
const TCliCommand kPassword(
    {QStringLiteral("catalog password"),
     QStringLiteral("protect the catalog with a password (its data is encrypted on disk), change or remove it"),
     QStringLiteral("set|change|remove [--new-password-file FILE]"), 1, 1,
     {{{QStringLiteral("new-password-file")}, QStringLiteral("FILE"),
       QStringLiteral("the new password, on the first line of FILE")}},
     QStringLiteral("The current password comes from the global --password-file FILE (for set: the one\n"
                    "to set), the new one from --new-password-file FILE; without them both are asked\n"
                    "on the terminal without echo, never taken from the command line.\n"),
     runPassword});
// Takes at most one positional argument, the optional FILE that runBackup turns into an absolute
// path.
const TCliCommand kBackup(
    {QStringLiteral("catalog backup"),
     QStringLiteral("write every entry of the catalog to a backup file"),
     QStringLiteral("[FILE]"),
     0,
     1,
     {},
     QStringLiteral("Writes all entries, whatever any search shows, as entries export does, with\n"
                    "the keyword groups in FILE.kgr. Without FILE: NAME_BackUp.csv in the program's\n"
                    "data folder. The old backup is replaced only once the new one is complete.\n"),
     runBackup});


// Takes no positional arguments. The catalog comes from --catalog, or the default folder, through
// catalogDirectory.
const TCliCommand kClear(
    {QStringLiteral("catalog clear"),
     QStringLiteral("remove every file, folder and keyword record from the catalog"), {}, 0, 0, {},
     QStringLiteral("Asks twice at a terminal; without one, only --yes answers. Files stored inside\n"
                    "the catalog are written back to their folders first; when one cannot be (its\n"
                    "name is taken), nothing is cleared. Files on disk are never touched.\n"),
     runClear});

}  // namespace
