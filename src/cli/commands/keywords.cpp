// tallyframe-cli keyword | group | tag | untag | default-keywords
#include "TCliCommand.h"
#include "catalog/TCatalogKeywords.h"
#include "commands/TCliSession.h"
#include "common/TSqlTransaction.h"
#include "intake/TVolumeSnapshot.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// Returns the --group option definition, which keyword add uses.
TCliOption groupOption() {
  return {{QStringLiteral("group")}, QStringLiteral("G"), QStringLiteral("its keyword group (created when missing)")};
}

// The ID of an existing keyword; -1 (after saying so) when there is none.
qint64 existingKeyword(TCliContext& context, TCatalogKeywords& keywords, const QString& name) {
  // Looks up only and never creates a keyword.
  const qint64 id = keywords.keywordToKeywordID(name);
  if (id < 0) context.error(QStringLiteral("there is no keyword %1").arg(name));
  return id;
}

// Works like existingKeyword, for groups. Callers accept only IDs above 0, so an ID of 0 fails
// without a message of its own.
qint64 existingGroup(TCliContext& context, TCatalogKeywords& keywords, const QString& name) {
  const qint64 id = keywords.groupToGroupID(name);
  if (id < 0) context.error(QStringLiteral("there is no keyword group %1").arg(name));
  return id;
}

// Without --group the value is empty. Like the other keyword and group commands, this one also
// allows server catalogs.
int keywordAdd(TCliContext& context, const TCliArguments& arguments) {
  TCliSession session(context);
  session.allowServerCatalogs();
  if (!session.open(true)) return kExitFailed;
  TCatalogKeywords keywords(session.data());
  return keywords.insertnewKeyword(arguments.at(0), arguments.value(QStringLiteral("group")), false) ? kExitDone
                                                                                                    : kExitFailed;
}

int keywordRename(TCliContext& context, const TCliArguments& arguments) {
  TCliSession session(context);
  session.allowServerCatalogs();
  if (!session.open(true)) return kExitFailed;
  TCatalogKeywords keywords(session.data());
  const qint64 id = existingKeyword(context, keywords, arguments.at(0));
  // The rename is tried only when the old name exists. The help says that renaming onto an
  // existing name merges the two.
  return id >= 0 && keywords.renameKeyword(id, arguments.at(1), false) ? kExitDone : kExitFailed;
}

int keywordDelete(TCliContext& context, const TCliArguments& arguments) {
  TCliSession session(context);
  session.allowServerCatalogs();
  if (!session.open(true)) return kExitFailed;
  TCatalogKeywords keywords(session.data());
  const qint64 id = existingKeyword(context, keywords, arguments.at(0));
  // The help says the keyword's assignments are deleted along with it.
  return id >= 0 && keywords.deleteKeywordID(id) ? kExitDone : kExitFailed;
}

int keywordList(TCliContext& context, const TCliArguments&) {
  TCliSession session(context);
  session.allowServerCatalogs();
  // Opened without the true argument that the commands which change the catalog pass.
  if (!session.open()) return kExitFailed;
  TCatalogKeywords keywords(session.data());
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
    // Text output is the keyword name and its group name, separated by a tab, one keyword per
    // line.
    for (const auto& row : rows) context.out << row.KeywordName << '\t' << row.KeywordGroup << '\n';
  }
  return kExitDone;
}

int groupAdd(TCliContext& context, const TCliArguments& arguments) {
  TCliSession session(context);
  session.allowServerCatalogs();
  if (!session.open(true)) return kExitFailed;
  TCatalogKeywords keywords(session.data());
  // insertGroup returns the new ID, and only a positive ID counts as success.
  return keywords.insertGroup(arguments.at(0), true) > 0 ? kExitDone : kExitFailed;
}

int groupRename(TCliContext& context, const TCliArguments& arguments) {
  TCliSession session(context);
  session.allowServerCatalogs();
  if (!session.open(true)) return kExitFailed;
  TCatalogKeywords keywords(session.data());
  const qint64 id = existingGroup(context, keywords, arguments.at(0));
  return id > 0 && keywords.renameKeywordGroup(id, arguments.at(1)) ? kExitDone : kExitFailed;
}

int groupDelete(TCliContext& context, const TCliArguments& arguments) {
  TCliSession session(context);
  session.allowServerCatalogs();
  if (!session.open(true)) return kExitFailed;
  TCatalogKeywords keywords(session.data());
  const qint64 id = existingGroup(context, keywords, arguments.at(0));
  // The help says the group's keywords stay, without a group.
  return id > 0 && keywords.deleteKeywordGroup(id) ? kExitDone : kExitFailed;
}

int groupList(TCliContext& context, const TCliArguments&) {
  TCliSession session(context);
  session.allowServerCatalogs();
  if (!session.open()) return kExitFailed;
  TCatalogKeywords keywords(session.data());
  // Text and JSON both list the group names in the order groupNames returns them.
  const QStringList names = keywords.groupNames();
  if (context.json)
    context.printJson(QJsonDocument(QJsonArray::fromStringList(names)));
  else
    for (const QString& name : names) context.out << name << '\n';
  return kExitDone;
}

