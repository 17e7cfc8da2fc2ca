// tallyframe-cli folder list | rename | relocate | remove | wildcard
#include "TCliCommand.h"
#include "TCliPrompter.h"
#include "commands/TCliSession.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// The file count is queried once per folder, for both outputs. The text line is PathID, count and
// folder, separated by tabs.
void printFolders(TCliContext& context, TdmCatalogData& data) {
  const QList<TdmCatalogData::TSourceFolder> folders = data.sourceFolders();
  if (context.json) {
    QJsonArray array;
    for (const auto& folder : folders)
      array.append(QJsonObject{{QStringLiteral("PathID"), folder.PathID},
                               {QStringLiteral("Path"), folder.Path},
                               {QStringLiteral("Folder"), folder.folder},
                               {QStringLiteral("VolumeName"), folder.VolumeName},
                               {QStringLiteral("DriveDisplayName"), folder.DriveDisplayName},
                               {QStringLiteral("Files"), data.getFileCountofPathID(folder.PathID)}});
    context.printJson(QJsonDocument(array));
    return;
  }
  for (const auto& folder : folders)
    context.out << folder.PathID << '\t' << data.getFileCountofPathID(folder.PathID) << '\t' << folder.folder << '\n';
}

// The source folders at or below a folder named on the command line.
QList<TdmCatalogData::TSourceFolder> tree(TdmCatalogData& data, const QString& folder) {
  // Matching is by text prefix against the normalised absolute root. A root of "/" keeps every
  // source folder, whatever its text starts with.
  const QString root = data.fixpath(TCliSession::absolute(folder), true);
  QList<TdmCatalogData::TSourceFolder> rows;
  for (const auto& row : data.sourceFolders())
    if (row.folder.startsWith(root) || root == u"/") rows << row;
  return rows;
}

int folderList(TCliContext& context, const TCliArguments&) {
  TCliSession session(context);
  if (!session.open()) return kExitFailed;
  printFolders(context, session.data());
  return kExitDone;
}

// rename and relocate: the catalog's folder names change, nothing on disk.
int moveFolders(TCliContext& context, const TCliArguments& arguments, bool relocate) {
  TCliSession session(context);
  if (!session.open(true)) return kExitFailed;
  TdmCatalogData& data = session.data();
  // Both names are made absolute first. An empty tree fails before anything in the catalog
  // changes.
  const QString from = TCliSession::absolute(arguments.at(0));
  const QString to = TCliSession::absolute(arguments.at(1));
  const QList<TdmCatalogData::TSourceFolder> rows = tree(data, from);
  if (rows.isEmpty()) {
    context.error(QStringLiteral("no source folder is at or below %1").arg(from));
    return kExitFailed;
  }
  if (relocate) {
    // The files of the first folder should be at its new place; when they are
    // not, the user says whether NEW is right (without a terminal: no, unless --yes).
    const auto& first = rows.first();
    // The target keeps the part of the first folder's text that follows the normalised OLD and
    // puts it after NEW and a slash. This is where that folder's files should now be found.
    const QString target = to + QLatin1Char('/') + first.folder.mid(data.fixpath(from, true).size());
    // Only relocate makes this check. A rename trusts OLD and NEW as given.
    if (!data.checkForDBFileInNewFolder(first.PathID, target, data.isRemovableFolder(target))) {
      context.error(QStringLiteral("nothing was relocated"));
      return kExitFailed;
    }
  }
  // The command names the folders: that is the answer to the core's
  // question for each of them.
  context.prompter.answerAll(relocate ? QStringLiteral("BatchRelocate") : QStringLiteral("RenamePathReference"));
  // batchRelocate reports success through a non-empty result; renamePathReferenceInDB returns a
  // bool.
  const bool ok = relocate ? !data.batchRelocate(from, to).isEmpty() : data.renamePathReferenceInDB(from, to, true);
  if (!ok) return kExitFailed;
  // With --json the folders are always printed, even with --quiet.
  if (!context.quiet || context.json) printFolders(context, data);
  return kExitDone;
}

int folderRename(TCliContext& context, const TCliArguments& arguments) { return moveFolders(context, arguments, false); }
int folderRelocate(TCliContext& context, const TCliArguments& arguments) { return moveFolders(context, arguments, true); }

