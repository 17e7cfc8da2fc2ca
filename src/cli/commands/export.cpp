// tallyframe-cli export web | sheets | list
#include "TCliCommand.h"
#include "TCliProgress.h"
#include "TCliPrompter.h"
#include "commands/TCliSearchOptions.h"
#include "commands/TCliSession.h"

#include "favorites/TFavoritesFile.h"
#include "intake/TFolderFileList.h"
#include "output/TFileListExport.h"
#include "output/TThumbSheets.h"
#include "output/TWebGallery.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// The files an export takes: --folder, --favorites or a search (by default
// every catalogued file), in the order the program lists them, and the
// words the program uses for such a list.
bool collect(TCliContext& context, const TCliArguments& arguments, TCliSession& session, bool extract,
             QList<TOutputItem>& items, QString& description) {
  // The three sources are read up front so that their mix can be checked before the catalog is
  // opened.
  const QString folder = arguments.value(QStringLiteral("folder"));
  const QString favorites = arguments.value(QStringLiteral("favorites"));
  TCliSearchOptions::TArguments search;
  // Search options are parsed before anything else, so malformed options fail early.
  if (const QString error = TCliSearchOptions::parse(arguments, search); !error.isEmpty()) {
    context.error(error);
    return false;
  }
  // Each given source counts 1. For example, --folder with --search options sums to 2 and is
  // refused. Zero means the search branch below runs with no search options given.
  if (int(!folder.isEmpty()) + int(!favorites.isEmpty()) + int(search.given) > 1) {
    context.error(QStringLiteral("give --folder, --favorites or search options, not more than one"));
    return false;
  }
  // The session opens only after the arguments have passed their checks.
  if (!session.open()) return false;
  TdmCatalogData& data = session.data();
  QList<TListedFile> listed;
  // fullName joins path and name as they are, with no separator added. A negative storage method
  // is clamped, so -1 becomes 0.
  const auto add = [&listed](qint64 fileID, const QString& path, const QString& name, int storage) {
    TListedFile file;
    file.fileID = fileID;
    file.fullName = path + name;
    file.name = name;
    file.storageMethod = std::max(storage, 0);
    listed.append(file);
  };
  if (!folder.isEmpty()) {
    QList<TWorkingEntry> entries;
    const QString path = TCliSession::absolute(folder);
    if (const TStatus status = TFolderFileList::list(path, {}, {}, &data, entries); !status) {
      context.error(status.message());
      return false;
    }
    for (const TWorkingEntry& e : entries) add(e.FileID, e.Path, e.Filename, e.StorageMethod);
    description = QStringLiteral("All files in %1").arg(path);
  } else if (!favorites.isEmpty()) {
    const QString file = TCliSession::favoritesFile(favorites);
    QStringList lines;
    if (const TStatus status = TFavoritesFile::readLines(file, lines); !status) {
      context.error(status.message());
      return false;
    }
    // Favorites lines that entryOf cannot resolve are skipped without a message.
    for (const QString& line : lines)
      if (const auto e = TFavoritesFile::entryOf(line, &data))
        add(e->FileID, e->Path, e->Filename, e->StorageMethod);
    // completeBaseName drops only the last suffix, so "/x/Trip.fav.txt" is described as "All files
    // in Trip.fav".
    description = QStringLiteral("All files in %1").arg(QFileInfo(file).completeBaseName());
  } else {
    // Searching takes two steps, prepare then run. Without search options the query is still run,
    // and the description names the catalog instead of "Search results".
    if (const QString error = TCliSearchOptions::prepare(data, search); !error.isEmpty()) {
      context.error(error);
      return false;
    }
    QList<TSearchRow> rows;
    if (const TStatus status = TCliSearchOptions::run(context, data, search.query, rows); !status) {
      context.error(status.message());
      return false;
    }
    for (const TSearchRow& row : rows) add(row.FileID, row.Path, row.Filename, row.StorageMethod);
    description = search.given ? QStringLiteral("Search results")
                               : QStringLiteral("All files in %1").arg(data.dbRecord().name);
  }
  // The extract flag varies by caller: exportWeb passes options.publish, exportSheets true, and
  // exportList false.
  items = TOutputFiles::items(listed, &data, session.formats(), extract);
  return true;
}

