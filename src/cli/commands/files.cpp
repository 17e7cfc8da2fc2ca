// tallyframe-cli files | describe | remove | fields | date | duplicates | checksums
#include "TCliCommand.h"
#include "catalog/TCatalogSchema.h"
#include "catalog/TFileChecksum.h"
#include "commands/TCliSession.h"
#include "platform/TTrash.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <optional>

namespace {

// Builds one catalog entry as a JSON object, used by duplicates --json. TListingWriter::append
// writes the same keys by hand for files --json, so a key added or renamed here must be changed
// there as well, or the two listings drift apart.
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
                     {QStringLiteral("Description"), entry.Description},
                     {QStringLiteral("CustomFields"), entry.CustomFields}};
}

// Writes the listing as a JSON array one entry at a time, so that a listing
// of any length needs no more memory than a few entries, and byte for byte as
// printJson lays out the whole document of entryJson objects: keys in sorted
// order, four spaces a level. A text with nothing to escape is written as it
// is; any other goes through the JSON writer itself.
class TListingWriter {
public:
  // Only the opening bracket goes into the buffer. Nothing reaches the stream until the buffer
  // passes kChunk or finish() is called.
  explicit TListingWriter(QTextStream& out) : mOut(out) { mChunk = QStringLiteral("["); }
  void append(const TdmCatalogData::TFileEntry& entry, const QString& isoDate) {
    // The first entry opens without a comma; each later one puts ",\n" after the previous entry's
    // closing brace, so two entries give "[\n    {\n…\n    },\n    {\n…\n    }".
    mChunk += mEmpty ? QStringLiteral("\n    {\n") : QStringLiteral(",\n    {\n");
    mEmpty = false;
    // The keys come in the order a QJsonObject sorts them, by code unit, so capitals sort before
    // lower case. "FileID" comes before "FileSize", which comes before "Filename" ('I' < 'S' <
    // 'n'), and "Path" comes before "PathID".
    text("CustomFields", entry.CustomFields);
    text("Description", entry.Description);
    number("FileChecksum", entry.FileChecksum);
    text("FileDate", isoDate);
    number("FileID", entry.FileID);
    number("FileSize", entry.FileSize);
    text("Filename", entry.Filename);
    // A boolean is written bare, as true or false, with no quotes.
    key("KeywordAssigned");
    mChunk += entry.KeywordAssigned ? QStringLiteral("true,\n") : QStringLiteral("false,\n");
    text("OriginalExtension", entry.OriginalExtension);
    text("Path", entry.Path);
    number("PathID", entry.PathID);
    number("StorageMethod", entry.StorageMethod);
    // This is the last key of the object, so it gets no trailing comma and is written here
    // directly instead of through number(). The brace then closes the object at four spaces.
    key("VKLFileType");
    mChunk += QString::number(entry.VKLFileType) + QStringLiteral("\n    }");
    // The buffer is emptied only after a whole entry, so it holds at most a little over 64 Ki
    // characters plus one entry at any time.
    if (mChunk.size() > kChunk) {
      mOut << mChunk;
      mChunk.clear();
    }
  }
  // Must be called once after the last append(). Without it, a listing shorter than kChunk never
  // reaches the stream and the array is never closed. With no entries at all the output is
  // "[\n]\n".
  void finish() {
    mOut << mChunk << "\n]\n";
    mChunk.clear();
    mOut.flush();
  }

private:
  // The limit counts QString characters (UTF-16 units): 64 * 1024 = 65536.
  static constexpr qsizetype kChunk = 64 * 1024;

  // Keys are indented by eight spaces, the second level of the layout.
  void key(const char* name) {
    mChunk += QStringLiteral("        \"");
    mChunk += QLatin1StringView(name);
    mChunk += QStringLiteral("\": ");
  }
  // The value is written in decimal and followed by a comma, because every key written through
  // this helper has a later key after it.
  void number(const char* name, qint64 value) {
    key(name);
    mChunk += QString::number(value) + QStringLiteral(",\n");
  }
  void text(const char* name, const QString& value) {
    key(name);
    // Control characters below 0x20, DEL, quotes, backslashes and any surrogate half send the text
    // through the JSON writer. Everything else is copied between quotes unchanged.
    const bool plain = std::none_of(value.cbegin(), value.cend(), [](QChar c) {
      return c.unicode() < 0x20 || c == u'"' || c == u'\\' || c.unicode() == 0x7f || c.isSurrogate();
    });
    if (plain) {
      mChunk += u'"' + value + u'"';
    } else {
      // The writer's own escapes: "[" + the text + "]".
      const QByteArray escaped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
      // Stripping the first and last byte of the writer's output removes the brackets and leaves
      // the quoted, escaped text. For a value a"b, the output ["a\"b"] becomes "a\"b".
      mChunk += QString::fromUtf8(escaped.mid(1, escaped.size() - 2));
    }
    mChunk += QStringLiteral(",\n");
  }

