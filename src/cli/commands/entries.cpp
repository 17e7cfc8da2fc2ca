// tallyframe-cli entries export|import
#include "TCliCommand.h"
#include "TCliProgress.h"
#include "commands/TCliSession.h"
#include "search/TCatalogSearch.h"
#include "transfer/TEntryFields.h"
#include "transfer/TEntryTransfer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <unistd.h>

namespace {

// --delimiter C, else the "DelimitCharacter" setting; false (after saying so)
// for a delimiter that cannot separate fields.
bool delimiterOption(TCliContext& context, TCliSession& session, const TCliArguments& arguments,
                     QChar& delimiter) {
  // Without --delimiter, the DelimitCharacter setting ("#" when unset) goes through the same
  // TEntryFields::delimiter conversion as a given option. Both routes therefore map a "T" the same
  // way.
  if (!arguments.isSet(QStringLiteral("delimiter"))) {
    delimiter = TEntryFields::delimiter(
        session.data().settings().readString({}, QStringLiteral("DelimitCharacter"), QStringLiteral("#")));
    return true;
  }
  const QString text = arguments.value(QStringLiteral("delimiter"));
  // The raw text is checked before conversion, so "T" passes as one character. Empty text, "ab", a
  // double quote, LF and CR are refused.
  if (text.size() != 1 || text == u"\"" || text == u"\n" || text == u"\r") {
    context.error(
        QStringLiteral("--delimiter takes one character other than a quote or a line break (T for a tab)"));
    return false;
  }
  delimiter = TEntryFields::delimiter(text);
  return true;
}

// The FileIDs a --search TEXT [--field F] finds.
bool searchOption(TCliContext& context, TCliSession& session, const TCliArguments& arguments,
                  std::optional<QList<qint64>>& fileIDs) {
  // Without --search, fileIDs stays nullopt, which differs from the empty list a search without
  // hits produces. The export receives either one as it is.
  if (!arguments.isSet(QStringLiteral("search"))) return true;
  TSearchQuery query;
  query.method = TSearchQuery::Method::Text;
  query.text = arguments.value(QStringLiteral("search"));
  if (arguments.isSet(QStringLiteral("field"))) {
    // The position in this list is cast straight to TSearchQuery::Field, so the list's order must
    // match that enum's order. Without --field, the query keeps its own default field.
    static const QStringList kFields{"filename", "description", "custom", "content"};
    const qsizetype field = kFields.indexOf(arguments.value(QStringLiteral("field")));
    if (field < 0) {
      context.error(QStringLiteral("--field takes filename, description, custom or content"));
      return false;
    }
    query.field = static_cast<TSearchQuery::Field>(field);
  }
  QList<TSearchRow> rows;
  // A failing search stops the export before anything is written, with a "search: " prefix on the
  // message.
  if (const TStatus status = TCatalogSearch(session.data()).run(query, rows); !status) {
    context.error(QStringLiteral("search: ") + status.message());
    return false;
  }
  // emplace runs even when rows is empty, so a search without hits hands on an empty list, not
  // nullopt.
  fileIDs.emplace();
  for (const TSearchRow& row : rows) fileIDs->append(row.FileID);
  return true;
}

// "entries export -": the lines go to standard output, what is said to stderr.
int exportToStdout(TCliContext& context, TEntryTransfer& transfer, const TCliArguments& arguments,
                   QChar delimiter, const std::optional<QList<qint64>>& fileIDs) {
  // JSON is refused because its document would be mixed into the exported lines on the same
  // stream.
  if (context.json) {
    context.error(QStringLiteral("--json cannot be used with -: standard output carries the entries"));
    return kExitFailed;
  }
  // Anything buffered in context.out is flushed first, so it cannot land after the export data
  // written through the second handle. DontCloseHandle keeps descriptor 1 open when the QFile is
  // destroyed.
  context.out.flush();
  QFile out;
  if (!out.open(STDOUT_FILENO, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
    context.error(QStringLiteral("standard output cannot be written: ") + out.errorString());
    return kExitFailed;
  }
  if (arguments.isSet(QStringLiteral("keywords"))) {
    const TStatus status = transfer.exportKeywords(out, delimiter);
    // A failed flush leaves status ok, so the QFile's error text is reported. Otherwise the
    // transfer's own message is used.
    if (!status || !out.flush()) {
      context.error(status ? out.errorString() : status.message());
      return kExitFailed;
    }
    return kExitDone;
  }
  // This overload takes no groups flag, so no FILE.kgr is written for standard output.
  const TEntryTransfer::TExportResult result = transfer.exportEntries(out, delimiter, fileIDs);
  if (!result.status || !out.flush()) {
    context.error(result.status ? out.errorString() : result.status.message());
    return kExitFailed;
  }
  // The summary goes to stderr and only with verbose, since stdout holds the data.
  if (context.verbose)
    context.err << "Exported " << result.entries << " entries (" << result.bytes << " bytes)\n";
  return kExitDone;
}

int exportEntries(TCliContext& context, const TCliArguments& arguments) {
  TCliSession session(context);
  // The session must be open before option parsing, because delimiterOption reads settings and
  // searchOption runs a catalog search.
  if (!session.open()) return kExitFailed;
  QChar delimiter;
  std::optional<QList<qint64>> fileIDs;
  if (!delimiterOption(context, session, arguments, delimiter) ||
      !searchOption(context, session, arguments, fileIDs))
    return kExitFailed;
  TEntryTransfer transfer(session.data());
  // "-" is tested before absolute() so it is never turned into a path.
  if (arguments.at(0) == u"-") return exportToStdout(context, transfer, arguments, delimiter, fileIDs);
  const QString file = TCliSession::absolute(arguments.at(0));
  if (arguments.isSet(QStringLiteral("keywords"))) {
    if (const TStatus status = transfer.exportKeywords(file, delimiter); !status) {
      context.error(status.message());
      return kExitFailed;
    }
    // The keywords confirmation goes to stderr and has no JSON form, unlike the entries summary
    // below.
    if (!context.quiet) context.err << "Keywords exported to " << file << '\n';
    return kExitDone;
  }
  const TEntryTransfer::TExportResult result =
      transfer.exportEntries(file, delimiter, !arguments.isSet(QStringLiteral("no-groups")), fileIDs);
  if (!result.status) {
    context.error(result.status.message());
    return kExitFailed;
  }
  if (context.json)
    context.printJson(QJsonDocument(QJsonObject{{QStringLiteral("File"), file},
                                                {QStringLiteral("Entries"), result.entries},
                                                {QStringLiteral("Size"), result.bytes}}));
  else if (!context.quiet)
    context.out << "Exported " << result.entries << " entries to " << file << " (" << result.bytes
                << " bytes)\n";
  return kExitDone;
}

int importEntries(TCliContext& context, const TCliArguments& arguments) {
  TCliSession session(context);
  if (!session.open(true)) return kExitFailed;
  TEntryTransfer::TImportOptions options;
  if (!delimiterOption(context, session, arguments, options.delimiter)) return kExitFailed;
  // Entries whose file or folder is missing are skipped unless --keep-missing is given.
  options.skipMissing = !arguments.isSet(QStringLiteral("keep-missing"));
  options.appendDescription = arguments.isSet(QStringLiteral("append-description"));
  options.keywordGroups = !arguments.isSet(QStringLiteral("no-groups"));
  const bool fromStdin = arguments.at(0) == u"-";
  // For standard input, "-" itself is kept; it is then used only as the reported File value.
  const QString file = fromStdin ? QStringLiteral("-") : TCliSession::absolute(arguments.at(0));
  TEntryTransfer transfer(session.data());
  const bool keywords = arguments.isSet(QStringLiteral("keywords"));
  QFile in;
  // Standard input is opened only in the "-" case; otherwise `in` stays unused and the transfer
  // opens the file by name.
  if (fromStdin && !in.open(STDIN_FILENO, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
    context.error(QStringLiteral("standard input cannot be read: ") + in.errorString());
    return kExitFailed;
  }
  // Four calls cover the choice between entries and keywords, each from a stream or from a named
  // file.
  const TEntryTransfer::TImportReport report =
      fromStdin ? (keywords ? transfer.importKeywords(in, options) : transfer.importEntries(in, options))
                : (keywords ? transfer.importKeywords(file, options) : transfer.importEntries(file, options));
  // A cancelled import is not treated as a hard failure. Its counts are still reported, the text
  // says "Import stopped:", and the exit is kExitSomeFailed.
  const bool cancelled = report.status.code() == TStatus::Code::Cancelled;
  if (!report.status && !cancelled) {
    context.error(report.status.message());
    return kExitFailed;
  }
  // Refused lines are written to stderr in every mode, including quiet and JSON. In JSON they are
  // also listed under Refused.
  for (const QString& error : report.errors) context.err << error << '\n';
  if (context.json) {
    context.printJson(
        QJsonDocument(QJsonObject{{QStringLiteral("File"), file},
                                  {QStringLiteral("Added"), report.added},
                                  {QStringLiteral("Merged"), report.merged},
                                  {QStringLiteral("Refused"), QJsonArray::fromStringList(report.errors)},
                                  {QStringLiteral("Cancelled"), cancelled}}));
  } else if (!context.quiet) {
    const char* what = keywords ? "keywords" : "entries";
    context.out << (cancelled ? "Import stopped: " : "Imported: ") << report.added << " new " << what << ", "
                << report.merged << " existing " << what << " updated, " << report.errors.size()
                << " lines refused\n";
  }
  // With 10 lines and 2 refused, the exit is kExitSomeFailed. Only a clean, uncancelled run gives
  // kExitDone.
  return report.errors.isEmpty() && !cancelled ? kExitDone : kExitSomeFailed;
}

// kEntries carries only a name and a summary and has no handler, unlike the two subcommands after
// it.
const TCliCommand kEntries(QStringLiteral("entries"),
                           QStringLiteral("export catalog entries to delimited text, or import them"));
const TCliCommand kExport(
    {QStringLiteral("entries export"),
     QStringLiteral("write the catalog's entries (or keywords) to FILE"),
     QStringLiteral("FILE [--delimiter C] [--search TEXT [--field F]] [--no-groups] [--keywords]"),
     1,
     1,
     {TCliOption::named("delimiter", "C",
                        "the field delimiter (T: tab); default: the DelimitCharacter setting"),
      TCliOption::named("search", "TEXT", "only the entries a text search for TEXT finds"),
      TCliOption::named("field", "F",
                        "where --search looks: filename (default), description, custom or content"),
      TCliOption::named("no-groups", "", "do not write the keyword groups' file FILE.kgr"),
      TCliOption::named("keywords", "", "write the keyword list instead: keyword, delimiter, group")},
     QStringLiteral("One line per entry: the full name, \"Description: \" and the description, the\n"
                    "keywords, and \"Field: name=value\" per custom field. A field holding the\n"
                    "delimiter, a quote or a line break is written in double quotes. The keyword\n"
                    "groups go to FILE.kgr. FILE is replaced only once it is completely written.\n"
                    "FILE - writes to standard output (without the groups' file).\n"),
     exportEntries});
const TCliCommand kImport(
    {QStringLiteral("entries import"),
     QStringLiteral("read entries (or keywords) from FILE into the catalog"),
     QStringLiteral(
         "FILE [--delimiter C] [--keep-missing] [--append-description] [--keywords [--no-groups]]"),
     1,
     1,
     {TCliOption::named("delimiter", "C",
                        "the field delimiter (T: tab); default: the DelimitCharacter setting"),
      TCliOption::named("keep-missing", "", "also import entries whose file or folder cannot be found"),
      TCliOption::named("append-description", "",
                        "add descriptions to the existing ones instead of replacing them"),
      TCliOption::named("keywords", "", "read a keyword list (keyword, delimiter, group) instead of entries"),
      TCliOption::named("no-groups", "", "with --keywords: each whole line is one keyword")},
     QStringLiteral("The import is one transaction; the keywords' groups come from FILE.kgr (else\n"
                    "FILE.cat). A line that cannot be taken is refused as a whole and reported on\n"
                    "stderr as \"Line #N: why\". FILE - reads standard input (no groups' file).\n"
                    "Exit status: 0 every line taken, 1 some lines refused or stopped, 2 failed\n"
                    "(nothing imported).\n"),
     importEntries});

}  // namespace