// A whole number option within its bounds; false (with the message given) when not.
bool number(TCliContext& context, const TCliArguments& arguments, const char* name, int low, int high,
            int& value) {
  const QString option = QString::fromLatin1(name);
  // An absent option leaves value as the caller set it, so each caller's default stays. For
  // example, --columns 25 against 1..20 reports "--columns takes a number from 1 to 20, not 25".
  // Text like "5x" fails toInt and is quoted as given.
  if (!arguments.isSet(option)) return true;
  bool ok = false;
  const int given = arguments.value(option).toInt(&ok);
  if (!ok || given < low || given > high) {
    context.error(QStringLiteral("--%1 takes a number from %2 to %3, not %4")
                      .arg(option)
                      .arg(low)
                      .arg(high)
                      .arg(arguments.value(option)));
    return false;
  }
  value = given;
  return true;
}

// Questions the command's own words have answered: --overwrite replaces
// files; a picture that cannot be read is reported, and the run goes on.
void answerForTheCommand(TCliContext& context, const TCliArguments& arguments) {
  // OutputOverwrite is answered only with --overwrite, while the two problem keys are answered on
  // every run. exportList calls this before its own confirm under the same OutputOverwrite key.
  if (arguments.isSet(QStringLiteral("overwrite")))
    context.prompter.answerAll(QStringLiteral("OutputOverwrite"));
  context.prompter.answerAll(QStringLiteral("OutputFileProblem"));
  context.prompter.answerAll(QStringLiteral("OutputThumbnailError"));
}

QJsonArray jsonList(const QStringList& list) {
  return QJsonArray::fromStringList(list);
}

int exportWeb(TCliContext& context, const TCliArguments& arguments) {
  TWebGallery::TOptions options;
  const QString layout = arguments.value(QStringLiteral("layout"));
  if (!layout.isEmpty()) {
    // The position in this list becomes the Layout value (grid 0, column 1, frames 2). An empty
    // --layout keeps the options' default.
    static const QStringList kLayouts{"grid", "column", "frames"};
    if (!kLayouts.contains(layout)) {
      context.error(QStringLiteral("--layout takes grid, column or frames, not %1").arg(layout));
      return kExitFailed;
    }
    options.layout = static_cast<TWebGallery::Layout>(kLayouts.indexOf(layout));
  }
  // The checks stop at the first bad number, so later options are not validated or reported.
  if (!number(context, arguments, "columns", 1, 20, options.columns) ||
      !number(context, arguments, "rows", 1, 999, options.rows) ||
      !number(context, arguments, "size", 20, 900, options.thumbSize) ||
      !number(context, arguments, "image-size", 100, 10000, options.imageSize))
    return kExitFailed;
  options.imagePages = arguments.isSet(QStringLiteral("pages"));
  options.slideshow = arguments.isSet(QStringLiteral("slideshow"));
  // publish is also what collect receives as its extract flag.
  options.publish = !arguments.isSet(QStringLiteral("local"));
  options.imagesOnly = !arguments.isSet(QStringLiteral("all-types"));
  options.heading = arguments.value(QStringLiteral("heading"));
  TCliSession session(context);
  QList<TOutputItem> items;
  QString description;
  if (!collect(context, arguments, session, options.publish, items, description)) return kExitFailed;
  // The frames layout keeps an empty heading unless --heading is given. Other layouts take the
  // source description.
  if (options.heading.isEmpty() && options.layout != TWebGallery::Layout::Frames)
    options.heading = description;
  answerForTheCommand(context, arguments);
  TWebGallery gallery(items, options, context.prompter, &context.progress);
  TWebGallery::TResult result;
  const TStatus status = gallery.write(TCliSession::absolute(arguments.at(0)), result);
  // The progress display is hidden before any result or error text is printed.
  context.progress.hide();
  if (!status) {
    context.error(status.message());
    return kExitFailed;
  }
  if (context.json) {
    context.printJson(QJsonDocument(QJsonObject{{QStringLiteral("MainPage"), result.mainPage},
                                                {QStringLiteral("Files"), result.files},
                                                {QStringLiteral("Failed"), jsonList(result.failures)},
                                                {QStringLiteral("Renamed"), jsonList(result.renamed)},
                                                {QStringLiteral("Written"), jsonList(result.written)}}));
  } else {
    // The main page is printed even in quiet mode. For example, 20 files with 3 failed prints "17
    // of 20 files in the index".
    context.out << result.mainPage << '\n';
    if (!context.quiet) {
      for (const QString& name : result.renamed)
        context.err << "kept the file already there: written as " << name << " (--overwrite replaces it)\n";
      for (const QString& failure : result.failures) context.err << "not in the index: " << failure << '\n';
      context.err << result.files - result.failed << " of " << result.files << " files in the index\n";
    }
  }
  return result.failed > 0 ? kExitSomeFailed : kExitDone;
}

