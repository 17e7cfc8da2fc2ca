// tallyframe-cli info
#include "TCliCommand.h"
#include "commands/TCliSession.h"
#include "transfer/TFileInformation.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace {

QJsonObject rowsJson(const TFileInformation::TRows& rows) {
  // A row name that occurs twice keeps the later value, because insert overwrites.
  QJsonObject object;
  for (const auto& [name, value] : rows) object.insert(name, value);
  return object;
}

void printRows(QTextStream& out, const char* heading, const TFileInformation::TRows& rows) {
  // An empty section prints nothing, not even its heading.
  if (rows.isEmpty()) return;
  out << heading << '\n';
  for (const auto& [name, value] : rows) out << "  " << name << ": " << value << '\n';
}

TFileInformation::TRows musicRows(const TMusicTag& tag) {
  // A year or track of zero or below becomes empty text. It is then dropped together with the
  // other empty tag values.
  TFileInformation::TRows rows{
      {QStringLiteral("Artist"), tag.artist},
      {QStringLiteral("Title"), tag.title},
      {QStringLiteral("Album"), tag.album},
      {QStringLiteral("Genre"), tag.genre},
      {QStringLiteral("Year"), tag.year > 0 ? QString::number(tag.year) : QString()},
      {QStringLiteral("Track"), tag.track > 0 ? QString::number(tag.track) : QString()},
      {QStringLiteral("Comment"), tag.comment}};
  rows.removeIf([](const auto& row) { return row.second.isEmpty(); });
  return rows;
}

int info(TCliContext& context, const TCliArguments& arguments) {
  // The file must exist on disk before the catalog is opened. Its absolute name is the one
  // printed.
  const QString file = TCliSession::absolute(arguments.at(0));
  if (!QFileInfo::exists(file)) {
    context.error(QStringLiteral("%1 does not exist").arg(arguments.at(0)));
    return kExitFailed;
  }
  TCliSession session(context);
  if (!session.open()) return kExitFailed;
  const TFileInformation info = TFileInformation::read(file, &session.data(), &session.formats());
  TFileInformation::TRows fields = info.customFields;
  // Custom fields with no name or no value are dropped, for both the JSON and the text output.
  fields.removeIf([](const auto& row) { return row.first.isEmpty() || row.second.isEmpty(); });
  if (context.json) {
    QJsonObject object{{QStringLiteral("File"), file},
                       {QStringLiteral("General"), rowsJson(info.general)},
                       {QStringLiteral("Camera"), rowsJson(info.camera)}};
    // Music is added only for a file with a tag, and Database only for a file found in the catalog
    // (fileID >= 0).
    if (info.music) object.insert(QStringLiteral("Music"), rowsJson(musicRows(*info.music)));
    if (info.fileID >= 0)
      object.insert(QStringLiteral("Database"),
                    QJsonObject{{QStringLiteral("FileID"), info.fileID},
                                {QStringLiteral("Description"), info.description},
                                {QStringLiteral("Keywords"), QJsonArray::fromStringList(info.keywords)},
                                {QStringLiteral("CustomFields"), rowsJson(fields)}});
    context.printJson(QJsonDocument(object));
    return kExitDone;
  }
  QTextStream& out = context.out;
  // The text sections come in this order: file information, database, camera and music. This
  // differs from the key order of the JSON object.
  out << file << '\n';
  printRows(out, "File Information", info.general);
  if (info.fileID >= 0) {
    TFileInformation::TRows database;
    // Keywords are joined with ", ". Description and keywords are dropped when empty, and the
    // custom fields follow them in the same section.
    database << qMakePair(QStringLiteral("Description"), info.description)
             << qMakePair(QStringLiteral("Keywords"), info.keywords.join(QStringLiteral(", ")));
    database.removeIf([](const auto& row) { return row.second.isEmpty(); });
    printRows(out, "Database", database + fields);
  }
  printRows(out, "Digital Camera Fields", info.camera);
  if (info.music) printRows(out, "Music Fields", musicRows(*info.music));
  return kExitDone;
}

const TCliCommand kInfo(
    {QStringLiteral("info"),
     QStringLiteral("what is known of a file: on disk, in the catalog, camera fields, music tag"),
     QStringLiteral("FILE"),
     1,
     1,
     {},
     QStringLiteral("Prints the rows of the File Information dialog: the file on disk and its\n"
                    "catalog entry (\"DB Status\"), its description, keywords and custom fields,\n"
                    "the picture's camera (EXIF) and GPS fields (\"Camera Model\" ...) and a music\n"
                    "file's tag. With --json, one object with General, Camera, Music and\n"
                    "Database.\n"),
     info});

}  // namespace