  // The stream is held by reference, so it must outlive the writer. In files() it is context.out.
  QTextStream& mOut;
  // This is the buffer of text not yet written to the stream.
  QString mChunk;
  // Stays true until the first append(), which decides whether a comma is needed before an entry.
  bool mEmpty = true;
};

// The FileID of a file named on the command line; -1 (after saying so) when
// it is not catalogued.
qint64 catalogued(TCliContext& context, TdmCatalogData& data, const QString& file) {
  // The name is made absolute before the lookup, so a path relative to the working directory finds
  // its entry. On a negative ID the error has already been reported, so callers only return.
  const qint64 fileID = data.fullNameToFileID(TCliSession::absolute(file));
  if (fileID < 0) context.error(QStringLiteral("%1 is not in the catalog").arg(file));
  return fileID;
}

// Opens the session without the true that the commands which change the catalog pass to open().
int files(TCliContext& context, const TCliArguments&) {
  TCliSession session(context);
  if (!session.open()) return kExitFailed;
  qint64 listed = 0;
  // The writer exists only with --json; the text listing needs no buffer.
  std::optional<TListingWriter> json;
  if (context.json) json.emplace(context.out);
  // The callback returns true for every entry and does not stop the walk itself. A failure comes
  // back only through the returned status.
  const TStatus read = session.data().forEachFileEntry(
      [&](const TdmCatalogData::TFileEntry& entry, const QString& storedDate) {
        // The stored date text is turned into ISO form once and used by both the JSON and the
        // tab-separated output.
        const QString date = TCatalogSchema::isoDateTimeText(storedDate);
        if (json)
          json->append(entry, date);
        else
          context.out << entry.FileID << '\t' << entry.FileSize << '\t' << date << '\t' << entry.fullName() << '\n';
        // Counts the entries that reached the output. The error message reports this number when
        // the read fails partway.
        ++listed;
        return true;
      });
  // The array is closed even after a failed read, so a partial JSON listing still parses. The exit
  // code then reports the partial result.
  if (json) json->finish();
  if (!read) {
    context.error(QStringLiteral("only %1 entries could be read: %2").arg(listed).arg(read.message()));
    return kExitSomeFailed;
  }
  return kExitDone;
}

int describe(TCliContext& context, const TCliArguments& arguments) {
  // Only the presence of --text is checked, so an empty --text is accepted; the help says an empty
  // description clears it. The check runs before any session is opened.
  if (!arguments.isSet(QStringLiteral("text"))) {
    context.error(QStringLiteral("describe needs --text TEXT"));
    return kExitFailed;
  }
  TCliSession session(context);
  if (!session.open(true)) return kExitFailed;
  const qint64 fileID = catalogued(context, session.data(), arguments.at(0));
  if (fileID < 0) return kExitFailed;
  // --append is passed through as a flag. The exit code depends only on whether the assignment
  // succeeded.
  return session.data().assignDescriptionToFileid(fileID, arguments.value(QStringLiteral("text")),
                                                  arguments.isSet(QStringLiteral("append")))
             ? kExitDone
             : kExitFailed;
}

// Each FILE is handled on its own: a name that is not catalogued or cannot be removed is counted
// and the loop moves on.
int removeEntries(TCliContext& context, const TCliArguments& arguments) {
  TCliSession session(context);
  if (!session.open(true)) return kExitFailed;
  TdmCatalogData& data = session.data();
  int failed = 0;
  QJsonArray removed;
  for (const QString& file : arguments.positional()) {
    const qint64 fileID = catalogued(context, data, file);
    if (fileID < 0 || !data.removeFileRecord_FileID(fileID)) {
      ++failed;
      continue;
    }
    // The reported name is the absolute path, not the argument as typed.
    removed.append(TCliSession::absolute(file));
    if (!context.json && !context.quiet) context.out << "Removed the entry of " << TCliSession::absolute(file) << '\n';
  }
  if (context.json) context.printJson(QJsonDocument(QJsonObject{{QStringLiteral("Removed"), removed}}));
  // No failures give kExitDone and all failures give kExitFailed. Anything between gives
  // kExitSomeFailed; for example, three files with one failure return kExitSomeFailed.
  return failed == 0 ? kExitDone : failed == arguments.positional().size() ? kExitFailed : kExitSomeFailed;
}