// tag and untag: FILE... --keyword K...
// The names of a --files-from list ("-": standard input): one a line, or
// NUL-separated when the list holds a NUL (find -print0), so that any name can
// be given. Empty lines are skipped.
bool readNameList(TCliContext& context, const QString& list, QStringList& names) {
  QFile file;
  // "-" opens standard input through the FILE* overload. Any other value is opened as a file path.
  const bool opened = list == u"-" ? file.open(stdin, QIODevice::ReadOnly) : (file.setFileName(list), file.open(QIODevice::ReadOnly));
  if (!opened) {
    context.error(QStringLiteral("cannot read %1: %2").arg(list, file.errorString()));
    return false;
  }
  const QByteArray bytes = file.readAll();
  // A single NUL anywhere switches the whole list to NUL separation, so newlines then belong to
  // the names. For example, "a\nb\0c" yields "a\nb" and "c".
  for (const QByteArray& name : bytes.split(bytes.contains('\0') ? '\0' : '\n'))
    if (!name.isEmpty()) names << QFile::decodeName(name);
  return true;
}

int tagOrUntag(TCliContext& context, const TCliArguments& arguments, bool tag) {
  // Positional names come first, then the names of each --files-from list in order.
  QStringList files = arguments.positional();
  const QStringList names = arguments.values(QStringLiteral("keyword"));
  for (const QString& list : arguments.values(QStringLiteral("files-from")))
    if (!readNameList(context, list, files)) return kExitFailed;
  // The check comes after the lists are read, because they alone may supply the files. This is why
  // the command allows zero positional arguments.
  if (names.isEmpty() || files.isEmpty()) {
    context.error(QStringLiteral("%1 needs FILE... (or --files-from LIST) --keyword K").arg(tag ? "tag" : "untag"));
    return kExitFailed;
  }
  TCliSession session(context);
  // Unlike the keyword and group commands, no server catalogs are allowed here.
  if (!session.open(true)) return kExitFailed;
  TdmCatalogData& data = session.data();
  TCatalogKeywords keywords(data);
  QList<qint64> fileIDs;
  int failed = 0;
  // Thousands of names in a few folders: each file system's volume is read
  // once, not once per name.
  const TVolumeSnapshot volumes(data);
  // Names not found are reported and counted, but the rest are still tagged.
  for (const QString& file : files) {
    const qint64 id = data.fullNameToFileID(TCliSession::absolute(file));
    if (id < 0) {
      context.error(QStringLiteral("%1 is not in the catalog").arg(file));
      ++failed;
    } else {
      fileIDs << id;
    }
  }
  // New keywords and their links go in together: a tag that assigns nothing creates nothing.
  TSqlTransaction tx(data.db());
  if (!tx.status()) {
    context.error(tx.status().message());
    return kExitFailed;
  }
  QList<qint64> keywordIDs;
  for (const QString& name : names) {
    // tag creates missing keywords. untag needs every keyword to exist, and one unknown name ends
    // the command.
    const qint64 id = tag ? keywords.keywordToKeywordID_CanCreate(name, {}) : existingKeyword(context, keywords, name);
    // Returns before the commit, so no keyword created so far is committed.
    if (id < 0) return kExitFailed;
    keywordIDs << id;
  }
  // Every name was unknown. This is checked after the keyword lookups, but keywords created by
  // them are not committed either.
  if (fileIDs.isEmpty()) return kExitFailed;
  // The two calls take their ID lists in opposite orders.
  const bool ok = tag ? keywords.assignKeywordsToFiles(fileIDs, keywordIDs) : keywords.removeMultipleKeywords(keywordIDs, fileIDs);
  if (!ok || !tx.commit()) return kExitFailed;
  // For example, 5 files with 2 unknown give kExitSomeFailed. The case of all files unknown has
  // already returned above.
  return failed == 0 ? kExitDone : failed == files.size() ? kExitFailed : kExitSomeFailed;
}

int tag(TCliContext& context, const TCliArguments& arguments) { return tagOrUntag(context, arguments, true); }
int untag(TCliContext& context, const TCliArguments& arguments) { return tagOrUntag(context, arguments, false); }

