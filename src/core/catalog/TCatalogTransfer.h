#pragma once

#include "common/TStatus.h"

#include <QString>

// Moving, copying and deleting a whole catalog that is not open: exactly its
// own files (the SQLite file with its journals, "vkl_cust.txt"), never
// anything else in the folder. A copy is made from a consistent snapshot and
// checked before it is put in place; a move deletes the source only after
// that. Any failure leaves the source as it was and removes a half-made copy.
//
// Functions only; main thread (they use the file system and the trash).
namespace TCatalogTransfer {

TStatus copy(const QString& sourceDirectory, const QString& targetDirectory);
TStatus move(const QString& sourceDirectory, const QString& targetDirectory);
// Moves the catalog's files to the desktop's trash.
TStatus remove(const QString& directory);

}  // namespace TCatalogTransfer
