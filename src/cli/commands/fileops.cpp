// tallyframe-cli move | copy | rename | rename-batch | delete
#include "TCliCommand.h"
#include "TCliPrompter.h"
#include "commands/TCliSession.h"
#include "fileops/TFileOperations.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// Clashes answered by the command's flags; otherwise a person at the
// terminal is asked, and without one the file is skipped.
class TFlagOverwriteDialog final : public TOverwriteDialog {
 public:
  // Holds the two clash flags, plus a prompter-backed dialog used when neither flag is set.
  TFlagOverwriteDialog(TPrompter& prompter, bool overwrite, bool keepBoth)
      : mAsk(prompter), mOverwrite(overwrite), mKeepBoth(keepBoth) {}
  // Overwrite is checked before keep-both, but the callers refuse both together, so at most one
  // applies. Either flag returns an All kind of answer without consulting the prompter.
  TOverwriteAnswer ask(const TOverwriteQuestion& question) override {
    if (mOverwrite) return {TOverwriteAnswer::Kind::OverwriteAll, {}};
    if (mKeepBoth) return {TOverwriteAnswer::Kind::RenameAll, {}};
    // With neither flag set, the question goes to the prompter's dialog unchanged.
    return mAsk.ask(question);
  }

 private:
  TPrompterOverwriteDialog mAsk;
  bool mOverwrite;
  bool mKeepBoth;
};

// kExitDone needs no failure, no skip and no cancel. Otherwise the exit is kExitSomeFailed when at
// least one file was done, and kExitFailed when none was. For example, 2 done and 1 skipped give
// kExitSomeFailed; 0 done and 1 skipped give kExitFailed.
int exitOf(const TFileOperations::TBatchResult& result) {
  if (result.failed == 0 && result.skipped == 0 && !result.cancelled) return kExitDone;
  return result.done > 0 ? kExitSomeFailed : kExitFailed;
}

// Prints what a batch did: one line per new name (or a JSON document) and
// the failures on stderr.
int report(TCliContext& context, const QString& verb, const TFileOperations::TBatchResult& result) {
  // Errors are printed first and in every mode, quiet and JSON included, since they go through
  // context.error.
  for (const QString& error : result.errors) context.error(error);
  if (context.json) {
    context.printJson(
        QJsonDocument(QJsonObject{{QStringLiteral("Done"), QJsonArray::fromStringList(result.results)},
                                  {QStringLiteral("Skipped"), result.skipped},
                                  {QStringLiteral("Failed"), result.failed},
                                  {QStringLiteral("Cancelled"), result.cancelled}}));
  } else if (!context.quiet) {
    // Text mode prints one line per result: the verb, a tab and the new name. Quiet suppresses
    // these lines and the skip hint.
    for (const QString& name : result.results) context.out << verb << '\t' << name << '\n';
    if (result.skipped > 0)
      context.err << result.skipped << " skipped (a file of that name exists: --overwrite replaces it, "
                  << "--keep-both gives the new file another name)\n";
  }
  return exitOf(result);
}

// Each path is made absolute with TCliSession::absolute before TFileOperations sees it.
QStringList absolutes(const QStringList& paths) {
  QStringList result;
  for (const QString& path : paths) result.append(TCliSession::absolute(path));
  return result;
}

// The two clash flags, refused together.
bool clashFlags(TCliContext& context, const TCliArguments& arguments, bool& overwrite, bool& keepBoth) {
  overwrite = arguments.isSet(QStringLiteral("overwrite"));
  keepBoth = arguments.isSet(QStringLiteral("keep-both"));
  // Setting both flags is an error printed here; callers then return kExitFailed before opening
  // the catalog.
  if (overwrite && keepBoth) context.error(QStringLiteral("--overwrite and --keep-both exclude each other"));
  return !(overwrite && keepBoth);
}

