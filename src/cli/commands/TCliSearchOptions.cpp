/*
 * Defines the search options shared by several commands and turns them into a TSearchQuery in
 * three steps that must run in order. parse() reads the arguments without a catalog, fills the
 * query's text, field, date, size, storage, type and no-keywords settings, and collects keyword
 * names. prepare() needs the open catalog: it turns those names into IDs and picks the search
 * method. run() executes the query with a progress line and hides the line afterwards.
 */
#include "TCliSearchOptions.h"

#include "TCliProgress.h"
#include "catalog/TCatalogKeywords.h"

#include <string_view>

namespace {

// Only a plain non-negative integer is accepted: "10k" and "-1" fail. The value is written even
// when it is refused.
bool parseSize(const QString& text, qint64& value) {
  bool ok = false;
  value = text.toLongLong(&ok);
  return ok && value >= 0;
}

// Keyword IDs for names: a keyword by its name, else a group with all its keywords.
bool resolve(TCatalogKeywords& keywords, const QList<TCatalogKeywords::TKeywordRow>& rows,
             const QStringList& names, QList<qint64>& ids, QString& error) {
  // A name is tried as a keyword first, so a name that is both a keyword and a group means the
  // keyword. A group adds each of its keywords found in rows, and a group with none adds nothing.
  // IDs are appended to whatever ids already holds, duplicates skipped. The first unknown name
  // stops with an error.
  for (const QString& name : names) {
    const qint64 id = keywords.keywordToKeywordID(name);
    if (id > 0) {
      if (!ids.contains(id)) ids << id;
      continue;
    }
    const qint64 group = keywords.groupToGroupID(name);
    if (group <= 0) {
      error = QStringLiteral("there is no keyword or group named %1").arg(name);
      return false;
    }
    for (const auto& row : rows)
      if (row.KeywordGroupID == group && !ids.contains(row.KeywordID)) ids << row.KeywordID;
  }
  return true;
}

}  // namespace