int fields(TCliContext& context, const TCliArguments& arguments) {
  TdmCatalogData::TFieldGrid changes;
  for (const QString& assignment : arguments.values(QStringLiteral("set"))) {
    // The text is split at the first '=', so "a=b=c" sets field a to "b=c". equals <= 0 rejects
    // both a missing '=' (-1) and an empty name (0).
    const qsizetype equals = assignment.indexOf(u'=');
    if (equals <= 0) {
      context.error(QStringLiteral("fields: --set takes NAME=VALUE, not %1").arg(assignment));
      return kExitFailed;
    }
    changes.append({assignment.left(equals), assignment.mid(equals + 1)});
  }
  // Clears are added after all --set changes and applied in that order, so a field named by both
  // --set and --clear ends up empty.
  for (const QString& name : arguments.values(QStringLiteral("clear"))) changes.append({name, QString()});
  // The session is opened for writing only when there is something to change. A plain fields FILE
  // only reads.
  const bool editing = !changes.isEmpty();
  TCliSession session(context);
  if (!session.open(editing)) return kExitFailed;
  TdmCatalogData& data = session.data();
  const qint64 fileID = catalogued(context, data, arguments.at(0));
  if (fileID < 0) return kExitFailed;
  TdmCatalogData::TFieldGrid grid = data.getCurrentFields(fileID, false);
  if (editing) {
    // A change is applied to every row with that name. A name not yet present is appended, even
    // for --clear, where it is appended with an empty value.
    for (const auto& [name, value] : changes) {
      bool found = false;
      for (auto& row : grid)
        if (row.first == name) {
          row.second = value;
          found = true;
        }
      if (!found) grid.append({name, value});
    }
    if (!data.assignFieldsToFileID(fileID, grid)) return kExitFailed;
    // The fields are read back after assigning, so the output shows what the catalog now holds
    // rather than the requested changes.
    grid = data.getCurrentFields(fileID, false);
  }
  if (context.json) {
    QJsonObject object;
    // Fields with empty values are left out of both outputs, so cleared fields do not appear.
    for (const auto& [name, value] : grid)
      if (!value.isEmpty()) object.insert(name, value);
    context.printJson(QJsonDocument(object));
  } else {
    for (const auto& [name, value] : grid)
      if (!value.isEmpty()) context.out << name << '=' << value << '\n';
  }
  return kExitDone;
}

int date(TCliContext& context, const TCliArguments& arguments) {
  const bool clear = arguments.isSet(QStringLiteral("clear"));
  const QString text = arguments.value(QStringLiteral("date"));
  // This equality rejects both cases that are not allowed: neither option given, and both options
  // given.
  if (clear == arguments.isSet(QStringLiteral("date"))) {
    context.error(QStringLiteral("date needs either --date YYYY-MM-DD[THH:MM] or --clear"));
    return kExitFailed;
  }
  // For --clear, this stays a default-constructed QDateTime, and that value is what is passed to
  // assignFileDateToFileID.
  QDateTime when;
  if (!clear) {
    // Three formats are tried in turn: with minutes, with seconds, then a bare date taken as the
    // start of that day in local time. A YYYY-MM-DD text fails the first two and is caught by the
    // third.
    when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd'T'HH:mm"));
    if (!when.isValid()) when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    if (!when.isValid()) when = QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).startOfDay();
    if (!when.isValid()) {
      context.error(QStringLiteral("date: %1 is not a date of the form YYYY-MM-DD or YYYY-MM-DDTHH:MM").arg(text));
      return kExitFailed;
    }
  }
  TCliSession session(context);
  if (!session.open(true)) return kExitFailed;
  const qint64 fileID = catalogued(context, session.data(), arguments.at(0));
  if (fileID < 0) return kExitFailed;
  return session.data().assignFileDateToFileID(fileID, when) ? kExitDone : kExitFailed;
}

