#pragma once

#include <QString>

// Names for new files that do not overwrite anything.
namespace TFreeFileName {

inline constexpr int kMaxTries = 20'000'000;

// The name itself when no such file exists; otherwise base + separator + n +
// extension for n = 2, 3, ... ("/x/a.jpg", "_" -> "/x/a_2.jpg"). Empty when
// no free name was found.
QString freeName(const QString& fileName, const QString& separator);

// Always numbered, n = 1, 2, ... right-aligned in three characters
// ("/x/a.jpg", "_" -> "/x/a_  1.jpg"). Empty when no free name was found.
QString freeNumberedName(const QString& fileName, const QString& separator);

}  // namespace TFreeFileName
