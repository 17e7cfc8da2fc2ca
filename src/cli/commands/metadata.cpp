// tallyframe-cli metadata write|read
#include "TCliCommand.h"
#include "commands/TCliSession.h"
#include "transfer/TMetadataExchange.h"

#include <QFileInfo>
#include <QJsonObject>

namespace {

// The catalogued files FILE... (or every entry with --all) names, as
// (FileID, full name); false (after saying so) when there is nothing to do.
bool entries(TCliContext& context, TdmCatalogData& data, const TCliArguments& arguments,
             QList<QPair<qint64, QString>>& files, int& failed) {
  // Exactly one of --all or FILE... must be given. Giving both, or neither, is an error.
  const bool all = arguments.isSet(QStringLiteral("all"));
  if (all == !arguments.positional().isEmpty()) {
    context.error(QStringLiteral("give FILE... or --all"));
    return false;
  }
  if (all) {
    QList<TdmCatalogData::TFileEntry> rows;
    // With --all a failed read of the entries ends the command.
    if (const TStatus status = data.fileEntries(rows); !status) {
      context.error(status.message());
      return false;
    }
    for (const auto& row : rows)
      if (row.StorageMethod != 1) files.append({row.FileID, row.fullName()});
    return true;
  }
  // Unknown names are reported and counted in failed, but the function still returns true. If all
  // names are unknown, the caller's loop does nothing and the report shows only failures.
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

// Prints the counts as JSON or, unless --quiet, as one line. Exit status: no failures gives
// kExitDone even when everything was skipped; some done gives kExitSomeFailed; otherwise
// kExitFailed.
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
  // Opened without true, since writing sidecars or files does not change the catalog.
  if (!session.open()) return kExitFailed;
  TdmCatalogData& data = session.data();
  QList<QPair<qint64, QString>> files;
  int done = 0, skipped = 0, failed = 0;
  if (!entries(context, data, arguments, files, failed)) return kExitFailed;
  const bool inside = arguments.isSet(QStringLiteral("into-file"));
  for (const auto& [id, file] : files) {
    // An entry whose file is not a regular file on disk is skipped. It is named only with
    // --verbose.
    if (!QFileInfo(file).isFile()) {
      if (context.verbose) context.err << "skipped (not on disk): " << file << '\n';
      ++skipped;
      continue;
    }
    // The metadata is taken from the catalog entry, then written either as a sidecar or into the
    // file itself.
    const TMetadataExchange metadata = TMetadataExchange::ofEntry(data, id);
    const TStatus status =
        inside ? TMetadataExchange::writeInto(file, metadata) : TMetadataExchange::write(file, metadata);
    // A failed write is reported and counted, and the loop goes on with the next file.
    if (!status) {
      context.error(status.message());
      ++failed;
    } else {
      ++done;
    }
  }
  return report(context, inside ? "Files written" : "Sidecar files written", done, skipped, failed);
}

int readMetadata(TCliContext& context, const TCliArguments& arguments) {
  TCliSession session(context);
  // Opened with true because the values read are stored in the catalog.
  if (!session.open(true)) return kExitFailed;
  TdmCatalogData& data = session.data();
  QList<QPair<qint64, QString>> files;
  int done = 0, skipped = 0, failed = 0;
  if (!entries(context, data, arguments, files, failed)) return kExitFailed;
  const bool inside = arguments.isSet(QStringLiteral("from-file"));
  for (const auto& [id, file] : files) {
    TMetadataExchange metadata;
    if (const TStatus status =
            inside ? TMetadataExchange::readInside(file, metadata) : TMetadataExchange::read(file, metadata);
        !status) {
      // A missing sidecar or missing metadata counts as skipped, not failed. It is named for files
      // given by name, but with --all only under --verbose.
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
    // One file's keywords, description and rating together, or none of them.
    if (TMetadataExchange::toEntry(data, id, metadata)) {
      ++done;
    } else {
      context.error(QStringLiteral("the metadata of %1 could not be stored in the catalog").arg(file));
      ++failed;
    }
  }
  return report(context, inside ? "Files read" : "Sidecar files read", done, skipped, failed);
}

const TCliCommand kMetadata(
    QStringLiteral("metadata"),
    QStringLiteral("exchange keywords, descriptions and ratings with XMP sidecars or the files"));
// Zero positional arguments are allowed because --all can take their place. The entries function
// enforces that one of the two is given.
const TCliCommand kWrite(
    {QStringLiteral("metadata write"),
     QStringLiteral("write entries' keywords, descriptions and ratings to sidecar files (or into the files)"),
     QStringLiteral("FILE...|--all [--into-file]"),
     0,
     -1,
     {{{QStringLiteral("all")}, {}, QStringLiteral("every catalogued file on disk")},
      {{QStringLiteral("into-file")},
       {},
       QStringLiteral("write into the JPEG, TIFF, PNG or WebP file itself")}},
     QStringLiteral("Writes NAME.EXT.xmp beside each file: dc:subject (keywords), lr:hierarchicalSubject\n"
                    "(\"Group|Keyword\"), dc:description, xmp:Rating (the custom field \"Rating\", 0-5);\n"
                    "other properties of an existing sidecar are kept. The pictures are not changed.\n"
                    "With --into-file the same names go into the picture itself, with the keywords also\n"
                    "as IPTC Keywords and the description as IPTC Caption and EXIF ImageDescription;\n"
                    "the pixel data and every other field are kept, and the new file is renamed over\n"
                    "the old one only once it is complete.\n"
                    "Exit status: 0 all written, 1 some failed, 2 none written.\n"),
     writeMetadata});
// The same argument rules as metadata write apply, with --from-file choosing the picture's own
// metadata over a sidecar.
const TCliCommand kRead(
    {QStringLiteral("metadata read"),
     QStringLiteral("take keywords, descriptions and ratings from sidecar files (or from the files)"),
     QStringLiteral("FILE...|--all [--from-file]"),
     0,
     -1,
     {{{QStringLiteral("all")}, {}, QStringLiteral("every catalogued file that has a sidecar")},
      {{QStringLiteral("from-file")}, {}, QStringLiteral("read the JPEG, TIFF, PNG or WebP file itself")}},
     QStringLiteral("Reads NAME.EXT.xmp (or NAME.xmp) of catalogued files: keywords are added (in the\n"
                    "group lr:hierarchicalSubject names, created when missing), a description\n"
                    "replaces the entry's and xmp:Rating sets the custom field \"Rating\".\n"
                    "With --from-file the picture's own XMP is read, and its IPTC Keywords, IPTC\n"
                    "Caption and EXIF ImageDescription where the XMP lacks them.\n"
                    "Exit status: 0 all read, 1 some failed, 2 none read.\n"),
     readMetadata});

}  // namespace
