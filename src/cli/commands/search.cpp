// tallyframe-cli search
#include "TCliCommand.h"
#include "TCliProgress.h"
#include "commands/TCliSearchOptions.h"
#include "commands/TCliSession.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Builds one JSON object per found row, keyed by the catalog's own field names. Score is inserted
// only when scored is true, so an unscored search gives objects with no Score key at all rather
// than a zero.
QJsonObject rowJson(const TSearchRow& row, bool scored) {
  QJsonObject object{{QStringLiteral("FileID"), row.FileID},
                     {QStringLiteral("Filename"), row.Filename},
                     {QStringLiteral("PathID"), row.PathID},
                     {QStringLiteral("Path"), row.Path},
                     {QStringLiteral("OriginalExtension"), row.OriginalExtension},
                     {QStringLiteral("VKLFileType"), row.VKLFileType},
                     {QStringLiteral("FileDate"), row.FileDate},
                     {QStringLiteral("FileSize"), row.FileSize},
                     {QStringLiteral("StorageMethod"), row.StorageMethod},
                     {QStringLiteral("Description"), row.Description}};
  if (scored) object.insert(QStringLiteral("Score"), row.Score);
  return object;
}

// Parses the options, opens the catalog, resolves the options against it, runs the query and
// prints the rows in the order run returns them. A failure at any of these steps prints one
// "search: " message and gives kExitFailed. Finding nothing still gives kExitDone, with an empty
// array in JSON mode.
int search(TCliContext& context, const TCliArguments& arguments) {
  TCliSearchOptions::TArguments parsed;
  if (const QString error = TCliSearchOptions::parse(arguments, parsed); !error.isEmpty()) {
    context.error(QStringLiteral("search: ") + error);
    return kExitFailed;
  }
  TSearchQuery& query = parsed.query;
  TCliSession session(context);
  if (!session.open()) return kExitFailed;
  // prepare needs the open catalog data, so it can only run after session.open, whereas parse
  // above works on the arguments alone and can fail before the catalog is touched.
  if (const QString error = TCliSearchOptions::prepare(session.data(), parsed); !error.isEmpty()) {
    context.error(QStringLiteral("search: ") + error);
    return kExitFailed;
  }
  // A score is printed only for a Search-mode query using AnyKeywords with at least one keyword.
  // For example, keywords {a, b} with --any are scored; the same keywords with any other method,
  // or --any with an empty keyword list, are not.
  const bool scored = query.dbMode == TSearchQuery::DBMode::Search &&
                      query.method == TSearchQuery::Method::AnyKeywords && !query.keywords.isEmpty();

  QList<TSearchRow> found;
  const TStatus status = TCliSearchOptions::run(context, session.data(), query, found);
  if (!status) {
    context.error(QStringLiteral("search: ") + status.message());
    return kExitFailed;
  }
  if (context.json) {
    QJsonArray array;
    for (const TSearchRow& row : found) array.append(rowJson(row, scored));
    context.printJson(QJsonDocument(array));
    return kExitDone;
  }
  for (const TSearchRow& row : found) {
    // The score becomes a leading tab-separated column only when scored, so scripts must expect
    // four or five columns depending on the query.
    if (scored) context.out << row.Score << '\t';
    context.out << row.FileID << '\t' << row.FileSize << '\t' << row.FileDate << '\t' << row.fullName()
                << '\n';
  }
  return kExitDone;
}

const TCliCommand kSearch(
    {QStringLiteral("search"), QStringLiteral("search the catalog by keywords, text or content"),
     QStringLiteral(
         "[--any K,...|--all K,...] [--exclude K,...] [--no-keywords] [--text T --field F] [--match-case] [filters]"),
     0, 0, TCliSearchOptions::options(),
     QStringLiteral("Searches the catalog as the Database tab does and prints the entries in the\n"
                    "order the program shows them: FileID, size, date and full name, with the\n"
                    "Score (how many of the keywords a file carries) in front for --any.\n"
                    "K is a keyword, or a keyword group standing for all its keywords. Without\n"
                    "--any, --all, --exclude or --text every catalogued file is listed, narrowed\n"
                    "by the filters.\n"),
     search});

}  // namespace
