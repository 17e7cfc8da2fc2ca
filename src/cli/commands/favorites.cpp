// tallyframe-cli favorites list | show | add | remove
#include "TCliCommand.h"
#include "TCliPrompter.h"
#include "commands/TCliSession.h"

#include "common/TFileLock.h"
#include "common/TTextFile.h"
#include "favorites/TFavoritesFile.h"
#include "platform/TAppFolders.h"
#include "platform/TTrash.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace {

// Reads a list; a missing file is an empty list when missingIsEmpty.
bool readList(TCliContext& context, const QString& file, QStringList& lines, bool missingIsEmpty) {
  // A missing list counts as empty and lines are left as passed in, so a first add starts from
  // nothing. A playlist path is still handed to readLines, whose status then decides instead of
  // this shortcut.
  if (missingIsEmpty && !QFileInfo::exists(file) && !TFavoritesFile::isPlaylist(file)) return true;
  // Any read failure is printed through the context and becomes false; callers then stop with
  // kExitFailed before touching the file.
  if (TStatus status = TFavoritesFile::readLines(file, lines); !status) {
    context.error(status.message());
    return false;
  }
  return true;
}

// Writes a list whose folder lockList made.
bool writeList(TCliContext& context, const QString& file, const QStringList& lines) {
  // Same error path as readList: the status message is printed and false tells the caller to stop
  // with kExitFailed.
  if (TStatus status = TFavoritesFile::writeLines(file, lines); !status) {
    context.error(status.message());
    return false;
  }
  return true;
}

// A new list in the favorites folder joins the program's drop-down of lists.
void remember(TCliContext& context, const QString& file) {
  // Seeded with the default list, so a drop-down file made here for the first time lists the
  // default list before the new one.
  QStringList items{TFavoritesFile::defaultFile()};
  const QString dropDown = TFavoritesFile::listFile();
  // An existing drop-down that cannot be read is left untouched and no error is printed; the add
  // itself still succeeds.
  if (QFileInfo::exists(dropDown) && !TTextFile::readLines(dropDown, items)) return;
  // Keeps each list at most once in the drop-down.
  if (items.contains(file)) return;
  items.append(file);
  // A write failure is printed, but remember returns nothing, so it does not change the add
  // command's exit code.
  if (TStatus written = TTextFile::writeLines(dropDown, items); !written) context.error(written.message());
}

// Lists only .bkmk and .bmk files directly in the favorites folder, sorted by name; lists named by
// a path elsewhere do not appear.
int favoritesList(TCliContext& context, const TCliArguments&) {
  const QFileInfoList files = QDir(TFavoritesFile::folder())
                                  .entryInfoList({QStringLiteral("*.bkmk"), QStringLiteral("*.bmk")}, QDir::Files, QDir::Name);
  QJsonArray array;
  for (const QFileInfo& info : files) {
    QStringList lines;
    // A list that cannot be read is still shown, with -1 entries in JSON or "?" in text, and its
    // read error is not printed.
    const bool read = TFavoritesFile::readLines(info.absoluteFilePath(), lines).isOk();
    if (context.json)
      array.append(QJsonObject{{QStringLiteral("Name"), info.completeBaseName()},
                               {QStringLiteral("File"), info.absoluteFilePath()},
                               {QStringLiteral("Entries"), read ? lines.size() : -1}});
    else
      context.out << info.completeBaseName() << '\t' << (read ? QString::number(lines.size()) : QStringLiteral("?"))
                  << '\t' << info.absoluteFilePath() << '\n';
  }
  // The array is printed once after the loop, so an empty folder gives an empty JSON array and no
  // text at all.
  if (context.json) context.printJson(QJsonDocument(array));
  return kExitDone;
}

int favoritesShow(TCliContext& context, const TCliArguments& arguments) {
  const QString file = TCliSession::favoritesFile(arguments.at(0));
  QStringList lines;
  // Reads without the missing-is-empty shortcut, so showing a list that does not exist is an error
  // and exits with kExitFailed.
  if (!readList(context, file, lines, false)) return kExitFailed;
  if (context.json) {
    QJsonArray array;
    for (const QString& line : lines) {
      // Each line is parsed with no catalog data. Stored is true only for an entry with
      // StorageMethod 1. Missing is true only for an entry with FileSize -9 that is not stored. A
      // line entryOf cannot parse gives false for both.
      const auto entry = TFavoritesFile::entryOf(line, nullptr);
      array.append(QJsonObject{{QStringLiteral("Entry"), line},
                               {QStringLiteral("Stored"), entry && entry->StorageMethod == 1},
                               {QStringLiteral("Missing"), entry && entry->FileSize == -9 && entry->StorageMethod != 1}});
    }
    context.printJson(QJsonDocument(array));
  } else {
    // Text mode prints the lines exactly as held in the file, without the Stored and Missing
    // flags.
    for (const QString& line : lines) context.out << line << '\n';
  }
  return kExitDone;
}

