// tallyframe-cli keyword | group | tag | untag | default-keywords
#include "TCliCommand.h"
#include "catalog/TCatalogKeywords.h"
#include "commands/TCliSession.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>

namespace {

// Splits "A B --opt X Y --flag" into the leading values (key "") and the
// values after each option.
QMap<QString, QStringList> splitOptions(const QStringList& arguments) {
  QMap<QString, QStringList> options;
  QString current;
  options[current];
  for (const QString& argument : arguments) {
    if (argument.startsWith(QLatin1String("--"))) {
      current = argument;
      options[current];
    } else {
      options[current].append(argument);
    }
  }
  return options;
}

const char kKeywordUsage[] =
    "Usage: tallyframe-cli [--catalog DIR] [--json] keyword SUBCOMMAND\n\n"
    "  add NAME [--group G]   create a keyword (the group is created when missing)\n"
    "  rename OLD NEW         rename; onto an existing name the two are merged\n"
    "  delete NAME            delete a keyword and its assignments\n"
    "  list                   every keyword with its group\n";

int keyword(TCliContext& context, const QStringList& arguments) {
  const QString sub = arguments.value(1);
  if (sub.isEmpty() || arguments.contains(QStringLiteral("--help"))) {
    context.out << kKeywordUsage;
    return sub.isEmpty() ? kExitFailed : kExitDone;
  }
  const QMap<QString, QStringList> options = splitOptions(arguments.mid(2));
  const QStringList values = options.value(QString());
  // Only "add" takes an option; a mistyped one must not be ignored silently.
  for (auto it = options.cbegin(); it != options.cend(); ++it)
    if (!it.key().isEmpty() && (sub != u"add" || it.key() != u"--group" || it.value().size() != 1)) {
      context.error(QStringLiteral("keyword: unexpected option %1 (see keyword --help)").arg(it.key()));
      return kExitFailed;
    }
  TCliSession session(context);
  if (!session.open()) return kExitFailed;
  TdmCatalogData& data = session.data();
  TCatalogKeywords keywords(data);
  if (sub == u"add" && values.size() == 1) {
    const QString group = options.value(QStringLiteral("--group")).value(0);
    return keywords.insertnewKeyword(values[0], group, false) ? kExitDone : kExitFailed;
  }
  if (sub == u"rename" && values.size() == 2) {
    const qint64 id = keywords.keywordToKeywordID(values[0]);
    if (id < 0) {
      context.error(QStringLiteral("there is no keyword %1").arg(values[0]));
      return kExitFailed;
    }
    return keywords.renameKeyword(id, values[1], false) ? kExitDone : kExitFailed;
  }
  if (sub == u"delete" && values.size() == 1) {
    const qint64 id = keywords.keywordToKeywordID(values[0]);
    if (id < 0) {
      context.error(QStringLiteral("there is no keyword %1").arg(values[0]));
      return kExitFailed;
    }
    return keywords.deleteKeywordID(id) ? kExitDone : kExitFailed;
  }
  if (sub == u"list" && values.isEmpty()) {
    const QList<TCatalogKeywords::TKeywordRow> rows = keywords.keywords();
    if (context.json) {
      QJsonArray array;
      for (const auto& row : rows)
        array.append(QJsonObject{{QStringLiteral("KeywordID"), row.KeywordID},
                                 {QStringLiteral("KeywordName"), row.KeywordName},
                                 {QStringLiteral("KeywordGroupID"), row.KeywordGroupID},
                                 {QStringLiteral("KeywordGroup"), row.KeywordGroup}});
      context.printJson(QJsonDocument(array));
    } else {
      for (const auto& row : rows) context.out << row.KeywordName << '\t' << row.KeywordGroup << '\n';
    }
    return kExitDone;
  }
  context.error(QStringLiteral("keyword: unexpected arguments (see keyword --help)"));
  return kExitFailed;
}

const char kGroupUsage[] =
    "Usage: tallyframe-cli [--catalog DIR] group SUBCOMMAND\n\n"
    "  add NAME         create a keyword group\n"
    "  rename OLD NEW   rename a group\n"
    "  delete NAME      delete a group; its keywords stay, without a group\n"
    "  list             every group\n";

int group(TCliContext& context, const QStringList& arguments) {
  const QString sub = arguments.value(1);
  if (sub.isEmpty() || arguments.contains(QStringLiteral("--help"))) {
    context.out << kGroupUsage;
    return sub.isEmpty() ? kExitFailed : kExitDone;
  }
  const QStringList values = arguments.mid(2);
  TCliSession session(context);
  if (!session.open()) return kExitFailed;
  TdmCatalogData& data = session.data();
  TCatalogKeywords keywords(data);
  const auto existing = [&](const QString& name) {
    const qint64 id = keywords.groupToGroupID(name);
    if (id < 0) context.error(QStringLiteral("there is no keyword group %1").arg(name));
    return id;
  };
  if (sub == u"add" && values.size() == 1) return keywords.insertGroup(values[0], true) > 0 ? kExitDone : kExitFailed;
  if (sub == u"rename" && values.size() == 2) {
    const qint64 id = existing(values[0]);
    return id > 0 && keywords.renameKeywordGroup(id, values[1]) ? kExitDone : kExitFailed;
  }
  if (sub == u"delete" && values.size() == 1) {
    const qint64 id = existing(values[0]);
    return id > 0 && keywords.deleteKeywordGroup(id) ? kExitDone : kExitFailed;
  }
  if (sub == u"list" && values.isEmpty()) {
    const QStringList names = keywords.groupNames();
    if (context.json)
      context.printJson(QJsonDocument(QJsonArray::fromStringList(names)));
    else
      for (const QString& name : names) context.out << name << '\n';
    return kExitDone;
  }
  context.error(QStringLiteral("group: unexpected arguments (see group --help)"));
  return kExitFailed;
}

// tag and untag: FILE... --keyword K...
int tagOrUntag(TCliContext& context, const QStringList& arguments, bool tag) {
  if (arguments.contains(QStringLiteral("--help"))) {
    context.out << "Usage: tallyframe-cli [--catalog DIR] " << arguments[0]
                << " FILE... --keyword K...\n\n"
                << (tag ? "Assigns the keywords (created when missing) to catalogued files.\n"
                        : "Removes the keywords from catalogued files.\n");
    return kExitDone;
  }
  const QMap<QString, QStringList> options = splitOptions(arguments.mid(1));
  const QStringList files = options.value(QString());
  const QStringList names = options.value(QStringLiteral("--keyword"));
  if (files.isEmpty() || names.isEmpty() || options.size() != 2) {
    context.error(QStringLiteral("%1 needs FILE... --keyword K...").arg(arguments[0]));
    return kExitFailed;
  }
  TCliSession session(context);
  if (!session.open()) return kExitFailed;
  TdmCatalogData& data = session.data();
  TCatalogKeywords keywords(data);
  QList<qint64> fileIDs;
  int failed = 0;
  for (const QString& file : files) {
    const qint64 id = data.fullNameToFileID(TCliSession::absolute(file));
    if (id < 0) {
      context.error(QStringLiteral("%1 is not in the catalog").arg(file));
      ++failed;
    } else {
      fileIDs << id;
    }
  }
  QList<qint64> keywordIDs;
  for (const QString& name : names) {
    const qint64 id = tag ? keywords.keywordToKeywordID_CanCreate(name, {}) : keywords.keywordToKeywordID(name);
    if (id < 0) {
      context.error(QStringLiteral("there is no keyword %1").arg(name));
      return kExitFailed;
    }
    keywordIDs << id;
  }
  bool ok = true;
  if (tag)
    for (const qint64 keywordID : keywordIDs) ok = ok && keywords.assignKeywordToFiles(fileIDs, keywordID);
  else
    ok = keywords.removeMultipleKeywords(keywordIDs, fileIDs);
  if (!ok) return kExitFailed;
  return failed == 0 ? kExitDone : failed == files.size() ? kExitFailed : kExitSomeFailed;
}

int tag(TCliContext& context, const QStringList& arguments) { return tagOrUntag(context, arguments, true); }
int untag(TCliContext& context, const QStringList& arguments) { return tagOrUntag(context, arguments, false); }

const char kDefaultsUsage[] =
    "Usage: tallyframe-cli [--catalog DIR] [--json] default-keywords FOLDER [--add K...] [--remove K...]\n\n"
    "Shows, adds or removes the default keywords of a source folder: every file\n"
    "catalogued from it later receives them.\n";

int defaultKeywords(TCliContext& context, const QStringList& arguments) {
  if (context.helpAsked(arguments, kDefaultsUsage)) return kExitDone;
  const QMap<QString, QStringList> options = splitOptions(arguments.mid(1));
  const QStringList folders = options.value(QString());
  for (const QString& option : options.keys())
    if (!option.isEmpty() && option != u"--add" && option != u"--remove") {
      context.error(QStringLiteral("default-keywords: unknown option %1").arg(option));
      return kExitFailed;
    }
  if (folders.size() != 1) {
    context.error(QStringLiteral("default-keywords needs one FOLDER"));
    return kExitFailed;
  }
  TCliSession session(context);
  if (!session.open()) return kExitFailed;
  TdmCatalogData& data = session.data();
  TCatalogKeywords keywords(data);
  const qint64 pathID = data.pathToPathID(data.fixpath(TCliSession::absolute(folders[0]), true));
  if (pathID < 0) {
    context.error(QStringLiteral("%1 is not a source folder").arg(folders[0]));
    return kExitFailed;
  }
  for (const QString& name : options.value(QStringLiteral("--add"))) {
    const qint64 id = keywords.keywordToKeywordID_CanCreate(name, {});
    if (id < 0 || !keywords.addDefaultKeywordsToPathID(pathID, id)) return kExitFailed;
  }
  QList<qint64> removed;
  for (const QString& name : options.value(QStringLiteral("--remove"))) {
    const qint64 id = keywords.keywordToKeywordID(name);
    if (id < 0) {
      context.error(QStringLiteral("there is no keyword %1").arg(name));
      return kExitFailed;
    }
    removed << id;
  }
  if (!removed.isEmpty() && !keywords.removeDefaultsKeywordsFromPathID({pathID}, removed)) return kExitFailed;
  const QList<TCatalogKeywords::TKeywordRow> rows = keywords.defaultKeywords(pathID);
  if (context.json) {
    QJsonArray array;
    for (const auto& row : rows) array.append(row.KeywordName);
    context.printJson(QJsonDocument(array));
  } else {
    for (const auto& row : rows) context.out << row.KeywordName << '\n';
  }
  return kExitDone;
}

const TCliCommand kKeyword("keyword", "add, rename, delete or list keywords", keyword);
const TCliCommand kGroup("group", "add, rename, delete or list keyword groups", group);
const TCliCommand kTag("tag", "assign keywords to catalogued files", tag);
const TCliCommand kUntag("untag", "remove keywords from catalogued files", untag);
const TCliCommand kDefaultKeywords("default-keywords", "show or change a source folder's default keywords",
                                   defaultKeywords);

}  // namespace
