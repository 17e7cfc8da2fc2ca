// tallyframe-cli metadata write|read
#include "TCliCommand.h"
#include "catalog/TCatalogKeywords.h"
#include "commands/TCliSession.h"
#include "common/TSqlTransaction.h"
#include "transfer/TMetadataSidecar.h"

#include <QFileInfo>
#include <QJsonObject>

namespace {

// The catalogued files FILE... (or every entry with --all) names, as
// (FileID, full name); false (after saying so) when there is nothing to do.
bool entries(TCliContext& context, TdmCatalogData& data, const TCliArguments& arguments,
             QList<QPair<qint64, QString>>& files, int& failed) {
  const bool all = arguments.isSet(QStringLiteral("all"));
  if (all == !arguments.positional().isEmpty()) {
    context.error(QStringLiteral("give FILE... or --all"));
    return false;
  }
  if (all) {
    QList<TdmCatalogData::TFileEntry> rows;
    if (const TStatus status = data.fileEntries(rows); !status) {
      context.error(status.message());
      return false;
    }
    for (const auto& row : rows)
      if (row.StorageMethod != 1) files.append({row.FileID, row.fullName()});
    return true;
  }
  for (const QString& name : arguments.positional()) {
    const QString file = TCliSession::absolute(name);
    const qint64 id = data.fullNameToFileID(file);
    if (id < 0) {
      context.error(QStringLiteral("%1 is not in the catalog").arg(name));
      ++failed;
    } else {
      files.append({id, file});
    }
  }
  return true;
}

int report(TCliContext& context, const char* verb, int done, int skipped, int failed) {
  if (context.json)
    context.printJson(QJsonDocument(QJsonObject{{QStringLiteral("Done"), done},
                                                {QStringLiteral("Skipped"), skipped},
                                                {QStringLiteral("Failed"), failed}}));
  else if (!context.quiet)
    context.out << verb << ": " << done << ", skipped: " << skipped << ", failed: " << failed << '\n';
  if (failed == 0) return kExitDone;
  return done > 0 ? kExitSomeFailed : kExitFailed;
}

int writeMetadata(TCliContext& context, const TCliArguments& arguments) {
  TCliSession session(context);
  if (!session.open()) return kExitFailed;
  TdmCatalogData& data = session.data();
  QList<QPair<qint64, QString>> files;
  int done = 0, skipped = 0, failed = 0;
  if (!entries(context, data, arguments, files, failed)) return kExitFailed;
  TCatalogKeywords keywords(data);
  for (const auto& [id, file] : files) {
    if (!QFileInfo(file).isFile()) {
      if (context.verbose) context.err << "skipped (not on disk): " << file << '\n';
      ++skipped;
      continue;
    }
    TMetadataSidecar metadata;
    for (const auto& row : keywords.fileKeywords(id)) {
      metadata.keywords << row.KeywordName;
      metadata.groups << row.KeywordGroup;
    }
    metadata.description = data.getDescription(id);
    if (const TStatus status = TMetadataSidecar::write(file, metadata); !status) {
      context.error(status.message());
      ++failed;
    } else {
      ++done;
    }
  }
  return report(context, "Sidecar files written", done, skipped, failed);
}

int readMetadata(TCliContext& context, const TCliArguments& arguments) {
  TCliSession session(context);
  if (!session.open(true)) return kExitFailed;
  TdmCatalogData& data = session.data();
  QList<QPair<qint64, QString>> files;
  int done = 0, skipped = 0, failed = 0;
  if (!entries(context, data, arguments, files, failed)) return kExitFailed;
  TCatalogKeywords keywords(data);
  for (const auto& [id, file] : files) {
    TMetadataSidecar metadata;
    if (const TStatus status = TMetadataSidecar::read(file, metadata); !status) {
      if (status.code() == TStatus::Code::NotFound) {
        ++skipped;
        if (context.verbose || !arguments.isSet(QStringLiteral("all")))
          context.err << status.message() << '\n';
      } else {
        context.error(status.message());
        ++failed;
      }
      continue;
    }
    // One file's keywords and description together, or none of them.
    TSqlTransaction transaction(data.db());
    bool ok = transaction.status().isOk();
    for (qsizetype i = 0; ok && i < metadata.keywords.size(); ++i) {
      const qint64 keyword = keywords.keywordToKeywordID_CanCreate(metadata.keywords[i], metadata.groups[i]);
      ok = keyword > 0 && keywords.assignKeywordIDToFileID(id, keyword);
    }
    if (ok && !metadata.description.isEmpty())
      ok = data.assignDescriptionToFileid(id, metadata.description, false);
    if (ok && transaction.commit()) {
      ++done;
    } else {
      transaction.rollback();
      context.error(QStringLiteral("the metadata of %1 could not be stored in the catalog").arg(file));
      ++failed;
    }
  }
  return report(context, "Sidecar files read", done, skipped, failed);
}

const TCliCommand kMetadata(QStringLiteral("metadata"),
                            QStringLiteral("exchange keywords and descriptions with XMP sidecar files"));
const TCliCommand kWrite(
    {QStringLiteral("metadata write"),
     QStringLiteral("write entries' keywords and descriptions to sidecar files"),
     QStringLiteral("FILE...|--all"),
     0,
     -1,
     {{{QStringLiteral("all")}, {}, QStringLiteral("every catalogued file on disk")}},
     QStringLiteral("Writes NAME.EXT.xmp beside each file: dc:subject (keywords), lr:hierarchicalSubject\n"
                    "(\"Group|Keyword\"), dc:description; other properties of an existing sidecar are\n"
                    "kept. The pictures themselves are not changed.\n"
                    "Exit status: 0 all written, 1 some failed, 2 none written.\n"),
     writeMetadata});
const TCliCommand kRead(
    {QStringLiteral("metadata read"),
     QStringLiteral("take keywords and descriptions from sidecar files"),
     QStringLiteral("FILE...|--all"),
     0,
     -1,
     {{{QStringLiteral("all")}, {}, QStringLiteral("every catalogued file that has a sidecar")}},
     QStringLiteral("Reads NAME.EXT.xmp (or NAME.xmp) of catalogued files: keywords are added (in the\n"
                    "group lr:hierarchicalSubject names, created when missing) and a description\n"
                    "replaces the entry's.\n"
                    "Exit status: 0 all read, 1 some failed, 2 none read.\n"),
     readMetadata});

}  // namespace
