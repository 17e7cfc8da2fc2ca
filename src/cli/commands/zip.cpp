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

// Without --overwrite, a person at the terminal is asked; --yes alone, or no
// terminal, never replaces anything.
std::optional<TZipArchive::Overwrite> overwriteOf(const TCliContext& context, const TCliArguments& arguments) {
  // Only an empty value, "skip" or "replace" is accepted. "replace" gives Replace; "skip", --yes,
  // or a stdin that is not a terminal gives Skip; otherwise Ask. For example, --yes without
  // --overwrite gives Skip, never Replace.
  const QString overwrite = arguments.value(QStringLiteral("overwrite"));
  if (!overwrite.isEmpty() && overwrite != u"skip" && overwrite != u"replace") {
    context.error(QStringLiteral("--overwrite takes skip or replace"));
    return std::nullopt;
  }
  if (overwrite == u"replace") return TZipArchive::Overwrite::Replace;
  if (overwrite == u"skip" || context.assumeYes || !isatty(STDIN_FILENO)) return TZipArchive::Overwrite::Skip;
  return TZipArchive::Overwrite::Ask;
}

// An entry name as a terminal may print it: control characters (escape
// sequences among them) come from the archive, so they show as "?".
QString shown(QString name) {
  // Other_Control covers the C0 and C1 control characters, so a name such as "a" ESC "[31m" prints
  // as "a?[31m".
  for (QChar& c : name)
    if (c.category() == QChar::Other_Control) c = u'?';
  return name;
}

// FileDate is always present: it is an ISO string, or an empty string when the entry has no valid
// date. Refused appears only for entries that carry a reason.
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

int zipList(TCliContext& context, const TCliArguments& arguments) {
  const TZipArchive archive(arguments.at(0));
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
    // The size is right-aligned in 12 columns. An invalid date is replaced by 16 spaces, the width
    // of "yyyy-MM-dd HH:mm", so the name column stays aligned either way.
    context.out << QStringLiteral("%1  %2 %3%4")
                       .arg(entry.size, 12)
                       .arg(entry.modified.isValid() ? entry.modified.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                                     : QStringLiteral("                "))
                       .arg(entry.encrypted ? QStringLiteral("*") : QStringLiteral(" "))
                       .arg(shown(entry.name));
    if (!entry.refused.isEmpty()) context.out << "  (never extracted: " << shown(entry.refused) << ')';
    context.out << '\n';
  }
  return kExitDone;
}

// Prints what a command did and gives its exit code.
int report(TCliContext& context, const TZipResult& result, const char* verb) {
  // Each skipped line goes to stderr in both modes; in JSON mode it is also listed in the Skipped
  // array.
  for (const QString& line : result.skipped) context.error(shown(line));
  // A cancellation prints no error message but still gives kExitFailed below.
  if (!result.status && result.status.code() != TStatus::Code::Cancelled) context.error(result.status.message());
  if (context.json) {
    context.printJson(QJsonDocument(QJsonObject{{QStringLiteral("Done"), QJsonArray::fromStringList(result.done)},
                                                {QStringLiteral("Skipped"), QJsonArray::fromStringList(result.skipped)},
                                                {QStringLiteral("Status"), result.status ? QStringLiteral("done")
                                                                           : result.status.code() == TStatus::Code::Cancelled
                                                                               ? QStringLiteral("cancelled")
                                                                               : QStringLiteral("failed")}}));
  } else {
    for (const QString& name : result.done) context.out << shown(name) << '\n';
    // The summary goes to stderr unless --quiet, for example "extracted 1 entry" or "deleted 3
    // entries".
    if (!context.quiet) context.err << verb << ' ' << result.done.size() << (result.done.size() == 1 ? " entry" : " entries") << '\n';
  }
  if (!result.status) return kExitFailed;
  // A failed status outranks skips; otherwise any skipped entry turns success into
  // kExitSomeFailed.
  return result.skipped.isEmpty() ? kExitDone : kExitSomeFailed;
}

int zipExtract(TCliContext& context, const TCliArguments& arguments) {
  const std::optional<TZipArchive::Overwrite> overwrite = overwriteOf(context, arguments);
  if (!overwrite) return kExitFailed;
  TZipArchive archive(arguments.at(0));
  if (arguments.isSet(QStringLiteral("max-size"))) {
    bool ok = false;
    // The value counts megabytes, so --max-size 100 gives a cap of 104857600 bytes. A non-number,
    // zero or a negative number is refused.
    const qint64 megabytes = arguments.value(QStringLiteral("max-size")).toLongLong(&ok);
    if (!ok || megabytes <= 0) {
      context.error(QStringLiteral("--max-size takes a number of megabytes"));
      return kExitFailed;
    }
    archive.setSizeCap(megabytes * 1024 * 1024);
  }
  // A relative DEST is resolved against the current directory.
  const QString folder = QDir(arguments.at(1)).absolutePath();
  const QStringList names = arguments.positional().mid(2);
  // The password is asked for when the archive needs one, and again while it is wrong.
  for (;;) {
    // The whole extraction is rerun after each Locked status; any other status, success included,
    // ends the loop through report.
    TZipResult result = archive.extract(names, folder, context.progress, context.prompter, *overwrite);
    context.progress.hide();
    if (result.status.code() != TStatus::Code::Locked) return report(context, result, "extracted");
    // On the first Locked no password has been set yet, so nothing is printed before the question.
    // Later rounds show why the last password was refused.
    if (archive.hasPassword()) context.error(result.status.message());
    std::optional<QString> typed = context.password.current(QStringLiteral("archive"));
    // When no password is obtained, the command ends without a report.
    if (!typed) return kExitFailed;
    archive.setPassword(*typed);
    // wipe is called on the local string once it has been handed to the archive.
    TCatalogCipher::wipe(*typed);
  }
}