// Keeps the oldest entry of each group and moves the other files to the
// trash, each only after its bytes were compared again with the kept one's.
int deleteIdentical(TCliContext& context, TdmCatalogData& data, const QList<QList<qint64>>& groups) {
  QJsonArray actions;
  int failed = 0;
  // Every outcome is added to the JSON array. It is printed as a line only when neither --json nor
  // --quiet is given.
  const auto report = [&](const QString& action, const QString& name, const QString& kept) {
    actions.append(QJsonObject{{QStringLiteral("Action"), action},
                               {QStringLiteral("File"), name},
                               {QStringLiteral("Kept"), kept}});
    if (!context.json && !context.quiet) context.out << action << '\t' << name << "\t(kept: " << kept << ")\n";
  };
  for (const QList<qint64>& group : groups) {
    // The first FileID of each group is the one kept, and every later member is compared against
    // its file.
    const QString kept = data.fileIDToFullName(group.first());
    for (qsizetype i = 1; i < group.size(); ++i) {
      const QString name = data.fileIDToFullName(group[i]);
      // Two names for one file are skipped. Trashing one of them would remove the kept content as
      // well.
      if (TFileChecksum::sameFile(kept, name)) {
        report(QStringLiteral("same-file"), name, kept);
        continue;
      }
      // A checksum match whose bytes turn out to differ is reported and left in place.
      if (!TFileChecksum::sameContent(kept, name)) {
        report(QStringLiteral("differs"), name, kept);
        continue;
      }
      // The file goes to the trash before its entry is removed. If the trash fails, the entry
      // stays and the file is counted as failed.
      if (const TStatus status = TTrash::moveToTrash(name); !status) {
        context.error(QStringLiteral("%1 was not moved to the trash: %2").arg(name, status.message()));
        ++failed;
        continue;
      }
      // A failed record removal is counted, but the file has already been trashed, so it is still
      // reported as trashed.
      if (!data.removeFileRecord_FileID(group[i])) ++failed;
      report(QStringLiteral("trashed"), name, kept);
    }
  }
  if (context.json) context.printJson(QJsonDocument(actions));
  // This command returns only done or some-failed, never kExitFailed, even when every file fails.
  return failed == 0 ? kExitDone : kExitSomeFailed;
}

int duplicates(TCliContext& context, const TCliArguments& arguments) {
  // The session is opened for writing only with --delete-identical.
  const bool deleting = arguments.isSet(QStringLiteral("delete-identical"));
  TCliSession session(context);
  if (!session.open(deleting)) return kExitFailed;
  TdmCatalogData& data = session.data();
  // Missing checksums are computed first, because duplicateGroups() works from them.
  if (!data.createCheckSums()) {
    context.error(QStringLiteral("the checksums could not be computed"));
    return kExitFailed;
  }
  const QList<QList<qint64>> groups = data.duplicateGroups();
  if (deleting) return deleteIdentical(context, data, groups);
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
    // In text output, groups are separated by a blank line.
    if (g > 0) context.out << '\n';
    for (const qint64 id : groups[g]) context.out << id << '\t' << data.fileIDToFullName(id) << '\n';
  }
  // The notice goes to err, so standard output stays empty when there are no duplicates.
  if (groups.isEmpty() && !context.quiet) context.err << "No duplicate files were found in the current database!\n";
  return kExitDone;
}

int checksums(TCliContext& context, bool rebuild) {
  TCliSession session(context);
  if (!session.open(true)) return kExitFailed;
  TdmCatalogData& data = session.data();
  // rebuild recomputes every checksum; otherwise only the missing ones are filled in.
  if (!(rebuild ? data.rebuildChecksums() : data.createCheckSums())) {
    context.error(QStringLiteral("the checksums could not be computed"));
    return kExitFailed;
  }
  // A file counts as without a checksum when the value is NULL or 0. The text output shows total
  // minus missing; for example, 10 files with 2 missing print "Checksums: 8 of 10 files".
  const qint64 missing =
      data.db().queryValue(QStringLiteral("SELECT count(*) FROM vkl_file WHERE FileChecksum IS NULL OR FileChecksum = 0"))
          .toLongLong();
  const qint64 total = data.db().queryValue(QStringLiteral("SELECT count(*) FROM vkl_file")).toLongLong();
  if (context.json)
    context.printJson(QJsonDocument(QJsonObject{{QStringLiteral("Files"), total},
                                                {QStringLiteral("WithoutChecksum"), missing}}));
  else if (!context.quiet)
    context.out << "Checksums: " << total - missing << " of " << total
                << " files (empty or unreadable files have none)\n";
  return kExitDone;
}

