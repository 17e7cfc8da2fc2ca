#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

// The example entries of a new catalog, read from "example.sdl": one line per
// picture, fields split at commas: the file name (in the examples folder),
// five "T"/other flags for the example keywords in the order of keywords(),
// and the description (which may itself hold commas). Lines with fewer than
// seven fields are skipped, and so is a name that is not a plain file name.
//
// Functions only; any thread.
namespace TExampleList {

inline constexpr char kFileName[] = "example.sdl";
inline constexpr char kFolderName[] = "examples";
inline constexpr char kGroupName[] = "Colors";

struct Entry {
  QString fileName;
  std::array<bool, 5> keywords{};
  QString description;
};

// The five example keywords, in flag order; the first two belong to kGroupName.
const std::array<QString, 5>& keywords();

QList<Entry> parse(const QByteArray& bytes);

}  // namespace TExampleList
