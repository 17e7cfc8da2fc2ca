// tallyframe-cli files | describe | duplicates
#include "TCliCommand.h"
#include "commands/TCliSession.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace {

QJsonObject entryJson(const TdmCatalogData::TFileEntry& entry) {
  return QJsonObject{{QStringLiteral("FileID"), entry.FileID},
                     {QStringLiteral("Filename"), entry.Filename},
                     {QStringLiteral("PathID"), entry.PathID},
                     {QStringLiteral("Path"), entry.Path},
                     {QStringLiteral("OriginalExtension"), entry.OriginalExtension},
                     {QStringLiteral("VKLFileType"), entry.VKLFileType},
                     {QStringLiteral("FileDate"), entry.FileDate.toString(Qt::ISODate)},
                     {QStringLiteral("FileSize"), entry.FileSize},
                     {QStringLiteral("StorageMethod"), entry.StorageMethod},
                     {QStringLiteral("KeywordAssigned"), entry.KeywordAssigned},
                     {QStringLiteral("FileChecksum"), entry.FileChecksum},
                     {QStringLiteral("Description"), entry.Description}};
}

const char kFilesUsage[] =
    "Usage: tallyframe-cli [--catalog DIR] [--json] files\n\n"
    "Lists every catalogued file: FileID, size, date and full name.\n";

int files(TCliContext& context, const QStringList& arguments) {
  if (context.helpAsked(arguments, kFilesUsage)) return kExitDone;
  TCliSession session(context);
  if (!session.open()) return kExitFailed;
  QList<TdmCatalogData::TFileEntry> entries;
  const TStatus read = session.data().fileEntries(entries);
  if (context.json) {
    QJsonArray array;
    for (const auto& entry : entries) array.append(entryJson(entry));
    context.printJson(QJsonDocument(array));
  } else {
    for (const auto& entry : entries)
      context.out << entry.FileID << '\t' << entry.FileSize << '\t' << entry.FileDate.toString(Qt::ISODate) << '\t'
                  << entry.fullName() << '\n';
  }
  if (!read) {
    context.error(QStringLiteral("only %1 entries could be read: %2").arg(entries.size()).arg(read.message()));
    return kExitSomeFailed;
  }
  return kExitDone;
}

const char kDescribeUsage[] =
    "Usage: tallyframe-cli [--catalog DIR] describe FILE --text TEXT [--append]\n\n"
    "Sets (or with --append, extends) the description of a catalogued file;\n"
    "an empty TEXT clears it.\n";

int describe(TCliContext& context, const QStringList& arguments) {
  if (context.helpAsked(arguments, kDescribeUsage)) return kExitDone;
  QString file;
  QString text;
  bool haveText = false;
  bool append = false;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == u"--text" && i + 1 < arguments.size()) {
      text = arguments[++i];
      haveText = true;
    } else if (arguments[i] == u"--append") {
      append = true;
    } else if (file.isEmpty() && !arguments[i].startsWith(QLatin1String("--"))) {
      file = arguments[i];
    } else {
      context.error(QStringLiteral("describe: unexpected argument %1").arg(arguments[i]));
      return kExitFailed;
    }
  }
  if (file.isEmpty() || !haveText) {
    context.error(QStringLiteral("describe needs FILE and --text TEXT"));
    return kExitFailed;
  }
  TCliSession session(context);
  if (!session.open()) return kExitFailed;
  const qint64 fileID = session.data().fullNameToFileID(TCliSession::absolute(file));
  if (fileID < 0) {
    context.error(QStringLiteral("%1 is not in the catalog").arg(file));
    return kExitFailed;
  }
  return session.data().assignDescriptionToFileid(fileID, text, append) ? kExitDone : kExitFailed;
}

const char kDuplicatesUsage[] =
    "Usage: tallyframe-cli [--catalog DIR] [--json] duplicates\n\n"
    "Fills in missing checksums, then lists groups of catalogued files whose\n"
    "contents are byte for byte the same. Nothing is removed or deleted.\n";

int duplicates(TCliContext& context, const QStringList& arguments) {
  if (context.helpAsked(arguments, kDuplicatesUsage)) return kExitDone;
  TCliSession session(context);
  if (!session.open()) return kExitFailed;
  TdmCatalogData& data = session.data();
  if (!data.createCheckSums()) {
    context.error(QStringLiteral("the checksums could not be computed"));
    return kExitFailed;
  }
  const QList<QList<qint64>> groups = data.duplicateGroups();
  if (context.json) {
    QJsonArray array;
    for (const auto& group : groups) {
      QJsonArray members;
      for (const qint64 id : group)
        if (const auto entry = data.fileEntry(id)) members.append(entryJson(*entry));
      array.append(members);
    }
    context.printJson(QJsonDocument(array));
    return kExitDone;
  }
  for (qsizetype g = 0; g < groups.size(); ++g) {
    if (g > 0) context.out << '\n';
    for (const qint64 id : groups[g]) context.out << id << '\t' << data.fileIDToFullName(id) << '\n';
  }
  if (groups.isEmpty()) context.out << "No duplicate files were found in the current database!\n";
  return kExitDone;
}

const TCliCommand kFiles("files", "list the catalogued files", files);
const TCliCommand kDescribe("describe", "set the description of a catalogued file", describe);
const TCliCommand kDuplicates("duplicates", "list groups of catalogued files with the same content", duplicates);

}  // namespace