// Takes a list's lock for its read-change-write: another command changing
// the same list meanwhile would lose one side's changes.
bool lockList(TCliContext& context, TFileLock& lock, const QString& file) {
  // The list's folder is made before the lock is taken, since a first add may name a list whose
  // folder does not exist yet.
  if (!TAppFolders::ensure(QFileInfo(file).absolutePath() + u'/')) {
    context.error(QStringLiteral("cannot make the folder of %1").arg(file));
    return false;
  }
  // The caller keeps the TFileLock in scope across its read, change and write, so the lock covers
  // the whole sequence.
  if (TStatus status = lock.lock(file); !status) {
    context.error(status.message());
    return false;
  }
  return true;
}

int favoritesAdd(TCliContext& context, const TCliArguments& arguments) {
  const QString file = TCliSession::favoritesFile(arguments.at(0));
  TFileLock lock;
  // Locking comes before reading, so the lines read cannot be changed by another command before
  // this one writes them back.
  if (!lockList(context, lock, file)) return kExitFailed;
  QStringList lines;
  if (!readList(context, file, lines, true)) return kExitFailed;
  // Taken before any write, so that only a list made by this run is added to the drop-down.
  const bool isNew = !QFileInfo::exists(file);
  int failed = 0;
  int added = 0;
  // The catalog is opened only to look for a file stored inside it.
  std::optional<TCliSession> session;
  for (const QString& argument : arguments.positional().mid(1)) {
    const QFileInfo info(TCliSession::absolute(argument));
    QString line = info.absoluteFilePath();
    // A dangling symbolic link counts as present here and is never looked up in the catalog; the
    // isFile check below then refuses it.
    if (!info.exists() && !info.isSymLink()) {
      // The catalog is opened on the first argument that names no existing file. If opening fails,
      // the session is reset, so the next such argument tries again.
      if (!session) {
        session.emplace(context);
        if (!session->open()) session.reset();
      }
      const auto entry = session ? TFavoritesFile::entryOf(line, &session->data()) : std::nullopt;
      // Only a stored entry replaces the path with its BLOB# line. Any other missing path keeps
      // its absolute path and is refused below as not a file.
      if (entry && entry->StorageMethod == 1) line = TFavoritesFile::lineOf(*entry);
    }
    if (TStatus status = TFavoritesFile::checkLine(line); !status) {
      context.error(status.message());
      ++failed;
    } else if (info.isDir()) {
      context.error(QStringLiteral("%1 is a folder: add the files it holds").arg(info.filePath()));
      ++failed;
    } else if (!info.isFile() && line == info.absoluteFilePath()) {
      context.error(QStringLiteral("%1 is not a file").arg(info.filePath()));
      ++failed;
    } else if (lines.contains(line)) {
      if (!context.quiet) context.err << line << " is in the list already\n";
    } else {
      lines.append(line);
      ++added;
    }
  }
  // Nothing is written when nothing was added, so a run whose arguments all fail or are already
  // listed leaves a missing list uncreated.
  if (added > 0) {
    if (!writeList(context, file, lines)) return kExitFailed;
    // Only a new list whose folder is the favorites folder joins the drop-down; a new list made by
    // path elsewhere does not.
    if (isNew && QFileInfo(file).absolutePath() + u'/' == TFavoritesFile::folder()) remember(context, file);
  }
  if (!context.quiet) context.err << "Added " << added << (added == 1 ? " file to " : " files to ") << file << '\n';
  // Any refused argument makes the exit kExitSomeFailed even when others were added. For example,
  // two files and one folder give added 2 and failed 1.
  return failed == 0 ? kExitDone : kExitSomeFailed;
}

