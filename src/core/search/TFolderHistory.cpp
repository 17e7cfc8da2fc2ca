/*
 * Keeps three folder lists: a visited history walked through an index, a recent list newest first,
 * and favourites. Recent and favourite entries are kept in portable form, where a folder under a
 * known shell folder has that prefix replaced by the quoted shell name, so toPortable runs before
 * every comparison. load and save keep those two lists in files of a given folder and leave the
 * visited history alone.
 */
#include "TFolderHistory.h"

#include "common/TFolderPrefix.h"
#include "common/TTextFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kRecentFile = QStringLiteral("recent.dat");
const QString kFavouritesFile = QStringLiteral("favdir.txt");

// Trims and strips trailing slashes but keeps a lone "/": "/home/u/Pics//" becomes "/home/u/Pics".
QString bare(QString folder) {
  folder = folder.trimmed();
  while (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
  return folder;
}

}  // namespace

QList<TFolderHistory::TShellFolder> TFolderHistory::standardShellFolders() {
  const QString home = bare(QDir::homePath());
  const struct {
    const char* name;
    QStandardPaths::StandardLocation location;
  } kinds[] = {
      {"My Pictures", QStandardPaths::PicturesLocation}, {"My Music", QStandardPaths::MusicLocation},
      {"My Video", QStandardPaths::MoviesLocation},      {"Desktop", QStandardPaths::DesktopLocation},
      {"My Documents", QStandardPaths::DocumentsLocation},
  };
  QList<TShellFolder> folders;
  for (const auto& kind : kinds) {
    const QString folder = bare(QStandardPaths::writableLocation(kind.location));
    // A location equal to the home folder is kept with an empty folder, so toPortable never maps
    // the whole home folder to a shell name.
    folders.append({QString::fromLatin1(kind.name), folder == home ? QString() : folder});
  }
  return folders;
}

TFolderHistory::TFolderHistory(QList<TShellFolder> shellFolders) : mShellFolders(std::move(shellFolders)) {
  for (TShellFolder& shell : mShellFolders) shell.folder = shell.folder.isEmpty() ? QString() : bare(shell.folder);
}

void TFolderHistory::addVisited(const QString& folder) {
  const QString clean = bare(folder);
  if (clean.isEmpty()) return;
  // A folder seen again moves to the end rather than appearing twice, and the index jumps back to
  // the newest entry.
  mVisited.removeAll(clean);
  mVisited.append(clean);
  while (mVisited.size() > kVisitedLimit) mVisited.removeFirst();
  mVisitedIndex = static_cast<int>(mVisited.size()) - 1;
}

QString TFolderHistory::visitedNeighbour(int direction) const {
  // Only the sign of direction counts; a step past either end gives an empty string.
  const int index = mVisitedIndex + (direction < 0 ? -1 : 1);
  return index >= 0 && index < mVisited.size() ? mVisited.at(index) : QString();
}

QString TFolderHistory::stepVisited(int direction) {
  const QString folder = visitedNeighbour(direction);
  // The index moves only when there was a neighbour, so a step at an end leaves it in place.
  if (!folder.isEmpty()) mVisitedIndex += direction < 0 ? -1 : 1;
  return folder;
}

QString TFolderHistory::toPortable(const QString& folder) const {
  const QString path = bare(folder);
  for (const TShellFolder& shell : mShellFolders) {
    // The first matching shell folder in list order wins; an empty folder is skipped, and so is
    // the root, which every path lies under.
    if (shell.folder.isEmpty() || shell.folder == u"/") continue;
    // Only a whole folder name matches: "Pictures2" is not in "Pictures".
    if (TFolderPrefix::isAtOrBelow(path, shell.folder))
      return TFolderPrefix::replacePrefix(path, shell.folder, quoted(shell.name));
  }
  return path;
}

QString TFolderHistory::fromPortable(const QString& portable, bool* unmapped) const {
  if (unmapped) *unmapped = false;
  const QString path = bare(portable);
  if (!path.startsWith(u'"')) return path;
  for (const TShellFolder& shell : mShellFolders) {
    const QString name = quoted(shell.name);
    if (!TFolderPrefix::isAtOrBelow(path, name)) continue;
    // A known name whose folder is empty stops the search; the path is then reported unmapped and
    // the result is empty.
    if (shell.folder.isEmpty()) break;
    return TFolderPrefix::replacePrefix(path, name, shell.folder);
  }
  if (unmapped) *unmapped = true;
  return {};
}

void TFolderHistory::addRecent(const QString& folder) {
  const QString portable = toPortable(folder);
  mRecent.removeAll(portable);
  mRecent.prepend(portable);
  while (mRecent.size() > kRecentLimit) mRecent.removeLast();
}

bool TFolderHistory::addFavourite(const QString& folder) {
  const QString portable = toPortable(folder);
  // Duplicates are compared in portable form, so the same folder given with a trailing slash is
  // refused too.
  if (mFavourites.contains(portable)) return false;
  mFavourites.append(portable);
  return true;
}

void TFolderHistory::removeFavourite(const QString& folder) {
  const QString portable = toPortable(folder);
  mFavourites.removeAll(portable);
  mRecent.removeAll(portable);
}

void TFolderHistory::clear() {
  mRecent.clear();
  mFavourites.clear();
}

void TFolderHistory::load(const QString& folder) {
  const QString dir = folder.endsWith(u'/') ? folder : folder + u'/';
  QStringList lines;
  mRecent.clear();
  // Blank lines are skipped and at most kRecentLimit lines are taken, in file order.
  if (TTextFile::readLines(dir + kRecentFile, lines))
    for (const QString& line : std::as_const(lines))
      if (!line.trimmed().isEmpty() && mRecent.size() < kRecentLimit) mRecent.append(bare(line));
  mFavourites.clear();
  // Records whether the favourites file existed, apart from whether it could be read.
  mFavouritesRead = QFileInfo::exists(dir + kFavouritesFile);
  lines.clear();
  if (mFavouritesRead && TTextFile::readLines(dir + kFavouritesFile, lines))
    for (const QString& line : std::as_const(lines))
      if (!line.trimmed().isEmpty() && !mFavourites.contains(bare(line))) mFavourites.append(bare(line));
}

TStatus TFolderHistory::save(const QString& folder) const {
  const QString dir = folder.endsWith(u'/') ? folder : folder + u'/';
  // The recent list is written first; if that fails the favourites file is not written.
  if (TStatus status = TTextFile::writeLines(dir + kRecentFile, mRecent); !status) return status;
  return TTextFile::writeLines(dir + kFavouritesFile, mFavourites);
}