int checksumsCreate(TCliContext& context, const TCliArguments&) { return checksums(context, false); }
int checksumsRebuild(TCliContext& context, const TCliArguments&) { return checksums(context, true); }

// Going by the layout, the arguments are: name, summary, usage, fewest and most positional
// arguments, options, help text and handler.
const TCliCommand kFiles({QStringLiteral("files"), QStringLiteral("list the catalogued files"), {}, 0, 0, {},
                          QStringLiteral("Prints FileID, size, date and full name of every entry; with --json every\n"
                                         "field of the entry under the catalog's own names.\n"),
                          files});
const TCliCommand kDescribe({QStringLiteral("describe"), QStringLiteral("set the description of a catalogued file"),
                             QStringLiteral("FILE --text TEXT [--append]"), 1, 1,
                             {{{QStringLiteral("text")}, QStringLiteral("TEXT"),
                               QStringLiteral("the description; empty clears it")},
                              {{QStringLiteral("append")}, {}, QStringLiteral("add TEXT on a line of its own")}},
                             {}, describe});
const TCliCommand kRemove({QStringLiteral("remove"), QStringLiteral("remove the entries of files from the catalog"),
                           QStringLiteral("FILE..."), 1, -1, {},
                           QStringLiteral("Only the entries go, with their keywords; the files stay on the disk\n"
                                          "(a file kept inside the catalog is written back to its folder first).\n"),
                           removeEntries});
const TCliCommand kFields({QStringLiteral("fields"), QStringLiteral("show or change the custom fields of a file"),
                           QStringLiteral("FILE [--set NAME=VALUE]... [--clear NAME]..."), 1, 1,
                           {{{QStringLiteral("set")}, QStringLiteral("NAME=VALUE"),
                             QStringLiteral("give the field NAME this value (repeatable)")},
                            {{QStringLiteral("clear")}, QStringLiteral("NAME"),
                             QStringLiteral("remove the field NAME (repeatable)")}},
                           QStringLiteral("Values may hold \"=\"; line breaks are refused.\n"), fields});
const TCliCommand kDate({QStringLiteral("date"), QStringLiteral("set or clear the date of a catalogued file"),
                         QStringLiteral("FILE --date YYYY-MM-DD[THH:MM] | --clear"), 1, 1,
                         {{{QStringLiteral("date")}, QStringLiteral("YYYY-MM-DD[THH:MM]"),
                           QStringLiteral("the new date (local time)")},
                          {{QStringLiteral("clear")}, {}, QStringLiteral("remove the date")}},
                         QStringLiteral("Changes the catalog's entry only; the file on disk keeps its time.\n"), date});
const TCliCommand kDuplicates(
    {QStringLiteral("duplicates"), QStringLiteral("list groups of catalogued files with the same content"),
     QStringLiteral("[--delete-identical]"), 0, 0,
     {{{QStringLiteral("delete-identical")}, {},
       QStringLiteral("keep the oldest entry of each group, move the other files to the trash")}},
     QStringLiteral("Fills in missing checksums, then groups files whose bytes are the same (the\n"
                    "checksum only finds candidates; the bytes decide). Without --delete-identical\n"
                    "nothing is removed. With it, every file of a group but the one of the oldest\n"
                    "entry is compared byte for byte once more and moved to the trash, its entry\n"
                    "removed; two names of one file are left alone. Each step is listed.\n"),
     duplicates});
// Only a name and a summary, with no handler. The two commands below carry this name as the first
// word of theirs.
const TCliCommand kChecksums(QStringLiteral("checksums"), QStringLiteral("compute the files' checksums"));
const TCliCommand kChecksumsCreate({QStringLiteral("checksums create"),
                                    QStringLiteral("compute the checksums that are missing"), {}, 0, 0, {}, {},
                                    checksumsCreate});
const TCliCommand kChecksumsRebuild({QStringLiteral("checksums rebuild"),
                                     QStringLiteral("compute every checksum again"), {}, 0, 0, {}, {},
                                     checksumsRebuild});

}  // namespace