int favoritesRemove(TCliContext& context, const TCliArguments& arguments) {
  const QString file = TCliSession::favoritesFile(arguments.at(0));
  TFileLock lock;
  if (!lockList(context, lock, file)) return kExitFailed;
  QStringList lines;
  // Removing from a list that does not exist fails at once with kExitFailed.
  if (!readList(context, file, lines, false)) return kExitFailed;
  int failed = 0;
  int removed = 0;
  for (const QString& argument : arguments.positional().mid(1)) {
    // A stored entry is named by its line; any other by its path.
    const bool stored = argument.startsWith(QLatin1String("BLOB#"), Qt::CaseInsensitive);
    const QString entry = stored ? argument : QFileInfo(TCliSession::absolute(argument)).absoluteFilePath();
    // removeAll drops every copy of a repeated line, and count adds each copy to removed.
    const qsizetype count = lines.removeAll(entry);
    if (count == 0) {
      context.error(QStringLiteral("%1 is not in the list").arg(entry));
      ++failed;
    }
    removed += static_cast<int>(count);
  }
  // Reached only when this run removed the last remaining line.
  if (removed > 0 && lines.isEmpty()) {
    // A list is never written empty: its file goes to the trash on a
    // person's yes, or stays as it was.
    if (!context.prompter.confirmDeletion(
            QStringLiteral(
                "There are no Favorites to be saved!  Do you want to delete the Favorites file, %1?")
                .arg(file))) {
      // Declining leaves the list file unchanged, since nothing has been written yet, and gives
      // kExitSomeFailed.
      context.error(
          QStringLiteral("%1 stays as it was: removing its last entry would leave it empty").arg(file));
      return kExitSomeFailed;
    }
    // A failed move to the trash also leaves the file in place and exits with kExitFailed.
    if (const TStatus status = TTrash::moveToTrash(file); !status) {
      context.error(status.message());
      return kExitFailed;
    }
    if (!context.quiet) context.err << "Moved " << file << " to the trash\n";
    // After trashing, arguments that were not in the list still make the exit kExitSomeFailed.
    return failed == 0 ? kExitDone : kExitSomeFailed;
  }
  // The file is rewritten only when something was removed. When nothing matched, every argument
  // failed, so the summary reports 0 files and the exit is kExitSomeFailed.
  if (removed > 0 && !writeList(context, file, lines)) return kExitFailed;
  if (!context.quiet) context.err << "Removed " << removed << (removed == 1 ? " file from " : " files from ") << file << '\n';
  return failed == 0 ? kExitDone : kExitSomeFailed;
}

// Shared by show, add and remove, which each put it before their own help text.
const QString kNameHelp = QStringLiteral(
    "NAME is a list in the favorites folder (~/.local/share/tallyframe; \".bkmk\" is\n"
    "added when the name has no favorites extension; \"Default\" is the default list)\n"
    "or, with a \"/\", the path of a favorites file. A playlist (.m3u) is refused.\n");

// The parent command has only a name and a summary, with no handler of its own.
const TCliCommand kFavorites(QStringLiteral("favorites"), QStringLiteral("list, show and change favorites lists"));
const TCliCommand kFavoritesList({QStringLiteral("favorites list"),
                                  QStringLiteral("the favorites lists in the favorites folder"), {}, 0, 0, {},
                                  QStringLiteral("Prints each list's name, number of entries and file.\n"),
                                  favoritesList});
const TCliCommand kFavoritesShow({QStringLiteral("favorites show"), QStringLiteral("the entries of a favorites list"),
                                  QStringLiteral("NAME"), 1, 1, {},
                                  kNameHelp + QStringLiteral("Prints one entry per line: a path, or \"BLOB#\" ID \"/\" name for a file\n"
                                                             "stored inside a catalog.\n"),
                                  favoritesShow});
const TCliCommand kFavoritesAdd(
    {QStringLiteral("favorites add"),
     QStringLiteral("add files to a favorites list"),
     QStringLiteral("NAME FILE..."),
     2,
     -1,
     {},
     kNameHelp + QStringLiteral("The list is made on the first add. A file already listed is\n"
                                "skipped; folders are refused. A file stored inside the\n"
                                "catalog is named by the path it had and listed by its\n"
                                "line (BLOB#ID/name). The list file is replaced only\n"
                                "once the new one is written.\n"),
     favoritesAdd});
const TCliCommand kFavoritesRemove(
    {QStringLiteral("favorites remove"),
     QStringLiteral("take files out of a favorites list"),
     QStringLiteral("NAME FILE..."),
     2,
     -1,
     {},
     kNameHelp + QStringLiteral("The files themselves stay where they are. A stored entry is\n"
                                "named by its line (BLOB#ID/name). A list is never left\n"
                                "empty: removing its last entry asks whether to move the\n"
                                "list file to the trash (only a person's yes does), else\n"
                                "the list stays as it was.\n"),
     favoritesRemove});

}  // namespace