int zipAdd(TCliContext& context, const TCliArguments& arguments) {
  const std::optional<TZipArchive::Overwrite> overwrite = overwriteOf(context, arguments);
  if (!overwrite) return kExitFailed;
  const bool encrypt = arguments.isSet(QStringLiteral("encrypt"));
  TCliPassword& password = context.password;
  TZipArchive archive(arguments.at(0));
  if (encrypt) {
    // Without a password file and without a terminal there is no way to ask twice, so the command
    // stops before the archive is touched.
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
  const TZipResult result = archive.add(arguments.positional().mid(1), context.progress, context.prompter, *overwrite,
                                        encrypt ? TZipArchive::Encryption::Aes256 : TZipArchive::Encryption::None);
  context.progress.hide();
  return report(context, result, "added");
}

int zipDelete(TCliContext& context, const TCliArguments& arguments) {
  const QStringList names = arguments.positional().mid(1);
  // The command names the entries; a person confirms on the terminal, a script with --yes.
  if (context.prompter.confirm(TZipArchive::deleteQuestion(static_cast<int>(names.size()))) != TModalResult::Yes) {
    context.error(QStringLiteral("nothing was deleted (give --yes to delete without a question)"));
    return kExitFailed;
  }
  // A temporary archive is enough here, because deletion needs no password or size cap.
  const TZipResult result = TZipArchive(arguments.at(0)).remove(names, context.progress);
  context.progress.hide();
  return report(context, result, "deleted");
}

// A shared option, listed by both extract and add.
const TCliOption kOverwrite{{QStringLiteral("overwrite")}, QStringLiteral("skip|replace"),
                            QStringLiteral("for an existing file or entry (default: ask, or skip without a terminal)")};

const TCliCommand kZip(QStringLiteral("zip"), QStringLiteral("list, extract, add or delete the entries of ZIP archives"));
const TCliCommand kZipList(
    {QStringLiteral("zip list"), QStringLiteral("the entries of an archive"), QStringLiteral("ARCHIVE"), 1, 1, {},
     QStringLiteral("Shows size, date and name of each entry; \"*\" marks an encrypted entry, and an\n"
                    "entry that is never extracted (a name that is absolute or leads out of the\n"
                    "target, a symbolic link) says why.\n"),
     zipList});
const TCliCommand kZipExtract(
    {QStringLiteral("zip extract"), QStringLiteral("write entries of an archive into a folder"),
     QStringLiteral("ARCHIVE DEST [ENTRY...] [--overwrite skip|replace] [--max-size MB]"), 2, -1,
     {kOverwrite,
      {{QStringLiteral("max-size")}, QStringLiteral("MB"),
       QStringLiteral("the most that one extraction may write (default 16384)")}},
     QStringLiteral("Every entry when none is named; a folder name takes everything below it. The\n"
                    "entries keep their folders below DEST. Names that are absolute or lead out of\n"
                    "DEST, and symbolic links, are skipped; files get no execute bits. An existing\n"
                    "file is replaced only when a person answers Yes or with --overwrite replace.\n"
                    "A protected archive asks for its password on the terminal (without echo),\n"
                    "again while it is wrong, or reads it from --password-file.\n"),
     zipExtract});
const TCliCommand kZipAdd(
    {QStringLiteral("zip add"), QStringLiteral("add files and folders to an archive"),
     QStringLiteral("ARCHIVE FILE... [--encrypt] [--overwrite skip|replace]"), 2, -1,
     {kOverwrite,
      {{QStringLiteral("encrypt")}, {},
       QStringLiteral("protect the added entries with a password (AES-256), asked twice on the terminal or "
                      "read from --password-file")}},
     QStringLiteral("ARCHIVE is created when missing. A folder is added with everything below it\n"
                    "(symbolic links inside it are skipped).\n"),
     zipAdd});
const TCliCommand kZipDelete(
    {QStringLiteral("zip delete"), QStringLiteral("remove entries from an archive"), QStringLiteral("ARCHIVE ENTRY..."),
     2, -1, {},
     QStringLiteral("A folder name takes everything below it. Asks first on the terminal; a script\n"
                    "gives --yes. Removing every entry leaves an empty archive.\n"),
     zipDelete});

}  // namespace
