#pragma once

#include "common/TStatus.h"

#include <QString>

// The desktop's wastebasket (freedesktop Trash). When a file cannot go there
// the call fails; it never deletes the file instead.
namespace TTrash {

TStatus moveToTrash(const QString& path);

}  // namespace TTrash
