#pragma once

#include <QString>

// The numbered program folders that commands ask for by kind. Every path
// ends with "/". On Linux they map onto the XDG folders; user data never
// falls back to the temporary folder.
enum class TFolderKind : int {
  Program = 0,         // the folder of the executable
  ProgramCatalogs = 1, // catalogs shipped with the program (read-only data folder + "DB/")
  UserCatalogs = 2,    // user data + "DB/": the default catalog lives here
  Cache = 3,           // the cache folder
  UserData = 4,        // ~/.local/share/tallyframe/
  Working = 5,         // the current working folder
  Thumbnails = 6,      // user data + "Thumbs/": the permanent thumbnail folder
  Examples = 7,        // program data + "examples/": the example pictures
  Shortcuts = 8,       // where desktop launchers go
  Temporary = 9,       // the process's private temporary folder
  Pictures = 11,       // the user's pictures folder, else user data
};

namespace TFolderKinds {

// The folder of that kind; empty for an unknown kind.
QString folder(TFolderKind kind);
QString folder(int kind);

}  // namespace TFolderKinds
