#pragma once

#include "common/TStatus.h"

#include <QString>

#include <functional>

// The desktop's wastebasket, laid out as freedesktop.org desktops share it: a
// file goes to the home trash ($XDG_DATA_HOME/Trash) when it lies on the same
// file system, else to its volume's trash ($topdir/.Trash/$uid when the
// administrator made $topdir/.Trash, sticky and no link; else
// $topdir/.Trash-$uid). Its ".trashinfo" is made first, exclusively, and the
// file is then renamed into "files/" under the same name without replacing
// anything. A name too long for its ".trashinfo" is shortened in the trash
// (the full name stays in Path=). When a file cannot go there the call fails;
// it never deletes the file instead.
namespace TTrash {

TStatus moveToTrash(const QString& path);

// Puts content that lives nowhere on disk (a file kept inside a catalog)
// into the home trash as a file of its own, as if originalPath had been
// trashed: write must create the given full name (exclusively) with the
// content. When it fails, nothing is left in the trash.
TStatus writeToTrash(const QString& originalPath, const std::function<TStatus(const QString& target)>& write);

}  // namespace TTrash
