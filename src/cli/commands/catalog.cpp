// tallyframe-cli catalog create|info|check|optimise|repair|password
#include "TCliCommand.h"
#include "TCliPassword.h"
#include "TCliProgress.h"
#include "TCliPrompter.h"
#include "catalog/TCatalogCipher.h"
#include "catalog/TCatalogFile.h"
#include "catalog/TCatalogInfo.h"
#include "catalog/TdmCatalogData.h"
#include "common/TSqlDatabase.h"
#include "platform/TSettingsStore.h"

#include <QFileInfo>
#include <QJsonArray>

namespace {

const char kUsage[] =
    "Usage: tallyframe-cli [--catalog DIR] [--json] catalog SUBCOMMAND\n\n"
    "  create DIR --name NAME [--examples]  create a catalog in DIR\n"
    "  info                                 name, counts, dates and protection\n"
    "  check                                check the catalog file for damage\n"
    "  optimise                             compact the catalog file\n"
    "  repair                               rebuild a damaged catalog from every readable row\n"
    "  password set|change|remove [--new-password-file FILE]\n"
    "                                       protect the catalog with a password (its data is\n"
    "                                       encrypted on disk), change it, or remove it\n\n"
    "Without --catalog the catalog is the one the program opens. The current password\n"
    "comes from the global --password-file FILE (for set: the one to set), the new one\n"
    "from --new-password-file FILE; without them both are asked on the terminal.\n"
    "Exit status: 0 done (check: sound), 1 check found damage or repair lost rows, 2 failed.\n";

// The catalog folder the command works on: --catalog, else the program's own.
QString catalogDirectory(const TCliContext& context, const TSettingsStore& settings) {
  const QStringList arguments =
      context.catalogDir.isEmpty() ? QStringList() : QStringList{QStringLiteral("/db:") + context.catalogDir};
  return TdmCatalogData::resolveStartDirectory(arguments, settings, TCatalogPaths::standard());
}

int create(TCliContext& context, TdmCatalogData& data, const QStringList& arguments) {
  QString dir;
  QString name;
  bool examples = false;
  for (int i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == u"--name" && i + 1 < arguments.size())
      name = arguments[++i];
    else if (argument.startsWith(QLatin1String("--name=")))
      name = argument.mid(7);
    else if (argument == u"--examples")
      examples = true;
    else if (!argument.startsWith(QLatin1String("--")) && dir.isEmpty())
      dir = argument;
    else {
      context.error(QStringLiteral("catalog create: unexpected argument %1").arg(argument));
      return kExitFailed;
    }
  }
  if (dir.isEmpty()) dir = context.catalogDir;
  if (dir.isEmpty() || name.isEmpty()) {
    context.error(QStringLiteral("catalog create needs a folder and --name NAME"));
    return kExitFailed;
  }
  if (!data.createDatabase(dir, name, examples)) return kExitFailed;
  TCatalogInfo info;
  info.directory = data.dbRecord().directory;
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

int info(TCliContext& context, TdmCatalogData& data) {
  TCatalogInfo info;
  info.directory = data.dbRecord().directory;
  if (const TStatus status = TCatalogInfo::read(data.db(), info); !status) {
    context.error(QStringLiteral("Database unavailable! %1").arg(status.message()));
    return kExitFailed;
  }
  if (context.json) {
    QJsonObject object = info.toJson();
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

int check(TCliContext& context, const QString& dir) {
  TSqlDatabase db;
  TCatalogFile::Options options;
  options.readOnly = true;
  TStatus status = TCatalogFile::open(db, dir, options);
  // A catalog with a password: the password opens it, or the check fails.
  for (int attempt = 0; attempt < 3 && status.code() == TStatus::Code::Locked; ++attempt) {
    std::optional<QString> entry = context.password.current();
    if (!entry) break;
    QByteArray password = entry->toUtf8();
    TCatalogCipher::wipe(*entry);
    (void)TCatalogCipher::unlock(TCatalogFile::dataFilePath(dir), password, &status);
    TCatalogCipher::wipe(password);
    status = TCatalogFile::open(db, dir, options);
  }
  if (status) status = TCatalogFile::integrityCheck(db);
  const bool damaged = status.code() == TStatus::Code::Corrupt;
  if (!status && !damaged) {
    context.error(status.message());
    return kExitFailed;
  }
  if (context.json) {
    QJsonArray problems;
    for (const QString& problem : status.message().split(u'\n', Qt::SkipEmptyParts)) problems.append(problem);
    context.printJson(QJsonDocument(QJsonObject{{QStringLiteral("Directory"), TCatalogFile::normalizeDirectory(dir)},
                                                {QStringLiteral("Sound"), !damaged},
                                                {QStringLiteral("Problems"), problems}}));
  } else if (damaged) {
    context.out << "The catalog in " << dir << " is damaged:\n" << status.message() << '\n'
                << "Run: tallyframe-cli --catalog " << dir << " catalog repair\n";
  } else {
    context.out << "The catalog in " << dir << " is sound.\n";
  }
  return damaged ? kExitSomeFailed : kExitDone;
}

int password(TCliContext& context, TdmCatalogData& data, const QStringList& arguments) {
  const QString action = arguments.value(0);
  QString newFile;
  for (int i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == u"--new-password-file" && i + 1 < arguments.size())
      newFile = arguments[++i];
    else if (arguments[i].startsWith(QLatin1String("--new-password-file=")))
      newFile = arguments[i].mid(20);
    else {
      context.error(QStringLiteral("catalog password: unexpected argument %1").arg(arguments[i]));
      return kExitFailed;
    }
  }
  if (action != u"set" && action != u"change" && action != u"remove") {
    context.error(QStringLiteral("catalog password takes set, change or remove"));
    return kExitFailed;
  }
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
  if (action != u"remove") {
    std::optional<QString> typed = context.password.fresh(newFile);
    if (!typed) return kExitFailed;
    fresh = *typed;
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

int run(TCliContext& context, const QStringList& arguments) {
  const QString sub = arguments.value(1);
  if (sub.isEmpty() || sub == u"--help" || sub == u"help") {
    (sub.isEmpty() ? context.err : context.out) << kUsage;
    return sub.isEmpty() ? kExitFailed : kExitDone;
  }
  TFileSettingsStore settings;
  TdmCatalogData data(settings, context.prompter, context.progress);
  data.setPasswordPrompt([&context](const QString&) { return context.password.current(); });
  QStringList rest = arguments.mid(2);
  // --json is also taken after the subcommand, where scripts tend to put it.
  if (rest.removeAll(QStringLiteral("--json")) > 0) context.json = true;
  if (sub == u"create") return create(context, data, rest);
  if (!rest.isEmpty() && sub != u"password") {
    context.error(QStringLiteral("catalog %1: unexpected argument %2").arg(sub, rest.first()));
    return kExitFailed;
  }
  const QString dir = catalogDirectory(context, settings);
  if (sub == u"check") return check(context, dir);
  if (sub == u"repair") {
    if (!TCatalogFile::databaseExistsInDirectory(dir)) {
      context.error(QStringLiteral("%1 holds no catalog").arg(dir));
      return kExitFailed;
    }
    if (!data.repairDatabaseIn(dir)) return kExitFailed;
    return data.lastRepairLostRows() ? kExitSomeFailed : kExitDone;
  }
  if (sub != u"info" && sub != u"optimise" && sub != u"optimize" && sub != u"password") {
    context.error(QStringLiteral("catalog: unknown subcommand %1 (see catalog --help)").arg(sub));
    return kExitFailed;
  }
  const QStringList startArguments = {QStringLiteral("/db:") + dir};
  if (!data.dmCatalogDataCreate(startArguments)) {
    context.error(QStringLiteral("No catalog could be opened in %1").arg(dir));
    return kExitFailed;
  }
  if (sub == u"info") return info(context, data);
  if (sub == u"password") return password(context, data, rest);
  const qint64 before = QFileInfo(TCatalogFile::dataFilePath(dir)).size();
  if (!data.optimiseDatabase(false)) return kExitFailed;
  const qint64 after = QFileInfo(TCatalogFile::dataFilePath(dir)).size();
  if (context.json)
    context.printJson(QJsonDocument(QJsonObject{{QStringLiteral("Directory"), data.dbRecord().directory},
                                                {QStringLiteral("SizeBefore"), before},
                                                {QStringLiteral("SizeAfter"), after}}));
  else
    context.out << "Optimised " << data.dbRecord().directory << ": " << before << " -> " << after << " bytes\n";
  return kExitDone;
}

const TCliCommand kCatalog("catalog", "create, inspect, check, optimise, repair or password-protect a catalog", run);

}  // namespace
