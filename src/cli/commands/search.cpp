// tallyframe-cli search
#include "TCliCommand.h"
#include "TCliProgress.h"
#include "catalog/TCatalogKeywords.h"
#include "commands/TCliSession.h"
#include "search/TCatalogSearch.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

const char kSearchUsage[] =
    "Usage: tallyframe-cli [--catalog DIR] [--json] search [--any K,...|--all K,...]\n"
    "         [--exclude K,...] [--text T --field filename|description|custom|content]\n"
    "         [--match-case] [--after D] [--before D] [--min-size N] [--max-size N]\n"
    "         [--storage linked|stored|false-ext] [--ext .JPG]\n"
    "         [--type image|video|sound|common|text|custom|other]\n\n"
    "Searches the catalog as the Database tab does and prints the entries in the\n"
    "order the program shows them: FileID, size, date and full name, with the\n"
    "Score (how many of the keywords a file carries) in front for --any.\n"
    "K is a keyword, or a keyword group standing for all its keywords. Dates are\n"
    "YYYY-MM-DD; --before includes that day. Sizes are in bytes. Without --any,\n"
    "--all, --exclude or --text every catalogued file is listed, narrowed by\n"
    "the filters.\n";

struct TSearchArguments {
  TSearchQuery query;
  QStringList any, all, exclude;
  bool haveText = false;
};

bool parseSize(const QString& text, qint64& value) {
  bool ok = false;
  value = text.toLongLong(&ok);
  return ok && value >= 0;
}

QString parse(const QStringList& arguments, TSearchArguments& parsed) {
  TSearchQuery& query = parsed.query;
  const auto list = [](const QString& text) {
    QStringList names;
    for (const QString& name : text.split(u','))
      if (!name.trimmed().isEmpty()) names << name.trimmed();
    return names;
  };
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& option = arguments[i];
    if (option == u"--match-case") {
      query.matchCase = true;
      continue;
    }
    if (i + 1 >= arguments.size()) return QStringLiteral("%1 needs a value").arg(option);
    const QString value = arguments[++i];
    if (option == u"--any") {
      parsed.any = list(value);
    } else if (option == u"--all") {
      parsed.all = list(value);
    } else if (option == u"--exclude") {
      parsed.exclude = list(value);
    } else if (option == u"--text") {
      query.text = value;
      parsed.haveText = true;
    } else if (option == u"--field") {
      static const QStringList kFields{"filename", "description", "custom", "content"};
      if (!kFields.contains(value))
        return QStringLiteral("--field takes filename, description, custom or content");
      query.field = static_cast<TSearchQuery::Field>(kFields.indexOf(value));
    } else if (option == u"--after" || option == u"--before") {
      const QDate date = QDate::fromString(value, Qt::ISODate);
      if (!date.isValid()) return QStringLiteral("%1 takes a date as YYYY-MM-DD, not %2").arg(option, value);
      (option == u"--after" ? query.filter.useAfter : query.filter.useBefore) = true;
      (option == u"--after" ? query.filter.after : query.filter.before) = date;
    } else if (option == u"--min-size" || option == u"--max-size") {
      const bool min = option == u"--min-size";
      if (!parseSize(value, min ? query.filter.minSize : query.filter.maxSize))
        return QStringLiteral("%1 takes a number of bytes, not %2").arg(option, value);
      (min ? query.filter.useMinSize : query.filter.useMaxSize) = true;
      (min ? query.filter.minUnit : query.filter.maxUnit) = TDBFilter::SizeUnit::Bytes;
    } else if (option == u"--storage") {
      static const QStringList kStorage{"linked", "stored", "false-ext"};
      if (!kStorage.contains(value)) return QStringLiteral("--storage takes linked, stored or false-ext");
      query.filter.storageItem = static_cast<int>(kStorage.indexOf(value)) + 1;
    } else if (option == u"--ext") {
      query.filter.useExtension = true;
      query.filter.extension = value;
    } else if (option == u"--type") {
      // The stored type codes of each category.
      static const QList<std::pair<QString, int>> kTypes{
          {"image", 1}, {"text", 2}, {"video", 3}, {"sound", 4}, {"common", 5}, {"custom", 8}, {"other", 9}};
      const auto it =
          std::find_if(kTypes.begin(), kTypes.end(), [&](const auto& type) { return type.first == value; });
      if (it == kTypes.end())
        return QStringLiteral("--type takes image, video, sound, common, text, custom or other");
      query.typeFilter.code = it->second;
    } else {
      return QStringLiteral("unexpected argument %1").arg(option);
    }
  }
  if (!parsed.any.isEmpty() && !parsed.all.isEmpty()) return QStringLiteral("give --any or --all, not both");
  if (parsed.haveText && (!parsed.any.isEmpty() || !parsed.all.isEmpty() || !parsed.exclude.isEmpty()))
    return QStringLiteral("--text searches on its own, without keywords");
  return {};
}

// Keyword IDs for names: a keyword by its name, else a group with all its keywords.
bool resolve(TCatalogKeywords& keywords, const QList<TCatalogKeywords::TKeywordRow>& rows,
             const QStringList& names, QList<qint64>& ids, QString& error) {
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

int search(TCliContext& context, const QStringList& arguments) {
  if (context.helpAsked(arguments, kSearchUsage)) return kExitDone;
  TSearchArguments parsed;
  if (const QString error = parse(arguments, parsed); !error.isEmpty()) {
    context.error(QStringLiteral("search: ") + error);
    return kExitFailed;
  }
  TSearchQuery& query = parsed.query;
  TCliSession session(context);
  if (!session.open()) return kExitFailed;
  TCatalogKeywords keywords(session.data());
  const auto rows = keywords.keywords();
  QString error;
  if (!resolve(keywords, rows, parsed.any + parsed.all, query.keywords, error) ||
      !resolve(keywords, rows, parsed.exclude, query.excluded, error)) {
    context.error(QStringLiteral("search: ") + error);
    return kExitFailed;
  }
  if (parsed.haveText) {
    query.method = TSearchQuery::Method::Text;
  } else if (!parsed.any.isEmpty() || !parsed.all.isEmpty() || !parsed.exclude.isEmpty()) {
    query.method =
        parsed.all.isEmpty() ? TSearchQuery::Method::AnyKeywords : TSearchQuery::Method::AllKeywords;
  } else {
    query.dbMode = TSearchQuery::DBMode::AllFiles;
  }
  const bool scored = query.dbMode == TSearchQuery::DBMode::Search &&
                      query.method == TSearchQuery::Method::AnyKeywords && !query.keywords.isEmpty();

  TSearchControl control;
  control.progress = [&context](int percent) {
    (void)context.progress.update(QStringLiteral("Searching"), QStringLiteral("File contents"), percent, 100);
  };
  QList<TSearchRow> found;
  const TStatus status = TCatalogSearch(session.data()).run(query, found, control);
  context.progress.hide();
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
    if (scored) context.out << row.Score << '\t';
    context.out << row.FileID << '\t' << row.FileSize << '\t' << row.FileDate << '\t' << row.fullName()
                << '\n';
  }
  return kExitDone;
}

const TCliCommand kSearch("search", "search the catalog by keywords, text or content", search);

}  // namespace