int exportSheets(TCliContext& context, const TCliArguments& arguments) {
  TThumbSheets::TOptions options;
  // Sheet size and quality are defaulted here. Columns, rows and caption keep whatever
  // options.layout starts with unless given.
  int width = 1024, height = 768, quality = 75;
  if (!number(context, arguments, "columns", 1, 20, options.layout.columns) ||
      !number(context, arguments, "rows", 1, 20, options.layout.rows) ||
      !number(context, arguments, "width", 200, 7200, width) ||
      !number(context, arguments, "height", 200, 7200, height) ||
      !number(context, arguments, "quality", 1, 100, quality))
    return kExitFailed;
  const QString caption = arguments.value(QStringLiteral("caption"));
  if (!caption.isEmpty()) {
    static const QStringList kCaptions{"top", "bottom", "none"};
    if (!kCaptions.contains(caption)) {
      context.error(QStringLiteral("--caption takes top, bottom or none, not %1").arg(caption));
      return kExitFailed;
    }
    // The index is the Caption value: top 0, bottom 1, none 2.
    options.layout.caption = static_cast<TSheetLayout::Caption>(kCaptions.indexOf(caption));
  }
  options.imagesOnly = !arguments.isSet(QStringLiteral("all-types"));
  options.heading = arguments.value(QStringLiteral("heading"));
  const QString folder = TCliSession::absolute(arguments.at(0));
  TCliSession session(context);
  QList<TOutputItem> items;
  QString description;
  if (!collect(context, arguments, session, true, items, description)) return kExitFailed;
  if (options.heading.isEmpty()) options.heading = description;
  // The folder is made only after collect succeeds, so a refused source creates nothing. mkpath
  // also succeeds when the folder already exists.
  if (!QDir().mkpath(folder)) {
    context.error(QStringLiteral("cannot make the folder %1").arg(folder));
    return kExitFailed;
  }
  answerForTheCommand(context, arguments);
  TThumbSheets sheets(items, options, context.prompter, &context.progress);
  TThumbSheets::TResult result;
  const bool pdf = arguments.isSet(QStringLiteral("pdf"));
  // Width, height and quality are used only for JPEG sheets; the PDF ignores them.
  const TStatus status =
      pdf ? sheets.savePdf(folder + QStringLiteral("/Thumbs.pdf"), result)
          : sheets.saveJpegs(folder + QStringLiteral("/Thumbs.jpg"), {width, height}, quality, result);
  context.progress.hide();
  if (!status) {
    context.error(status.message());
    return kExitFailed;
  }
  if (context.json) {
    context.printJson(QJsonDocument(QJsonObject{{QStringLiteral("Written"), jsonList(result.written)},
                                                {QStringLiteral("Kept"), jsonList(result.kept)},
                                                {QStringLiteral("Files"), result.cells},
                                                {QStringLiteral("Failed"), result.failed}}));
  } else {
    for (const QString& file : result.written) context.out << file << '\n';
    if (!context.quiet) {
      for (const QString& file : result.kept)
        context.err << "kept " << file << ": it exists (--overwrite replaces it)\n";
      if (result.failed > 0) context.err << result.failed << " pictures could not be read\n";
    }
  }
  // Kept sheets count as a partial result, just like pictures that could not be read.
  return result.failed > 0 || !result.kept.isEmpty() ? kExitSomeFailed : kExitDone;
}