namespace TCliSearchOptions {

QList<TCliOption> options() {
  // parse() walks this list to set TArguments::given, so an option added here counts as a search
  // option.
  return {
      TCliOption::named("any", "K,...", "files with any of these keywords, ranked by how many they carry"),
      TCliOption::named("all", "K,...", "files with all of these keywords"),
      TCliOption::named("exclude", "K,...", "leave out files with any of these keywords"),
      TCliOption::named("no-keywords", "", "the files that have no keywords"),
      TCliOption::named("text", "T", "search for the text T"),
      TCliOption::named("field", "F", "where: filename (default), description, custom or content"),
      TCliOption::named("match-case", "", "text and content compare letter case exactly"),
      TCliOption::named("after", "D", "only files dated on or after D (YYYY-MM-DD)"),
      TCliOption::named("before", "D", "only files dated on or before D, that whole day included"),
      TCliOption::named("min-size", "N", "only files of at least N bytes"),
      TCliOption::named("max-size", "N", "only files of at most N bytes"),
      TCliOption::named("storage", "S",
                        "only files linked, stored or under a false extension (linked|stored|false-ext)"),
      TCliOption::named("ext", ".JPG", "only files with this extension"),
      TCliOption::named("type", "T",
                        "only files of this type: image, video, sound, common, text, custom or other")};
}

QString parse(const TCliArguments& arguments, TArguments& parsed) {
  TSearchQuery& query = parsed.query;
  // Repeated options and commas combine: "--any a,b --any ' ,c'" gives a, b, c; names are trimmed
  // and blank ones dropped.
  const auto list = [&](const char* option) {
    QStringList names;
    for (const QString& value : arguments.values(QString::fromLatin1(option)))
      for (const QString& name : value.split(u','))
        if (!name.trimmed().isEmpty()) names << name.trimmed();
    return names;
  };
  const auto given = [&](const char* option) { return arguments.isSet(QString::fromLatin1(option)); };
  const auto value = [&](const char* option) { return arguments.value(QString::fromLatin1(option)); };
  parsed.any = list("any");
  parsed.all = list("all");
  parsed.exclude = list("exclude");
  query.matchCase = given("match-case");
  if (given("text")) {
    query.text = value("text");
    parsed.haveText = true;
  }
  if (given("field")) {
    static const QStringList kFields{"filename", "description", "custom", "content"};
    if (!kFields.contains(value("field")))
      return QStringLiteral("--field takes filename, description, custom or content");
    // The position in kFields becomes the field: filename 0, description 1, custom 2, content 3.
    query.field = static_cast<TSearchQuery::Field>(kFields.indexOf(value("field")));
  }
  for (const char* option : {"after", "before"}) {
    if (!given(option)) continue;
    // Only ISO dates parse; an invalid one reports the option and the text given.
    const QDate date = QDate::fromString(value(option), Qt::ISODate);
    if (!date.isValid())
      return QStringLiteral("--%1 takes a date as YYYY-MM-DD, not %2")
          .arg(QString::fromLatin1(option), value(option));
    // option is a const char*, so it is compared through string_view by content rather than by
    // pointer.
    const bool after = option == std::string_view("after");
    (after ? query.filter.useAfter : query.filter.useBefore) = true;
    (after ? query.filter.after : query.filter.before) = date;
  }
  for (const char* option : {"min-size", "max-size"}) {
    if (!given(option)) continue;
    const bool min = option == std::string_view("min-size");
    // On a refused number the use flag stays unset, though the stored size has been overwritten.
    if (!parseSize(value(option), min ? query.filter.minSize : query.filter.maxSize))
      return QStringLiteral("--%1 takes a number of bytes, not %2")
          .arg(QString::fromLatin1(option), value(option));
    (min ? query.filter.useMinSize : query.filter.useMaxSize) = true;
    (min ? query.filter.minUnit : query.filter.maxUnit) = TDBFilter::SizeUnit::Bytes;
  }
  if (given("storage")) {
    static const QStringList kStorage{"linked", "stored", "false-ext"};
    if (!kStorage.contains(value("storage")))
      return QStringLiteral("--storage takes linked, stored or false-ext");
    // Positions are shifted by one: linked gives 1, stored 2, false-ext 3.
    query.filter.storageItem = static_cast<int>(kStorage.indexOf(value("storage"))) + 1;
  }
  if (given("ext")) {
    query.filter.useExtension = true;
    query.filter.extension = value("ext");
  }
  if (given("type")) {
    // The stored type codes of each category.
    static const QList<std::pair<QString, int>> kTypes{
        {"image", 1}, {"text", 2}, {"video", 3}, {"sound", 4}, {"common", 5}, {"custom", 8}, {"other", 9}};
    // The name is looked up in kTypes; "video", for example, sets code 3.
    const auto it = std::find_if(kTypes.begin(), kTypes.end(),
                                 [&](const auto& type) { return type.first == value("type"); });
    if (it == kTypes.end())
      return QStringLiteral("--type takes image, video, sound, common, text, custom or other");
    query.typeFilter.code = it->second;
  }
  if (given("no-keywords")) {
    // Relies on the keyword lists and --text having been read above.
    if (parsed.haveText || !parsed.any.isEmpty() || !parsed.all.isEmpty() || !parsed.exclude.isEmpty())
      return QStringLiteral(
          "--no-keywords lists files without keywords, without --any, --all, --exclude or --text");
    // Each run is a fresh look: a file that has a keyword now is not listed.
    query.dbMode = TSearchQuery::DBMode::NoKeywords;
    query.hideAssignedInstantly = true;
  }
  // Any listed option, even --match-case alone, marks the search as given.
  for (const TCliOption& known : options())
    if (arguments.isSet(known.names.first())) parsed.given = true;
  // The conflict checks come last, so a malformed value is reported before a conflict.
  if (!parsed.any.isEmpty() && !parsed.all.isEmpty()) return QStringLiteral("give --any or --all, not both");
  if (parsed.haveText && (!parsed.any.isEmpty() || !parsed.all.isEmpty() || !parsed.exclude.isEmpty()))
    return QStringLiteral("--text searches on its own, without keywords");
  return {};
}

QString prepare(TdmCatalogData& data, TArguments& parsed) {
  TSearchQuery& query = parsed.query;
  TCatalogKeywords keywords(data);
  const auto rows = keywords.keywords();
  QString error;
  // --any and --all share query.keywords, and only prepare() later tells them apart through the
  // method; --exclude fills query.excluded.
  if (!resolve(keywords, rows, parsed.any + parsed.all, query.keywords, error) ||
      !resolve(keywords, rows, parsed.exclude, query.excluded, error))
    return error;
  // No-keywords mode keeps the method unchanged; only the filters set in parse() narrow it.
  if (query.dbMode == TSearchQuery::DBMode::NoKeywords) {
    // The files without keywords, narrowed by the filters.
  } else if (parsed.haveText) {
    query.method = TSearchQuery::Method::Text;
  } else if (!parsed.any.isEmpty() || !parsed.all.isEmpty() || !parsed.exclude.isEmpty()) {
    // With --exclude alone the method is AnyKeywords over an empty keyword list.
    query.method =
        parsed.all.isEmpty() ? TSearchQuery::Method::AnyKeywords : TSearchQuery::Method::AllKeywords;
  } else {
    // No keyword, text or no-keywords option: every file, narrowed only by filters.
    query.dbMode = TSearchQuery::DBMode::AllFiles;
  }
  return {};
}

TStatus run(TCliContext& context, TdmCatalogData& data, const TSearchQuery& query, QList<TSearchRow>& found) {
  TSearchControl control;
  // The search reports a percentage, drawn as a count out of 100.
  control.progress = [&context](int percent) {
    (void)context.progress.update(QStringLiteral("Searching"), QStringLiteral("File contents"), percent, 100);
  };
  const TStatus status = TCatalogSearch(data).run(query, found, control);
  // The progress line is hidden whether the search succeeded or not.
  context.progress.hide();
  return status;
}

}  // namespace TCliSearchOptions