int folderRemove(TCliContext& context, const TCliArguments& arguments) {
  TCliSession session(context);
  if (!session.open(true)) return kExitFailed;
  TdmCatalogData& data = session.data();
  const QList<TdmCatalogData::TSourceFolder> rows = tree(data, arguments.at(0));
  if (rows.isEmpty()) {
    context.error(QStringLiteral("no source folder is at or below %1").arg(arguments.at(0)));
    return kExitFailed;
  }
  const bool keepStored = arguments.isSet(QStringLiteral("keep-stored"));
  int failed = 0;
  QJsonArray removed;
  QJsonArray kept;
  for (const auto& row : rows) {
    // Without --keep-stored, each folder of the tree is removed with its entries in one call, and
    // the next row is taken.
    if (!keepStored) {
      if (data.deleteSourceDirectory(row.PathID, true, true))
        removed.append(row.folder);
      else
        ++failed;
      continue;
    }
    // Entries whose content lives in the catalog stay, and so does their folder.
    QList<qint64> linked;
    {
      TSqlStatement stmt =
          data.db().prepare(QStringLiteral("SELECT FileID FROM vkl_file WHERE PathID = ? AND StorageMethod = 0"));
      stmt.bind(1, row.PathID);
      while (stmt.next()) linked << stmt.int64(0);
    }
    // The entries with StorageMethod 0 are removed one at a time. Whatever remains in the folder
    // afterwards keeps the folder.
    for (const qint64 fileID : linked)
      if (!data.removeFileRecord_FileID(fileID)) ++failed;
    // The count is taken after the removals. Only a folder left empty is deleted, with false as
    // the second argument instead of the true used above.
    if (data.getFileCountofPathID(row.PathID) > 0)
      kept.append(row.folder);
    else if (data.deleteSourceDirectory(row.PathID, false, true))
      removed.append(row.folder);
    else
      ++failed;
  }
  if (context.json) {
    context.printJson(QJsonDocument(QJsonObject{{QStringLiteral("Removed"), removed}, {QStringLiteral("Kept"), kept}}));
  } else if (!context.quiet) {
    for (const auto& folder : removed) context.out << "Removed the source folder " << folder.toString() << '\n';
    for (const auto& folder : kept)
      context.out << "Kept " << folder.toString() << ": it holds entries stored inside the catalog\n";
  }
  // Folders kept because of stored entries are not failures. Only failed removals lead to
  // kExitSomeFailed.
  return failed == 0 ? kExitDone : kExitSomeFailed;
}

int folderWildcard(TCliContext& context, const TCliArguments& arguments) {
  const QString mode = arguments.at(0);
  // The mode is checked before any session is opened.
  if (mode != u"on" && mode != u"off") {
    context.error(QStringLiteral("folder wildcard takes on or off, not %1").arg(mode));
    return kExitFailed;
  }
  TCliSession session(context);
  if (!session.open(true)) return kExitFailed;
  TdmCatalogData& data = session.data();
  QString value = arguments.at(1);
  // An empty FOLDER falls back to the wildcard stored in the catalog, and the command fails if
  // that is empty too.
  if (value.isEmpty()) value = data.wildcard();
  if (value.isEmpty()) {
    context.error(QStringLiteral("no wildcard is set: name the folder it stands for (folder wildcard %1 FOLDER)").arg(mode));
    return kExitFailed;
  }
  bool ok = false;
  if (mode == u"on") {
    // For on, the folder is normalised, stored as the wildcard, and its text is replaced by "%" in
    // the source folders.
    value = data.fixpath(TCliSession::absolute(value), false);
    data.setWildcard(value);
    ok = data.convertSourceDirectories(value, QStringLiteral("%"));
  } else {
    // For off, "%" is replaced by the normalised folder, and the stored wildcard is left as it
    // was.
    ok = data.convertSourceDirectories(QStringLiteral("%"), data.fixpath(TCliSession::absolute(value), false));
  }
  if (!ok) return kExitFailed;
  if (!context.quiet || context.json) printFolders(context, data);
  return kExitDone;
}

// Only a name and a summary: the group name that the folder subcommands below share.
const TCliCommand kFolder(QStringLiteral("folder"), QStringLiteral("list, rename, relocate or remove source folders"));
const TCliCommand kFolderList({QStringLiteral("folder list"),
                               QStringLiteral("every source folder with its PathID and number of files"), {}, 0, 0, {},
                               {}, folderList});
const TCliCommand kFolderRename({QStringLiteral("folder rename"),
                                 QStringLiteral("a folder was renamed or moved on disk: follow it in the catalog"),
                                 QStringLiteral("OLD NEW"), 2, 2, {},
                                 QStringLiteral("Every source folder at or below OLD is renamed to lie below NEW; its\n"
                                                "entries follow. Nothing on disk changes.\n"),
                                 folderRename});
const TCliCommand kFolderRelocate({QStringLiteral("folder relocate"),
                                   QStringLiteral("move the entries of a folder tree to a new place"),
                                   QStringLiteral("OLD NEW"), 2, 2, {},
                                   QStringLiteral("For a disk or tree that now lives elsewhere: every source folder at or\n"
                                                  "below OLD gets the prefix NEW (merged with a source folder that is\n"
                                                  "there already). Nothing on disk changes. When the first\n"
                                                  "folder's files are not found below NEW, you are asked whether NEW is\n"
                                                  "right; without a terminal the answer is no unless --yes is given.\n"),
                                   folderRelocate});
const TCliCommand kFolderRemove(
    {QStringLiteral("folder remove"), QStringLiteral("remove a source folder tree and its entries from the catalog"),
     QStringLiteral("FOLDER [--keep-stored]"), 1, 1,
     {{{QStringLiteral("keep-stored")}, {},
       QStringLiteral("keep the entries whose content is stored inside the catalog")}},
     QStringLiteral("The files stay on disk. Content stored inside the catalog is written back to its\n"
                    "folder before its entry goes, unless --keep-stored keeps those entries.\n"),
     folderRemove});
const TCliCommand kFolderWildcard(
    {QStringLiteral("folder wildcard"), QStringLiteral("store source folders relative to a wildcard folder, or not"),
     QStringLiteral("on|off [FOLDER]"), 1, 2, {},
     QStringLiteral("on: FOLDER (default: the wildcard set) becomes the wildcard \"%\" in every source\n"
                    "folder below it, so a disk mounted elsewhere needs one change. off: \"%\" is\n"
                    "replaced by FOLDER (default: the wildcard set).\n"),
     folderWildcard});

}  // namespace