int exportList(TCliContext& context, const TCliArguments& arguments) {
  const QString target = arguments.at(0);
  const bool toStdout = target == u"-";
  TFileListExport::TOptions options;
  // The format is taken from --format if given. Otherwise formatOf decides HTML, then the suffix
  // picks tsv or txt, else csv. For example, "list.TSV" gives tsv, and "-" falls to csv unless
  // formatOf says HTML.
  options.format = TFileListExport::formatOf(target);
  QString format = arguments.value(QStringLiteral("format"));
  if (format.isEmpty())
    format = options.format == TFileListExport::Format::Html  ? QStringLiteral("html")
             : QFileInfo(target).suffix().toLower() == u"tsv" ? QStringLiteral("tsv")
             : QFileInfo(target).suffix().toLower() == u"txt" ? QStringLiteral("txt")
                                                              : QStringLiteral("csv");
  static const QStringList kFormats{"csv", "tsv", "txt", "html"};
  if (!kFormats.contains(format)) {
    context.error(QStringLiteral("--format takes csv, tsv, txt or html, not %1").arg(format));
    return kExitFailed;
  }
  // options.format is reset from the chosen text, so --format overrides what formatOf returned.
  options.format = format == u"html" ? TFileListExport::Format::Html : TFileListExport::Format::Text;
  // The default separator is a tab for tsv, "#" for txt, and a comma for csv and html.
  options.delimiter = format == u"tsv" ? QChar(u'\t') : format == u"txt" ? QChar(u'#') : QChar(u',');
  if (arguments.isSet(QStringLiteral("delimiter"))) {
    const QString delimiter = arguments.value(QStringLiteral("delimiter"));
    // Any single character except a double quote replaces the format's default, even for html.
    if (delimiter.size() != 1 || delimiter == u"\"") {
      context.error(QStringLiteral("--delimiter takes one character other than a double quote"));
      return kExitFailed;
    }
    options.delimiter = delimiter.front();
  }
  if (arguments.isSet(QStringLiteral("columns"))) {
    // The default fields are dropped, and the list is split on commas with empty parts skipped and
    // names trimmed. So "Filename, FileSize" gives two fields, while ",," gives none and is
    // refused below. An unknown name reports every valid one.
    options.fields.clear();
    for (const QString& name : arguments.value(QStringLiteral("columns")).split(u',', Qt::SkipEmptyParts)) {
      TFileListExport::Field field;
      if (!TFileListExport::fieldOf(name.trimmed(), field)) {
        QStringList names;
        for (const auto known : TFileListExport::allFields()) names << TFileListExport::name(known);
        context.error(QStringLiteral("no column is named %1; the columns are %2")
                          .arg(name.trimmed(), names.join(u',')));
        return kExitFailed;
      }
      options.fields.append(field);
    }
    if (options.fields.isEmpty()) {
      context.error(QStringLiteral("You have not selected any fields to export!"));
      return kExitFailed;
    }
  }
  options.headerRow = !arguments.isSet(QStringLiteral("no-header"));
  TCliSession session(context);
  QList<TOutputItem> items;
  // The source description becomes the list's title.
  if (!collect(context, arguments, session, false, items, options.title)) return kExitFailed;
  if (items.isEmpty()) {
    context.error(QStringLiteral("There are no files for which to create a list!"));
    return kExitFailed;
  }
  // Printing to standard output skips the overwrite check, and each line ends in CRLF. A failure
  // from lines() ends the command with kExitFailed and no message of its own.
  if (toStdout) {
    QStringList lines;
    if (const TStatus status = TFileListExport::lines(items, options, nullptr, lines); !status)
      return kExitFailed;
    for (const QString& line : lines) context.out << line << "\r\n";
    return kExitDone;
  }
  const QString path = TCliSession::absolute(target);
  answerForTheCommand(context, arguments);
  // An existing file is replaced only when confirm returns Yes; its default is No.
  // answerForTheCommand ran just before, so an --overwrite answer under the same key is already in
  // place.
  if (QFileInfo::exists(path) &&
      context.prompter.confirm(
          QStringLiteral("A file already exists by the name of %1.  Are you sure you want to "
                         "overwrite it?")
              .arg(path),
          TPrompt::Yes | TPrompt::No, QStringLiteral("OutputOverwrite"), {}, TModalResult::No,
          true) != TModalResult::Yes) {
    context.error(QStringLiteral("%1 exists; --overwrite replaces it").arg(path));
    return kExitFailed;
  }
  const TStatus status = TFileListExport::write(path, items, options, &context.progress);
  context.progress.hide();
  if (!status) {
    context.error(status.message());
    return kExitFailed;
  }
  if (!context.quiet) context.err << items.size() << " files listed in " << path << '\n';
  return kExitDone;
}

// The sources every export takes, and the search options.
QList<TCliOption> withSources(QList<TCliOption> options) {
  // Every export gets folder, favorites and overwrite first, then the search options.
  options << TCliOption::named("folder", "F", "the files of folder F, as the Folders tab lists them")
          << TCliOption::named("favorites", "NAME", "the files of a favorites list (a name or a file's path)")
          << TCliOption::named("overwrite", "", "replace files of the same name without asking");
  return options + TCliSearchOptions::options();
}

// This text is appended to each export subcommand's long help.
const QString kSourcesHelp = QStringLiteral(
    "The files come from --folder, --favorites or the options of `search`; without\n"
    "any of them, every catalogued file is taken, in the order the program lists them.\n"
    "A file already there is replaced only with --overwrite (or a person's yes at the\n"
    "terminal).\n");

