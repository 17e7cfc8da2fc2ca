/*
 * Turns the bytes of the example list into entries, decoding and splitting lines through
 * TTextFile, and names the five example keywords whose flags each entry carries in order.
 */
#include "TExampleList.h"

#include "common/TTextFile.h"

namespace TExampleList {

namespace {

// The list is small; this bounds what a damaged file can make us hold.
constexpr qsizetype kMaxEntries = 1000;

bool isPlainFileName(const QString& name) {
  // Rejects names that are empty, point to the folder itself or its parent, reach into another
  // folder, or hold a NUL.
  return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(0));
}

}  // namespace

const std::array<QString, 5>& keywords() {
  static const std::array<QString, 5> names = {QStringLiteral("Black Images"), QStringLiteral("Blue Hued Images"),
                                               QStringLiteral("Images with Circles"),
                                               QStringLiteral("Images with Lines"), QStringLiteral("Windows Wallpaper")};
  return names;
}

QList<Entry> parse(const QByteArray& bytes) {
  QList<Entry> entries;
  for (const QString& line : TTextFile::splitLines(TTextFile::decode(bytes))) {
    if (entries.size() >= kMaxEntries) break;
    const QStringList fields = line.split(u',');
    // A description with commas is split further, and mid(6).join restores it:
    // "a.jpg,T,F,F,T,F,Red, dark" gives flags true,false,false,true,false and description "Red,
    // dark".
    if (fields.size() <= 6) continue;
    Entry entry;
    entry.fileName = fields[0].trimmed();
    if (!isPlainFileName(entry.fileName)) continue;
    for (int i = 0; i < 5; ++i) entry.keywords[static_cast<size_t>(i)] = fields[i + 1].trimmed() == u"T";
    entry.description = fields.mid(6).join(u',').trimmed();
    entries << entry;
  }
  return entries;
}

}  // namespace TExampleList
