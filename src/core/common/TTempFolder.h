#pragma once

#include <QString>

// The process's private temporary folder: created on first use with mode 0700
// under the system temporary folder, with a name nobody else can have taken
// (mkdtemp), and removed with everything in it by cleanup() at shutdown.
// Thread-safe.
namespace TTempFolder {

// The folder with a trailing "/", or an empty string when it cannot be created.
QString path();

// Removes the folder and its content; the next path() creates a new one.
void cleanup();

}  // namespace TTempFolder