int moveOrCopy(TCliContext& context, const TCliArguments& arguments, bool move) {
  bool overwrite = false;
  bool keepBoth = false;
  if (!clashFlags(context, arguments, overwrite, keepBoth)) return kExitFailed;
  // Catalog setting that gives the entries action when --entries is not given.
  const QString settingName = move ? QStringLiteral("defMoveRefAction") : QStringLiteral("defCopyRefAction");
  int action = -1;
  if (arguments.isSet(QStringLiteral("entries"))) {
    const QString value = arguments.value(QStringLiteral("entries"));
    const QStringList names =
        move ? QStringList{QStringLiteral("drop"), QStringLiteral("follow")}
             : QStringList{QStringLiteral("leave"), QStringLiteral("follow"), QStringLiteral("copy")};
    // The action is the word's index in names. For a move, drop is 0 and follow is 1; for a copy,
    // leave is 0, follow 1 and copy 2. An unknown word gives -1 and is refused.
    action = static_cast<int>(names.indexOf(value));
    if (action < 0) {
      context.error(
          QStringLiteral("--entries takes %1, not %2").arg(names.join(QStringLiteral(", ")), value));
      return kExitFailed;
    }
  }
  const QStringList positional = arguments.positional();
  // The last positional argument is the destination and must already be a folder. This is checked
  // before the catalog is opened.
  const QString destination = TCliSession::absolute(positional.last());
  if (!QFileInfo(destination).isDir()) {
    context.error(QStringLiteral("%1 is not a folder").arg(positional.last()));
    return kExitFailed;
  }
  TCliSession session(context);
  if (!session.open(true)) return kExitFailed;
  TdmCatalogData& data = session.data();
  // Without --entries the setting decides, defaulting to 1 (follow) for a move and 0 (leave) for a
  // copy.
  if (action < 0) action = data.settings().readInt({}, settingName, move ? 1 : 0);
  // A setting outside the range falls back to the same defaults; for example, a stored 2 for a
  // move becomes 1.
  if (action < 0 || action > (move ? 1 : 2)) action = move ? 1 : 0;
  TFlagOverwriteDialog dialog(context.prompter, overwrite, keepBoth);
  TFileOperations operations(data);
  operations.setOverwriteDialog(&dialog);
  // The RenameSuffix setting, or TOverwriteCheck's default pattern, is handed to TFileOperations
  // as its rename pattern.
  operations.setRenamePattern(
      data.settings().readString({}, QStringLiteral("RenameSuffix"), TOverwriteCheck::kDefaultPattern));
  // Every positional argument but the last is a source.
  const auto result = operations.moveCopyFiles(absolutes(positional.mid(0, positional.size() - 1)),
                                               destination, move, action);
  return report(context, move ? QStringLiteral("Moved") : QStringLiteral("Copied"), result);
}

int moveFiles(TCliContext& context, const TCliArguments& arguments) {
  return moveOrCopy(context, arguments, true);
}
int copyFiles(TCliContext& context, const TCliArguments& arguments) {
  return moveOrCopy(context, arguments, false);
}

int renameOne(TCliContext& context, const TCliArguments& arguments) {
  const QString file = TCliSession::absolute(arguments.at(0));
  const QString name = arguments.at(1);
  // The new name is checked before the catalog is opened, so a bad name fails without opening it.
  if (const TStatus status = TFileOperations::checkName(name); !status) {
    context.error(status.message());
    return kExitFailed;
  }
  bool overwrite = false;
  bool keepBoth = false;
  if (!clashFlags(context, arguments, overwrite, keepBoth)) return kExitFailed;
  TCliSession session(context);
  if (!session.open(true)) return kExitFailed;
  TFlagOverwriteDialog dialog(context.prompter, overwrite, keepBoth);
  TFileOperations operations(session.data());
  operations.setOverwriteDialog(&dialog);
  operations.setRenamePattern(session.data().settings().readString({}, QStringLiteral("RenameSuffix"),
                                                                   TOverwriteCheck::kDefaultPattern));
  const QFileInfo info(file);
  // placed starts as the plain target path. A file rename may change it through the pointer; a
  // folder rename leaves it as folder plus NEWNAME.
  QString placed = info.path() + u'/' + name;
  // A symbolic link to a folder is renamed as a file, through renameFile.
  const bool folder = info.isDir() && !info.isSymLink();
  const TStatus status =
      folder ? operations.renameFolder(file, name) : operations.renameFile(file, name, &placed);
  // For a file, an Exists status is reported with the two flags as a hint and gives
  // kExitSomeFailed. A folder's Exists status falls through to the general failure below.
  if (!folder && status.code() == TStatus::Code::Exists) {
    context.error(status.message() +
                  QStringLiteral(" (--overwrite replaces it, --keep-both gives the file another free name)"));
    return kExitSomeFailed;
  }
  if (!status) {
    // An empty status message is replaced by a generic one, so a failure always prints something.
    context.error(status.message().isEmpty() ? QStringLiteral("%1 was not renamed").arg(file)
                                             : status.message());
    return kExitFailed;
  }
  if (context.json)
    context.printJson(
        QJsonDocument(QJsonObject{{QStringLiteral("Renamed"), file}, {QStringLiteral("To"), placed}}));
  else if (!context.quiet)
    context.out << "Renamed\t" << placed << '\n';
  return kExitDone;
}