// kExport is the parent entry, with a name and a summary but no handler.
const TCliCommand kExport(QStringLiteral("export"),
                          QStringLiteral("web galleries, thumbnail sheets and file lists"));
const TCliCommand kExportWeb(
    {QStringLiteral("export web"), QStringLiteral("write a web gallery of files into a folder"),
     QStringLiteral(
         "DEST [--layout grid|column|frames] [--columns N] [--rows N] [--pages] [--slideshow] [--size N] "
         "[--image-size N] [--local] [sources]"),
     1, 1,
     withSources({TCliOption::named("layout", "L",
                                    "grid of thumbnails (default), a column with descriptions, or frames"),
                  TCliOption::named("columns", "N", "thumbnails across a page, 1-20 (default 5; grid only)"),
                  TCliOption::named("rows", "N", "rows of thumbnails on a page, 1-999 (default 5)"),
                  TCliOption::named("pages", "", "a page for each picture"),
                  TCliOption::named("slideshow", "",
                                    "a slideshow page (no script: the browser's own animation)"),
                  TCliOption::named("size", "N", "thumbnails fit in N x N pixels, 20-900 (default 100)"),
                  TCliOption::named("image-size", "N",
                                    "copies of pictures larger than N x N become JPEGs of that size"),
                  TCliOption::named("local", "", "an index of the files where they are, instead of copies"),
                  TCliOption::named("all-types", "", "take files that are not pictures too"),
                  TCliOption::named("heading", "T", "the pages' heading (default: what the list is)")}),
     QStringLiteral("Writes the pages, thumbnails and copies of the pictures into DEST (made when\n"
                    "missing), with links relative to it; with --local only the pages and\n"
                    "thumbnails, linking the files where they are. Prints the main page.\n") +
         kSourcesHelp,
     exportWeb});
const TCliCommand kExportSheets(
    {QStringLiteral("export sheets"), QStringLiteral("save thumbnail sheets as numbered JPEGs or a PDF"),
     QStringLiteral("DEST [--columns N --rows N] [--pdf] [--width W --height H] [sources]"), 1, 1,
     withSources({TCliOption::named("columns", "N", "thumbnails across a sheet, 1-20 (default 6)"),
                  TCliOption::named("rows", "N", "rows of thumbnails on a sheet, 1-20 (default 4)"),
                  TCliOption::named("pdf", "", "one PDF file (A4) instead of JPEG pictures"),
                  TCliOption::named("width", "W", "JPEG sheets' width in pixels, 200-7200 (default 1024)"),
                  TCliOption::named("height", "H", "JPEG sheets' height in pixels, 200-7200 (default 768)"),
                  TCliOption::named("quality", "Q", "JPEG quality, 1-100 (default 75)"),
                  TCliOption::named("caption", "P", "file names at the top (default), bottom or none"),
                  TCliOption::named("all-types", "", "take files that are not pictures too"),
                  TCliOption::named("heading", "T", "the sheets' heading (default: what the list is)")}),
     QStringLiteral("Writes DEST/Thumbs.jpg, Thumbs_2.jpg, ... (or DEST/Thumbs.pdf) and prints\n"
                    "each file written. Exits 1 when a picture could not be read or a sheet\n"
                    "was kept.\n") +
         kSourcesHelp,
     exportSheets});
const TCliCommand kExportList(
    {QStringLiteral("export list"),
     QStringLiteral("write the list of files as delimited text or an HTML table"),
     QStringLiteral(
         "FILE [--columns C,...] [--format csv|tsv|txt|html] [--delimiter C] [--no-header] [sources]"),
     1, 1,
     withSources(
         {TCliOption::named(
              "columns", "C,...",
              "the fields, in order: Filename, Description, FileSize, VKLFileType, TypeName, FileDate, "
              "Attributes, StorageMethod, Dimensions (default all)"),
          TCliOption::named("format", "F",
                            "csv, tsv, txt (\"#\"-separated) or html (default from FILE's extension)"),
          TCliOption::named("delimiter", "C", "the separator of text formats"),
          TCliOption::named("no-header", "", "no line of field titles")}),
     QStringLiteral("One line per file; fields holding the separator, a quote or a line break are\n"
                    "quoted (RFC 4180). FILE \"-\" prints the list.\n") +
         kSourcesHelp,
     exportList});

}  // namespace