int defaultKeywords(TCliContext& context, const TCliArguments& arguments) {
  const QStringList added = arguments.values(QStringLiteral("add"));
  const QStringList removedNames = arguments.values(QStringLiteral("remove"));
  TCliSession session(context);
  // The catalog is opened with true only when --add or --remove would change it. A bare FOLDER
  // only shows the defaults.
  if (!session.open(!added.isEmpty() || !removedNames.isEmpty())) return kExitFailed;
  TdmCatalogData& data = session.data();
  TCatalogKeywords keywords(data);
  // The folder goes through fixpath as in add, so the lookup uses the stored form of the path.
  const qint64 pathID = data.pathToPathID(data.fixpath(TCliSession::absolute(arguments.at(0)), true));
  if (pathID < 0) {
    context.error(QStringLiteral("%1 is not a source folder").arg(arguments.at(0)));
    return kExitFailed;
  }
  // Additions happen before removals, so a keyword given to both --add and --remove ends up
  // removed.
  for (const QString& name : added) {
    const qint64 id = keywords.keywordToKeywordID_CanCreate(name, {});
    // A keyword that is not there yet is created. The first failure ends the command, and the
    // removals are then not tried.
    if (id < 0 || !keywords.addDefaultKeywordsToPathID(pathID, id)) return kExitFailed;
  }
  QList<qint64> removed;
  for (const QString& name : removedNames) {
    const qint64 id = existingKeyword(context, keywords, name);
    if (id < 0) return kExitFailed;
    removed << id;
  }
  // All removed IDs go to the catalog in a single call.
  if (!removed.isEmpty() && !keywords.removeDefaultsKeywordsFromPathID({pathID}, removed)) return kExitFailed;
  // The list printed is the folder's defaults after the changes.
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

// A parent command that has only a name and a description. The sub-commands below carry the work.
const TCliCommand kKeyword(QStringLiteral("keyword"), QStringLiteral("add, rename, delete or list keywords"));
const TCliCommand kKeywordAdd({QStringLiteral("keyword add"), QStringLiteral("create a keyword"),
                               QStringLiteral("NAME [--group G]"), 1, 1, {groupOption()}, {}, keywordAdd});
const TCliCommand kKeywordRename({QStringLiteral("keyword rename"),
                                  QStringLiteral("rename a keyword; onto an existing name the two are merged"),
                                  QStringLiteral("OLD NEW"), 2, 2, {}, {}, keywordRename});
const TCliCommand kKeywordDelete({QStringLiteral("keyword delete"),
                                  QStringLiteral("delete a keyword and its assignments"), QStringLiteral("NAME"), 1, 1,
                                  {}, {}, keywordDelete});
const TCliCommand kKeywordList({QStringLiteral("keyword list"), QStringLiteral("every keyword with its group"), {}, 0,
                                0, {}, {}, keywordList});
const TCliCommand kGroup(QStringLiteral("group"), QStringLiteral("add, rename, delete or list keyword groups"));
const TCliCommand kGroupAdd({QStringLiteral("group add"), QStringLiteral("create a keyword group"),
                             QStringLiteral("NAME"), 1, 1, {}, {}, groupAdd});
const TCliCommand kGroupRename({QStringLiteral("group rename"), QStringLiteral("rename a keyword group"),
                                QStringLiteral("OLD NEW"), 2, 2, {}, {}, groupRename});
const TCliCommand kGroupDelete({QStringLiteral("group delete"),
                                QStringLiteral("delete a keyword group; its keywords stay, without a group"),
                                QStringLiteral("NAME"), 1, 1, {}, {}, groupDelete});
const TCliCommand kGroupList({QStringLiteral("group list"), QStringLiteral("every keyword group"), {}, 0, 0, {}, {},
                              groupList});
const TCliOption kKeywordOption{{QStringLiteral("keyword")}, QStringLiteral("K"),
                                QStringLiteral("a keyword (repeatable)")};
// Many thousands of names in one run: no argument-list limit, one start-up.
const TCliOption kFilesFromOption{{QStringLiteral("files-from")}, QStringLiteral("LIST"),
                                  QStringLiteral("also the files named in LIST, one a line or NUL-separated (- reads standard input)")};
// Zero positional arguments are allowed because --files-from can supply every name. tagOrUntag
// checks that some file was named.
const TCliCommand kTag({QStringLiteral("tag"), QStringLiteral("assign keywords to catalogued files"),
                        QStringLiteral("FILE... [--files-from LIST] --keyword K [--keyword K]..."), 0, -1,
                        {kKeywordOption, kFilesFromOption}, QStringLiteral("Keywords that do not exist yet are created.\n"),
                        tag});
const TCliCommand kUntag({QStringLiteral("untag"), QStringLiteral("remove keywords from catalogued files"),
                          QStringLiteral("FILE... [--files-from LIST] --keyword K [--keyword K]..."), 0, -1,
                          {kKeywordOption, kFilesFromOption}, {}, untag});
const TCliCommand kDefaultKeywords(
    {QStringLiteral("default-keywords"), QStringLiteral("show or change a source folder's default keywords"),
     QStringLiteral("FOLDER [--add K]... [--remove K]..."), 1, 1,
     {{{QStringLiteral("add")}, QStringLiteral("K"), QStringLiteral("add a default keyword (repeatable)")},
      {{QStringLiteral("remove")}, QStringLiteral("K"), QStringLiteral("remove a default keyword (repeatable)")}},
     QStringLiteral("Every file catalogued from the folder later receives its default keywords.\n"),
     defaultKeywords});

}  // namespace