int renameBatch(TCliContext& context, const TCliArguments& arguments) {
  if (!arguments.isSet(QStringLiteral("stem"))) {
    context.error(QStringLiteral("rename-batch needs --stem STEM"));
    return kExitFailed;
  }
  bool startOk = true;
  bool padOk = true;
  // Both values default to 1 when not given. toInt clears the ok flag for text that is not a
  // number, which the checks below then refuse.
  const int start =
      arguments.isSet(QStringLiteral("start")) ? arguments.value(QStringLiteral("start")).toInt(&startOk) : 1;
  const int pad =
      arguments.isSet(QStringLiteral("pad")) ? arguments.value(QStringLiteral("pad")).toInt(&padOk) : 1;
  if (!startOk || start < 0 || start > 99999) {
    context.error(QStringLiteral("--start takes a number from 0 to 99999"));
    return kExitFailed;
  }
  if (!padOk || pad < 1 || pad > 9) {
    context.error(QStringLiteral("--pad takes a number from 1 to 9"));
    return kExitFailed;
  }
  const QString stem = arguments.value(QStringLiteral("stem"));
  // The stem is checked with a digit appended, since every new name carries a number; for example,
  // stem trip is checked as trip0.
  if (const TStatus status = TFileOperations::checkName(stem + u'0'); !status) {
    context.error(status.message());
    return kExitFailed;
  }
  TCliSession session(context);
  if (!session.open(true)) return kExitFailed;
  // Keep-both is never passed here, so a clash is either overwritten under --overwrite or asked
  // about.
  TFlagOverwriteDialog dialog(context.prompter, arguments.isSet(QStringLiteral("overwrite")), false);
  TFileOperations operations(session.data());
  operations.setOverwriteDialog(&dialog);
  // Unlike move, copy and rename, this command sets no rename pattern.
  return report(context, QStringLiteral("Renamed"),
                operations.batchRename(absolutes(arguments.positional()), stem, start, pad));
}

int deleteFiles(TCliContext& context, const TCliArguments& arguments) {
  TCliSession session(context);
  // The catalog is opened before any argument is examined, so a catalog failure stops the command
  // before any prompt.
  if (!session.open(true)) return kExitFailed;
  TFileOperations operations(session.data());
  const bool permanent = arguments.isSet(QStringLiteral("permanent"));
  const bool recursive = arguments.isSet(QStringLiteral("recursive"));
  // A folder goes with everything below it and the entries of its files
  // (keywords and descriptions that no trash brings back): only --recursive
  // or a person at the terminal agrees to that.
  QStringList files;
  int refused = 0;
  for (const QString& file : absolutes(arguments.positional())) {
    const QFileInfo info(file);
    // An argument is taken without asking when --recursive is set, when it is not a folder, or
    // when it is a symbolic link. Only a real folder without --recursive prompts.
    if (recursive || !info.isDir() || info.isSymLink() ||
        context.prompter.confirmDeletion(
            QStringLiteral("FOLDER DELETION\n\nAre you sure you want to remove the "
                           "folder, %1, with everything in it and the catalog entries "
                           "of its files?")
                .arg(file))) {
      files.append(file);
      continue;
    }
    // A refused folder is counted and reported, but does not stop the remaining arguments.
    ++refused;
    context.error(
        QStringLiteral("%1 is a folder and was not deleted: --recursive deletes it with everything in it")
            .arg(file));
  }
  // Called even when every argument was refused, in which case the list is empty.
  auto result = operations.deleteFiles(files, permanent);
  // Refused folders are added to the skip count so exitOf sees them. For example, three arguments
  // with one folder refused and two deleted give kExitSomeFailed.
  result.skipped += refused;
  for (const QString& error : result.errors) context.error(error);
  if (context.json)
    context.printJson(QJsonDocument(QJsonObject{{QStringLiteral("Deleted"), result.done},
                                                {QStringLiteral("Skipped"), result.skipped},
                                                {QStringLiteral("Failed"), result.failed},
                                                {QStringLiteral("Permanent"), permanent}}));
  else if (!context.quiet)
    context.out << (permanent ? "Deleted " : "Moved to the trash: ") << result.done << " of "
                << arguments.positional().size() << '\n';
  return exitOf(result);
}

