// tallyframe-cli zip list|extract|add|delete
#include "TCliCommand.h"
#include "TCliPassword.h"
#include "TCliPrompter.h"
#include "TCliProgress.h"
#include "archive/TZipArchive.h"
#include "catalog/TCatalogCipher.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <unistd.h>

#include <optional>

namespace {

const char kUsage[] =
    "Usage: tallyframe-cli zip list ARCHIVE [--json]\n"
    "       tallyframe-cli zip extract ARCHIVE DEST [ENTRY...] [OPTIONS]\n"
    "       tallyframe-cli zip add ARCHIVE FILE... [--encrypt] [OPTIONS]\n"
    "       tallyframe-cli [--yes] zip delete ARCHIVE ENTRY... [OPTIONS]\n\n"
    "list     shows the entries: size, date and name; \"*\" marks an encrypted\n"
    "         entry, and an entry that is never extracted says why\n"
    "extract  writes the entries (all when none is named; a folder name takes\n"
    "         everything below it) into DEST, keeping their folders. Names that\n"
    "         are absolute or lead out of DEST, and symbolic links, are skipped.\n"
    "         An existing file is replaced only when a person answers Yes on the\n"
    "         terminal or with --overwrite=replace\n"
    "add      adds files, and folders with everything below them, to ARCHIVE\n"
    "         (created when missing); --encrypt protects them with a password\n"
    "         (AES-256)\n"
    "delete   removes entries from ARCHIVE after a question on the terminal, or\n"
    "         at once with --yes\n\n"
    "Options:\n"
    "  --json                 print one JSON document\n"
    "  --password-file FILE   the archive's password, on the first line of FILE\n"
    "                         (without it, a protected archive asks on the\n"
    "                         terminal, without echo)\n"
    "  --overwrite=skip|replace\n"
    "                         what happens to an existing file or entry\n"
    "  --max-size MB          most that one extraction may write (default 16384)\n\n"
    "Exit status: 0 done, 1 some entries were skipped, 2 failed.\n";

struct Options {
  QString action;
  QStringList operands;
  QString passwordFile;
  QString overwrite;
  qint64 maxMegabytes = 0;
  bool encrypt = false;
};

std::optional<Options> parse(TCliContext& context, const QStringList& arguments) {
  Options options;
  options.action = arguments.value(1);
  options.overwrite = context.overwrite;
  bool operandsOnly = false;
  for (qsizetype i = 2; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (operandsOnly || !a.startsWith(QLatin1String("--"))) {
      options.operands.append(a);
    } else if (a == u"--") {
      operandsOnly = true;
    } else if (a == u"--json") {
      context.json = true;
    } else if (a == u"--yes") {
      context.assumeYes = true;
    } else if (a == u"--encrypt" && options.action == u"add") {
      options.encrypt = true;
    } else if (a == u"--password-file" && i + 1 < arguments.size()) {
      options.passwordFile = arguments[++i];
    } else if (a.startsWith(QLatin1String("--password-file="))) {
      options.passwordFile = a.mid(16);
    } else if (a.startsWith(QLatin1String("--overwrite="))) {
      options.overwrite = a.mid(12);
    } else if (a == u"--max-size" && i + 1 < arguments.size()) {
      bool ok = false;
      options.maxMegabytes = arguments[++i].toLongLong(&ok);
      if (!ok || options.maxMegabytes <= 0) {
        context.error(QStringLiteral("zip: --max-size takes a number of megabytes"));
        return std::nullopt;
      }
    } else {
      context.error(QStringLiteral("zip: unexpected argument %1 (see zip --help)").arg(a));
      return std::nullopt;
    }
  }
  if (!options.overwrite.isEmpty() && options.overwrite != u"skip" && options.overwrite != u"replace") {
    context.error(QStringLiteral("zip: --overwrite takes skip or replace"));
    return std::nullopt;
  }
  return options;
}

// Without a flag, a person at the terminal is asked; --yes alone, or no
// terminal, never replaces anything.
TZipArchive::Overwrite overwriteOf(const TCliContext& context, const Options& options) {
  if (options.overwrite == u"replace") return TZipArchive::Overwrite::Replace;
  if (options.overwrite == u"skip" || context.assumeYes || !isatty(STDIN_FILENO)) return TZipArchive::Overwrite::Skip;
  return TZipArchive::Overwrite::Ask;
}

QJsonObject entryJson(const TZipEntry& entry) {
  QJsonObject object{{QStringLiteral("Filename"), entry.name},
                     {QStringLiteral("FileSize"), entry.size},
                     {QStringLiteral("PackedSize"), entry.packedSize},
                     {QStringLiteral("FileDate"), entry.modified.isValid()
                                                      ? entry.modified.toString(Qt::ISODate)
                                                      : QString()},
                     {QStringLiteral("Encrypted"), entry.encrypted},
                     {QStringLiteral("Folder"), entry.folder}};
  if (!entry.refused.isEmpty()) object.insert(QStringLiteral("Refused"), entry.refused);
  return object;
}

int list(TCliContext& context, const Options& options) {
  if (options.operands.size() != 1) {
    context.error(QStringLiteral("zip list takes one ARCHIVE (see zip --help)"));
    return kExitFailed;
  }
  const TZipArchive archive(options.operands.first());
  QList<TZipEntry> entries;
  if (const TStatus status = archive.list(entries); !status) {
    context.error(status.message());
    return kExitFailed;
  }
  if (context.json) {
    QJsonArray array;
    for (const TZipEntry& entry : entries) array.append(entryJson(entry));
    context.printJson(QJsonDocument(QJsonObject{{QStringLiteral("Archive"), QFileInfo(archive.path()).absoluteFilePath()},
                                                {QStringLiteral("Entries"), array}}));
    return kExitDone;
  }
  for (const TZipEntry& entry : entries) {
    context.out << QStringLiteral("%1  %2 %3%4")
                       .arg(entry.size, 12)
                       .arg(entry.modified.isValid() ? entry.modified.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                                     : QStringLiteral("                "))
                       .arg(entry.encrypted ? QStringLiteral("*") : QStringLiteral(" "))
                       .arg(entry.name);
    if (!entry.refused.isEmpty()) context.out << "  (never extracted: " << entry.refused << ')';
    context.out << '\n';
  }
  return kExitDone;
}

// Prints what a command did and gives its exit code.
int report(TCliContext& context, const TZipResult& result, const char* verb) {
  for (const QString& line : result.skipped) context.error(line);
  if (!result.status && result.status.code() != TStatus::Code::Cancelled) context.error(result.status.message());
  if (context.json) {
    context.printJson(QJsonDocument(QJsonObject{{QStringLiteral("Done"), QJsonArray::fromStringList(result.done)},
                                                {QStringLiteral("Skipped"), QJsonArray::fromStringList(result.skipped)},
                                                {QStringLiteral("Status"), result.status ? QStringLiteral("done")
                                                                           : result.status.code() == TStatus::Code::Cancelled
                                                                               ? QStringLiteral("cancelled")
                                                                               : QStringLiteral("failed")}}));
  } else {
    for (const QString& name : result.done) context.out << name << '\n';
    context.err << verb << ' ' << result.done.size() << (result.done.size() == 1 ? " entry" : " entries") << '\n';
  }
  if (!result.status) return kExitFailed;
  return result.skipped.isEmpty() ? kExitDone : kExitSomeFailed;
}

int extract(TCliContext& context, const Options& options, TCliPassword& password) {
  if (options.operands.size() < 2) {
    context.error(QStringLiteral("zip extract takes ARCHIVE DEST [ENTRY...] (see zip --help)"));
    return kExitFailed;
  }
  TZipArchive archive(options.operands[0]);
  if (options.maxMegabytes > 0) archive.setSizeCap(options.maxMegabytes * 1024 * 1024);
  const QString folder = QDir(options.operands[1]).absolutePath();
  const QStringList names = options.operands.mid(2);
  // The password is asked for when the archive needs one, and again while it is wrong.
  for (;;) {
    TZipResult result = archive.extract(names, folder, context.progress, context.prompter, overwriteOf(context, options));
    context.progress.hide();
    if (result.status.code() != TStatus::Code::Locked) return report(context, result, "extracted");
    if (archive.hasPassword()) context.error(result.status.message());
    std::optional<QString> typed = password.current(QStringLiteral("archive"));
    if (!typed) return kExitFailed;
    archive.setPassword(*typed);
    TCatalogCipher::wipe(*typed);
  }
}

int add(TCliContext& context, const Options& options, TCliPassword& password) {
  if (options.operands.size() < 2) {
    context.error(QStringLiteral("zip add takes ARCHIVE FILE... (see zip --help)"));
    return kExitFailed;
  }
  TZipArchive archive(options.operands[0]);
  if (options.encrypt) {
    if (password.passwordFile().isEmpty() && !isatty(STDIN_FILENO)) {
      context.error(QStringLiteral("zip add --encrypt: give the password with --password-file FILE (there is no "
                                   "terminal to ask on)"));
      return kExitFailed;
    }
    std::optional<QString> fresh = password.fresh(password.passwordFile());
    if (!fresh) return kExitFailed;
    archive.setPassword(*fresh);
    TCatalogCipher::wipe(*fresh);
  }
  const TZipResult result = archive.add(options.operands.mid(1), context.progress, context.prompter,
                                        overwriteOf(context, options),
                                        options.encrypt ? TZipArchive::Encryption::Aes256 : TZipArchive::Encryption::None);
  context.progress.hide();
  return report(context, result, "added");
}

int remove(TCliContext& context, const Options& options) {
  if (options.operands.size() < 2) {
    context.error(QStringLiteral("zip delete takes ARCHIVE ENTRY... (see zip --help)"));
    return kExitFailed;
  }
  const QStringList names = options.operands.mid(1);
  TCliPrompter prompter(context.assumeYes);
  if (prompter.confirm(QStringLiteral("Are you sure you want to delete these %1 files from your zip?").arg(names.size())) !=
      TModalResult::Yes) {
    context.error(QStringLiteral("nothing was deleted (give --yes to delete without a question)"));
    return kExitFailed;
  }
  const TZipResult result = TZipArchive(options.operands[0]).remove(names, context.progress);
  context.progress.hide();
  return report(context, result, "deleted");
}

int zip(TCliContext& context, const QStringList& arguments) {
  if (context.helpAsked(arguments, kUsage)) return kExitDone;
  std::optional<Options> options = parse(context, arguments);
  if (!options) return kExitFailed;
  // A --password-file after the command stands for this command only.
  TCliPassword ownPassword(options->passwordFile, context.err);
  TCliPassword& password = options->passwordFile.isEmpty() ? context.password : ownPassword;
  if (options->action == u"list") return list(context, *options);
  if (options->action == u"extract") return extract(context, *options, password);
  if (options->action == u"add") return add(context, *options, password);
  if (options->action == u"delete") return remove(context, *options);
  context.error(QStringLiteral("zip: unknown action %1; use list, extract, add or delete").arg(options->action));
  return kExitFailed;
}

const TCliCommand kZip("zip", "list, extract, add or delete the entries of ZIP archives", zip);

}  // namespace
