#pragma once

#include <QString>

// The folders the program uses, over the XDG base directories. Each path ends
// with "/". User data never falls back to the temporary folder.
namespace TAppFolders {

// ~/.local/share/tallyframe/ : catalogs, lists, favorites.
QString userData();
// ~/.cache/tallyframe/ : thumbnails and other things that can be made again.
QString cache();
// ~/.local/state/tallyframe/ : logs.
QString state();
// The user's pictures folder (XDG_PICTURES_DIR), or the home folder.
QString pictures();
// The home folder.
QString home();
// The program's read-only data files: share/tallyframe beside the binary's
// folder (installed or in a build tree), or TALLYFRAME_DATA_DIR when set.
QString programData();
// The folder of the running executable.
QString program();

// Creates the folder with its parents when missing; false when that fails.
bool ensure(const QString& folder);

}  // namespace TAppFolders