// Shared by move, copy and rename. rename-batch lists only --overwrite, since it never passes
// keep-both.
const QList<TCliOption> kClashOptions{
    {{QStringLiteral("overwrite")}, {}, QStringLiteral("replace files of the same name without asking")},
    {{QStringLiteral("keep-both")},
     {},
     QStringLiteral("give an arriving file a free name (\"Copy of ...\")")}};

const TCliCommand kMove(
    {QStringLiteral("move"), QStringLiteral("move files or folders, their entries following"),
     QStringLiteral("SRC... DEST [--entries follow|drop] [--overwrite | --keep-both]"), 2, -1,
     kClashOptions + QList<TCliOption>{{{QStringLiteral("entries")},
                                        QStringLiteral("follow|drop"),
                                        QStringLiteral("what happens to a moved file's entry")}},
     QStringLiteral("Moves into the folder DEST. A file's entry (keywords, description, fields,\n"
                    "thumbnail) follows it unless --entries drop; a folder's source folders\n"
                    "follow it. Across file systems a file is copied with its times, put in\n"
                    "place and only then removed. A file of the same name is asked about on a\n"
                    "terminal; without one it is skipped unless --overwrite or --keep-both.\n"),
     moveFiles});
const TCliCommand kCopy(
    {QStringLiteral("copy"), QStringLiteral("copy files or folders"),
     QStringLiteral("SRC... DEST [--entries leave|follow|copy] [--overwrite | --keep-both]"), 2, -1,
     kClashOptions + QList<TCliOption>{{{QStringLiteral("entries")},
                                        QStringLiteral("leave|follow|copy"),
                                        QStringLiteral("what happens to a copied file's entry")}},
     QStringLiteral("Copies into the folder DEST (with the files' times). By default the copy is\n"
                    "not catalogued; --entries copy gives it an entry with the same keywords,\n"
                    "description and fields. A copied folder is not catalogued.\n"),
     copyFiles});
const TCliCommand kRename(
    {QStringLiteral("rename"), QStringLiteral("rename a file or folder, its entries following"),
     QStringLiteral("FILE NEWNAME [--overwrite | --keep-both]"), 2, 2, kClashOptions,
     QStringLiteral("NEWNAME is one name (no \"/\"); the file stays in its folder. A name that\n"
                    "differs only in letter case is a real rename. A file of the new name is\n"
                    "asked about on a terminal; without one the rename is skipped (exit 1)\n"
                    "unless --overwrite or --keep-both.\n"),
     renameOne});
const TCliCommand kRenameBatch(
    {QStringLiteral("rename-batch"),
     QStringLiteral("number files under a common stem"),
     QStringLiteral("FILE... --stem STEM [--start N] [--pad N] [--overwrite]"),
     1,
     -1,
     {{{QStringLiteral("stem")}, QStringLiteral("STEM"), QStringLiteral("the start of every new name")},
      {{QStringLiteral("start")},
       QStringLiteral("N"),
       QStringLiteral("the first number (0 to 99999, default 1)")},
      {{QStringLiteral("pad")},
       QStringLiteral("N"),
       QStringLiteral("the least number of digits (1 to 9, default 1)")},
      {{QStringLiteral("overwrite")},
       {},
       QStringLiteral("replace files of the new names that are not in the batch")}},
     QStringLiteral("The k-th FILE becomes STEM + (N + k) padded with zeros + its own extension.\n"
                    "Names taken by other files of the batch are freed first (1.jpg and 2.jpg can\n"
                    "swap names); if any step fails, every file keeps its old name.\n"),
     renameBatch});
// -r is a short name for --recursive, which deleteFiles reads under its long name.
const TCliCommand kDelete(
    {QStringLiteral("delete"),
     QStringLiteral("move files or folders to the trash"),
     QStringLiteral("FILE... [--recursive] [--permanent]"),
     1,
     -1,
     {{{QStringLiteral("permanent")}, {}, QStringLiteral("delete at once instead of trashing")},
      {{QStringLiteral("r"), QStringLiteral("recursive")},
       {},
       QStringLiteral("delete folders with everything in them")}},
     QStringLiteral("Files and folders go to the desktop's trash and their entries are removed; a\n"
                    "file kept inside the catalog is discarded with its entry. A folder is\n"
                    "deleted with everything in it, and its files' entries with their keywords\n"
                    "and descriptions, only with --recursive or when a person at the terminal\n"
                    "agrees. When the trash cannot be used the command fails; nothing is\n"
                    "deleted permanently without --permanent. The root folder and mount\n"
                    "points are never deleted.\n"),
     deleteFiles});

}  // namespace
