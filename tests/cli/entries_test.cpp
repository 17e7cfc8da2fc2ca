/*
 * Checks entry export and import and the catalog backup, both through the program and by calling
 * TEntryTransfer directly. readEntries() reduces a catalog to sorted TEntry values so two catalogs
 * can be compared. catalogRows() dumps the schema and every row, for an exact comparison of bulk
 * and line-by-line imports. useProgramFormats() gives a TdmCatalogData the program's own format
 * list before an import runs inside the test process. The tests that kill the program midway check
 * that an import or a backup leaves all of its work or none.
 */
#include "CliCatalog.h"
#include "CliRunner.h"
#include "catalog/TCatalogFile.h"
#include "catalog/TCatalogKeywords.h"
#include "catalog/TCatalogSchema.h"
#include "catalog/TRecordSettingNames.h"
#include "common/TSqlTransaction.h"
#include "formats/TFormatRegistry.h"
#include "formats/TFormatSupport.h"
#include "formats/TKnownFormatList.h"
#include "transfer/TEntryTransfer.h"

#include <QDir>
#include <QProcess>
#include <QThread>

#include <QJsonDocument>
#include <QJsonObject>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

// An entry as the tests compare it: full name, description, custom fields and
// keywords with their groups.
struct TEntry {
  QString fullName;
  QString description;
  QString fields;
  QStringList keywords;  // "name/group", sorted
  // The defaulted equality compares all four fields, so the keywords must already be sorted for
  // equal entries to compare equal.
  bool operator==(const TEntry&) const = default;
};

// Sorting by full name makes two catalogs comparable whatever order their rows come back in.
QList<TEntry> readEntries(const TTestDir& home, const QString& catalog) {
  QList<TEntry> entries;
  withCatalog(home, catalog, false, [&](TdmCatalogData& data) {
    QList<TdmCatalogData::TFileEntry> rows;
    ASSERT_TRUE(data.fileEntries(rows).isOk());
    TCatalogKeywords keywords(data);
    for (const auto& row : rows) {
      // A keyword without a group becomes "name/" and keeps its slash. The piped import below cuts
      // the expected keywords down to that form.
      TEntry entry{row.fullName(), row.Description, row.CustomFields, {}};
      for (const auto& keyword : keywords.fileKeywords(row.FileID))
        entry.keywords << keyword.KeywordName + u'/' + keyword.KeywordGroup;
      entry.keywords.sort();
      entries << entry;
    }
  });
  std::sort(entries.begin(), entries.end(),
            [](const TEntry& a, const TEntry& b) { return a.fullName < b.fullName; });
  return entries;
}

// Every row of the tables an import writes, in rowid order, and the
// schema's objects: what two catalogs must share to be the same.
QStringList catalogRows(TSqlDatabase& db) {
  // Schema lines are ordered by type and name so both catalogs list them alike. Table rows keep
  // rowid order, so rows given IDs in a different order make the lists differ.
  QStringList rows;
  TSqlStatement schema =
      db.prepare(QStringLiteral("SELECT type, name, sql FROM sqlite_schema ORDER BY type, name"));
  while (schema.next()) rows << schema.text(0) + u' ' + schema.text(1) + u' ' + schema.text(2);
  // sqlite_sequence is included so that the AUTOINCREMENT counters must match as well as the rows.
  const QStringList tables = TCatalogSchema::allTables() << QStringLiteral("sqlite_sequence");
  for (const QString& table : tables) {
    if (table == QLatin1String(TCatalogSchema::kInfoTable)) continue;  // made at creation, not by the import
    TSqlStatement stmt = db.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
    while (stmt.next()) {
      QString row = table;
      // The table name and every column, joined by "|", turn each row into one string that can be
      // compared.
      for (int column = 0; column < stmt.columnCount(); ++column) row += u'|' + stmt.value(column).toString();
      rows << row;
    }
  }
  return rows;
}

// The program's own format list as a first start sets it up, with the
// one-time offers answered then.
void useProgramFormats(TdmCatalogData& data, TFormatRegistry& formats) {
  TScriptedPrompter prompter;
  TKnownFormatList known;
  ASSERT_TRUE(known.read(QStringLiteral(TF_DATA_DIR "/formats.sdl"), prompter,
                         TFormatSupport::multimediaExtensions()));
  // The registry is filled from the known list and then passed by address. The caller keeps it
  // alive through the import, and in the tests it lives in the same lambda.
  formats.GetDefaultSettings(known);
  data.setFormatRegistry(&formats);
  // Both hints are set to false in the warning group before any import runs.
  for (const char* hint : {TRecordSettingNames::kMp3TagsHint, TRecordSettingNames::kFolderKeywordsHint})
    data.settings().writeBool(QString::fromLatin1(TRecordSettingNames::kWarningGroup), QString::fromLatin1(hint),
                              false);
}

// One line per entry with its fields joined by "|", so a failed comparison prints both lists
// readably.
std::string describe(const QList<TEntry>& entries) {
  QString text;
  for (const TEntry& e : entries)
    text += e.fullName + u'|' + e.description + u'|' + e.fields + u'|' + e.keywords.join(u',') + u'\n';
  return text.toStdString();
}

}  // namespace

// Names, descriptions, keywords, groups and custom fields holding the
// delimiter, quotes, line breaks and non-ASCII text come back the same in an
// empty catalog, with each delimiter.
TEST(CliEntries, ExportImportRoundTrip) {
  TTestDir home;
  const QString pictures = home.file(QStringLiteral("pics/"));
  // The names hold "#", ",", a quote, non-ASCII letters, a line break and a tab. Each of these is
  // a delimiter in some run below or needs quoting.
  const QStringList names{QStringLiteral("a#b,c.jpg"), QStringLiteral("quo\"te.jpg"),
                          QStringLiteral("Łódź ünï.jpg"), QStringLiteral("line\nbreak.jpg"),
                          QStringLiteral("tab\there.jpg")};
  for (qsizetype i = 0; i < names.size(); ++i)
    TestFiles::write(pictures + names[i], QByteArray("pic ") + QByteArray::number(i));
  const QString source = home.file(QStringLiteral("source/"));
  makeCatalog(home, source);
  ASSERT_EQ(runCli({"--catalog", source, "add", pictures}).exitCode, 0);
  withCatalog(home, source, false, [&](TdmCatalogData& data) {
    TCatalogKeywords keywords(data);
    const qint64 first = data.fullNameToFileID(pictures + names[0]);
    // Only names[0] and names[3] get descriptions, a custom field and keywords. The other three
    // keep just their names.
    const qint64 second = data.fullNameToFileID(pictures + names[3]);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    ASSERT_TRUE(data.assignDescriptionToFileid(first, QStringLiteral("Sea, \"sun\" # and\nwind\tÄ"), false));
    ASSERT_TRUE(data.assignDescriptionToFileid(second, QStringLiteral("Plain"), false));
    ASSERT_TRUE(data.addCustomField(QStringLiteral("Place")).isOk());
    ASSERT_TRUE(data.assignFieldsToFileID(
        first, {{QStringLiteral("Place"), QStringLiteral("Kraków, \"Rynek\" #1")}}));
    // Keyword names and groups hold the delimiter, quotes, "=" and a line break. One name begins
    // like a description field, to show that a keyword is not mistaken for one.
    for (const auto& [name, group] : QList<QPair<QString, QString>>{
             {QStringLiteral("Sea#Side,\"x\""), QStringLiteral("Pl=aces, \"here\"")},
             {QStringLiteral("Ölberg"), QString()},
             {QStringLiteral("Description: not one"), QStringLiteral("Tricky")},
             {QStringLiteral("multi\nline"), QString()}}) {
      const qint64 id = keywords.keywordToKeywordID_CanCreate(name, group);
      ASSERT_GT(id, 0);
      ASSERT_TRUE(keywords.assignKeywordIDToFileID(first, id));
      ASSERT_TRUE(keywords.assignKeywordIDToFileID(second, id));
    }
  });
  const QList<TEntry> expected = readEntries(home, source);
  ASSERT_EQ(expected.size(), names.size());

  // Each delimiter is exported to a file and imported into a new, empty catalog. "|" is spelled
  // "bar" in the file and folder names.
  for (const char* delimiter : {"#", ",", "T", "|"}) {
    SCOPED_TRACE(delimiter);
    const QString file = home.file(
        QStringLiteral("export %1.csv").arg(QString::fromLatin1(delimiter) == u"|" ? "bar" : delimiter));
    CliResult r =
        runCli({"--catalog", source, "--json", "entries", "export", file, "--delimiter", delimiter});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(r.out.toUtf8())[QStringLiteral("Entries")].toInt(), names.size());
    // The export writes a .kgr file beside the .csv, with the same base name.
    EXPECT_TRUE(QFile::exists(home.file(
        QStringLiteral("export %1.kgr").arg(QString::fromLatin1(delimiter) == u"|" ? "bar" : delimiter))));
    const QString target = home.file(
        QStringLiteral("target-%1/").arg(QString::fromLatin1(delimiter) == u"|" ? "bar" : delimiter));
    makeCatalog(home, target);
    r = runCli({"--catalog", target, "entries", "import", file, "--delimiter", delimiter});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The exact summary line expected: five new entries, nothing updated, nothing refused.
    EXPECT_EQ(r.out,
              QStringLiteral("Imported: 5 new entries, 0 existing entries updated, 0 lines refused\n"));
    const QList<TEntry> imported = readEntries(home, target);
    EXPECT_EQ(imported, expected) << describe(imported) << "---\n" << describe(expected);
  }
  // "-" is standard output and standard input: the same lines, without the
  // groups' file (so the keywords come back without groups).
  const CliResult exported = runCli({"--catalog", source, "entries", "export", "-", "--delimiter", "#"});
  ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
  // The export to "-" must equal the "#" file export byte for byte, and it must not create a file
  // named "-" in the working folder.
  EXPECT_EQ(exported.out.toUtf8(), TestFiles::read(home.file(QStringLiteral("export #.csv"))));
  EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("-"))));
  const QString piped = home.file(QStringLiteral("piped/"));
  makeCatalog(home, piped);
  const CliResult imported =
      runCli({"--catalog", piped, "entries", "import", "-", "--delimiter", "#"}, exported.out.toUtf8());
  ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
  QList<TEntry> ungrouped = expected;
  // left(lastIndexOf('/') + 1) keeps "name/" and drops the group. For example,
  // "Sea#Side,\"x\"/Pl=aces, \"here\"" becomes "Sea#Side,\"x\"/".
  for (TEntry& entry : ungrouped)
    for (QString& keyword : entry.keywords) keyword = keyword.left(keyword.lastIndexOf(u'/') + 1);
  EXPECT_EQ(readEntries(home, piped), ungrouped);

  // A line without such fields is written as it always was.
  const QString plain = home.file(QStringLiteral("plain.csv"));
  // --search Łódź exports only names[2], which has no description, fields or keywords, so its line
  // is just the full name and CRLF.
  ASSERT_EQ(runCli({"--catalog", source, "entries", "export", plain, "--delimiter", "#", "--search", "Łódź"})
                .exitCode,
            0);
  EXPECT_EQ(TestFiles::read(plain), (pictures + names[2] + QStringLiteral("\r\n")).toUtf8());
}

// Refused lines are reported with their numbers and change nothing; the
// others are taken, existing entries are merged into, and a keyword field is
// told by how it begins.
TEST(CliEntries, ImportRefusesBadLinesAlone) {
  TTestDir home;
  const QString pictures = home.file(QStringLiteral("pics/"));
  TestFiles::write(pictures + QStringLiteral("a.jpg"), "a");
  TestFiles::write(pictures + QStringLiteral("b.jpg"), "b");
  const QString catalog = home.file(QStringLiteral("cat/"));
  makeCatalog(home, catalog);
  ASSERT_EQ(runCli({"--catalog", catalog, "add", pictures + QStringLiteral("b.jpg")}).exitCode, 0);
  const QString file = home.file(QStringLiteral("in.csv"));
  const QByteArray a = (pictures + QStringLiteral("a.jpg")).toUtf8();
  const QByteArray b = (pictures + QStringLiteral("b.jpg")).toUtf8();
  TestFiles::write(file, a +
                             "#Description: First#Sea#INFO: ignored#Field: Place=Here\r\n"
                             "ab\r\n"
                             "\r\n" +
                             b +
                             "#Ghost#Field: =no name\r\n" +  // refused after creating a keyword: rolled back
                             pictures.toUtf8() + "none.jpg#Missing\r\n" + b +
                             "#Sun#Info about DESCRIPTION: is a keyword\r\n" +
                             "Tallyframe export#header\r\n" + b + "#\"open quote#Late\r\n");
  // The groups file puts Sea into the group Water, which shows up as a.jpg's keyword "Sea/Water".
  TestFiles::write(home.file(QStringLiteral("in.kgr")), "[Groups]\r\nSea=Water\r\n");
  const CliResult r = runCli({"--catalog", catalog, "entries", "import", file, "--delimiter", "#"});
  // Exit code 1: the import ran but refused some lines.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, QStringLiteral("Imported: 1 new entries, 1 existing entries updated, 4 lines refused\n"));
  for (const QString& line :
       {QStringLiteral("Line #2: Invalid Line"),
        QStringLiteral("Line #4: Invalid custom field: Field: =no name"),
        QStringLiteral("Line #5: File cannot be located: ") + pictures + QStringLiteral("none.jpg"),
        QStringLiteral("Line #8: A quoted field is not closed")})
    EXPECT_TRUE(r.err.contains(line)) << line.toStdString() << "\n" << r.err.toStdString();
  const QList<TEntry> entries = readEntries(home, catalog);
  ASSERT_EQ(entries.size(), 2) << describe(entries);
  EXPECT_EQ(
      entries[0],
      (TEntry{QString::fromUtf8(a), QStringLiteral("First"), QStringLiteral("Place=Here"), {"Sea/Water"}}));
  EXPECT_EQ(entries[1].keywords, (QStringList{"Info about DESCRIPTION: is a keyword/", "Sun/"}));
  const CliResult keywords = runCli({"--catalog", catalog, "keyword", "list"});
  EXPECT_FALSE(keywords.out.contains(QStringLiteral("Ghost"))) << keywords.out.toStdString();
  EXPECT_FALSE(keywords.out.contains(QStringLiteral("Missing")));
}

// The backup holds every entry and is written while another program reads
// the catalog, replacing the old one.
TEST(CliEntries, BackupWhileAnotherProgramReads) {
  TTestDir home;
  const QString pictures = home.file(QStringLiteral("pics/"));
  for (int i = 0; i < 3; ++i)
    TestFiles::write(pictures + QStringLiteral("p%1.jpg").arg(i), QByteArray::number(i));
  const QString catalog = home.file(QStringLiteral("cat/"));
  makeCatalog(home, catalog);
  ASSERT_EQ(runCli({"--catalog", catalog, "add", pictures}).exitCode, 0);
  const QString backup = home.file(QStringLiteral("out/backup.csv"));
  TestFiles::write(backup, "old backup\r\n");

  // A second connection, opened read-only directly through SQLite, begins a transaction and steps
  // one row. That keeps a read open while the backup runs.
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(TCatalogFile::dataFilePath(catalog)).constData(), &reader,
                            SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_prepare_v2(reader, "SELECT Filename FROM vkl_file", -1, &stmt, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);  // a read under way

  const CliResult r = runCli({"--catalog", catalog, "catalog", "backup", backup});
  // The reader is closed as soon as the run returns and before the ASSERTs, so a failing ASSERT
  // cannot leave it open.
  sqlite3_finalize(stmt);
  sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(reader);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, QStringLiteral("Backed up 3 entries to %1\n").arg(backup));
  const QString text = QString::fromUtf8(TestFiles::read(backup));
  // Three entries give three CRLF-ended lines. The old content is gone, so the file was replaced
  // and not appended to.
  EXPECT_EQ(text.count(QStringLiteral("\r\n")), 3);
  EXPECT_FALSE(text.contains(QStringLiteral("old backup")));
  // No keyword has a group, so the groups file holds only its header.
  EXPECT_EQ(TestFiles::read(home.file(QStringLiteral("out/backup.kgr"))), QByteArray("[Groups]\r\n"));

  // Without FILE: the catalog's name + "_BackUp.csv" in the program's data folder, made when missing.
  const CliResult standard = runCli({"--catalog", catalog, "catalog", "backup"});
  ASSERT_EQ(standard.exitCode, 0) << standard.err.toStdString();
  // The path is taken from the message, after " to ". Its file name is the catalog's name, Cli,
  // followed by _BackUp.csv.
  const QString standardFile = standard.out.section(QStringLiteral(" to "), 1).trimmed();
  EXPECT_TRUE(standardFile.endsWith(QStringLiteral("/tallyframe/Cli_BackUp.csv")))
      << standardFile.toStdString();
  EXPECT_EQ(TestFiles::read(standardFile), TestFiles::read(backup));
  EXPECT_TRUE(QFile::exists(standardFile.chopped(3) + QStringLiteral("kgr")));

  // A backup that cannot be written fails with the reason.
  const CliResult refused =
      runCli({"--catalog", catalog, "catalog", "backup", backup + QStringLiteral("/inside.csv")});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_TRUE(refused.err.contains(QStringLiteral("Error encountered writing your export file")))
      << refused.err.toStdString();
}

// A backup killed while it writes leaves the old backup whole under its name.
TEST(CliEntries, KilledBackupKeepsTheOldOne) {
  TTestDir home;
  const QString catalog = home.file(QStringLiteral("cat/"));
  // 300000 rows in one transaction, all under path ID 1, give a backup long enough to be caught
  // while it writes.
  withCatalog(home, catalog, true, [](TdmCatalogData& data) {
    TSqlTransaction transaction(data.db());
    ASSERT_TRUE(
        data.db().execute(QStringLiteral("INSERT INTO vkl_path (Path) VALUES ('/nowhere/pictures')")));
    TSqlStatement* insert =
        data.db().cached(QStringLiteral("INSERT INTO vkl_file (Filename, PathID, VKLFileType, Description) "
                                        "VALUES (?, 1, 1, 'a description')"));
    ASSERT_TRUE(insert);
    for (int i = 0; i < 300000; ++i) ASSERT_TRUE(insert->bindAll(QStringLiteral("IMG_%1.jpg").arg(i)).exec());
    ASSERT_TRUE(transaction.commit());
  });
  const QString folder = home.file(QStringLiteral("out/"));
  const QString backup = folder + QStringLiteral("backup.csv");
  TestFiles::write(backup, "old backup\r\n");
  QProcess process;
  process.start(QStringLiteral(TF_BIN_DIR "/tallyframe-cli"),
                {"--catalog", catalog, "catalog", "backup", backup});
  ASSERT_TRUE(process.waitForStarted());
  // Wait until the run holds the new backup open (an unnamed file in the
  // folder, as the process's descriptors show), then kill it.
  const QString descriptors = QStringLiteral("/proc/%1/fd").arg(process.processId());
  const auto writing = [&] {
    for (const QFileInfo& fd : QDir(descriptors).entryInfoList(QDir::System | QDir::Files))
      if (fd.symLinkTarget().startsWith(folder) && fd.symLinkTarget() != backup) return true;
    return false;
  };
  while (!process.waitForFinished(0) && !writing()) QThread::usleep(200);
  ASSERT_EQ(process.state(), QProcess::Running) << "the backup ended before it could be killed";
  process.kill();
  process.waitForFinished();
  // The old backup's exact bytes are still under its name, so the new file had not replaced it
  // yet.
  EXPECT_EQ(TestFiles::read(backup), QByteArray("old backup\r\n"));
}

// A bulk import (lines written in batches, indexes built afterwards) leaves
// the catalog exactly as the line-by-line one does, table by table: with
// entries merged into ones already there, repeated lines, keywords with and
// without groups, custom fields and a refused line inside a batch.
TEST(CliEntries, BulkImportEqualsLineByLine) {
  TTestDir home;
  const QString pictures = home.file(QStringLiteral("pics/"));
  TestFiles::write(pictures + QStringLiteral("on disk.jpg"), "a");
  const QByteArray folder = pictures.toUtf8();
  // The clean lines are: the picture on disk; IMG_1 twice, the second merging into the first;
  // IMG_2 with a doubled quote inside a quoted keyword and a non-ASCII keyword; and a text file.
  const QByteArray clean = folder + "on disk.jpg#Description: there#Sea#Field: Place=Harbour\r\n"
                           "/elsewhere/one/IMG_1.jpg#Description: first#Sea#Sky#Keyword: Field: not one\r\n"
                           "/elsewhere/two/IMG_2.jpg#Sky#\"quo\"\"ted\"#Łódź\r\n"
                           "/elsewhere/one/IMG_1.jpg#Description: again#Dune\r\n"
                           "/elsewhere/two/notes.txt#Description: a text\r\n";
  const struct {
    const char* name;
    QByteArray text;
    qint64 errors;
  } cases[] = {{"clean", clean, 0},
               // IMG_3 is refused after its row was written; its second line
               // then makes it anew.
               {"refused line", clean + "/elsewhere/two/IMG_3.jpg#Ghost#Field: =no name\r\n" +
                                    "/elsewhere/three/IMG_4.jpg#Late\r\n" + "/elsewhere/two/IMG_3.jpg#Real\r\n",
                1}};
  // Into a catalog with an entry already, which the import adds to, and into
  // an empty one (where the bulk import tells names apart without an index).
  for (const auto& c : cases) {
    // For each case the same file is imported once line by line and once in bulk, into a catalog
    // with or without the added picture. The two dumps must match row for row.
    for (const bool empty : {false, true}) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(empty ? "empty catalog" : "catalog with an entry");
      const QString file = home.file(QStringLiteral("in %1.csv").arg(QString::fromLatin1(c.name)));
      TestFiles::write(file, c.text);
      TestFiles::write(home.file(QStringLiteral("in %1.kgr").arg(QString::fromLatin1(c.name))),
                       "[Groups]\r\nSea=Water\r\nSky=Air\r\n");
      QList<QStringList> catalogs;
      for (const bool bulk : {false, true}) {
        const QString catalog =
            home.file(QStringLiteral("%1-%2-%3/").arg(QString::fromLatin1(c.name)).arg(empty).arg(bulk));
        makeCatalog(home, catalog);
        if (!empty) {
          ASSERT_EQ(runCli({"--catalog", catalog, "add", pictures}).exitCode, 0);
        }
        withCatalog(home, catalog, false, [&](TdmCatalogData& data) {
          TFormatRegistry formats;
          useProgramFormats(data, formats);
          TEntryTransfer::TImportOptions options;
          options.skipMissing = false;
          options.appendDescription = true;
          options.bulk = bulk;
          const TEntryTransfer::TImportReport report = TEntryTransfer(data).importEntries(file, options);
          EXPECT_TRUE(report.status.isOk()) << report.status.message().toStdString();
          EXPECT_EQ(report.errors.size(), c.errors) << report.errors.join(u'\n').toStdString();
          // The second line of IMG_1, and the picture added before.
          EXPECT_EQ(report.merged, empty ? 1 : 2);
          // The dump is taken inside the lambda, while the catalog is still open.
          catalogs << catalogRows(data.db());
        });
      }
      ASSERT_EQ(catalogs.size(), 2);
      EXPECT_EQ(catalogs[1], catalogs[0]) << catalogs[0].join(u'\n').toStdString();
      // Both ways must end with vkl_link's index on KeywordID and FileID present in the schema.
      EXPECT_TRUE(catalogs[0].contains(QStringLiteral("index vkl_link_ByKeywordIDFileID CREATE INDEX "
                                                      "vkl_link_ByKeywordIDFileID ON vkl_link(KeywordID, FileID)")));
    }
  }
}

// A new entry gets its description with its row: the description fields of
// its line taken in turn, each replacing or added as asked, just as an entry
// already there takes them one after another.
TEST(CliEntries, ImportedDescriptionsTakeEachFieldInTurn) {
  TTestDir home;
  const QString catalog = home.file(QStringLiteral("catalog/"));
  makeCatalog(home, catalog);
  // The cases run in order on one catalog: a, b and c are new, and the last two lines reach a and
  // b again. With append, "one" and then "two" are joined by a line break. An empty field after
  // "one" leaves an empty description, and without append the last field wins.
  const struct {
    bool append;
    const char* line;
    const char* name;
    const char* expected;
  } cases[] = {{false, "/x/a.jpg#Description: one#Description: two", "/x/a.jpg", "two"},
               {true, "/x/b.jpg#Description: one#Description: two", "/x/b.jpg", "one\ntwo"},
               {true, "/x/c.jpg#Description: one#Description:", "/x/c.jpg", ""},
               // Entries there already.
               {true, "/x/a.jpg#Description: three", "/x/a.jpg", "two\nthree"},
               {false, "/x/b.jpg#Description: four", "/x/b.jpg", "four"}};
  withCatalog(home, catalog, false, [&](TdmCatalogData& data) {
    TFormatRegistry formats;
    useProgramFormats(data, formats);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.line);
      const QString file = home.file(QStringLiteral("in.csv"));
      // The same in.csv is rewritten for each case, as one line ending in CRLF.
      TestFiles::write(file, QByteArray(c.line) + "\r\n");
      TEntryTransfer::TImportOptions options;
      options.skipMissing = false;
      options.appendDescription = c.append;
      const TEntryTransfer::TImportReport report = TEntryTransfer(data).importEntries(file, options);
      ASSERT_TRUE(report.status.isOk()) << report.status.message().toStdString();
      ASSERT_TRUE(report.errors.isEmpty()) << report.errors.join(u'\n').toStdString();
      EXPECT_EQ(data.getDescription(data.fullNameToFileID(QString::fromUtf8(c.name))), QString::fromUtf8(c.expected));
    }
  });
}

// An import killed at any moment leaves all of its entries or none.
TEST(CliEntries, KilledImportLeavesAllOrNone) {
  constexpr int kLines = 40000;
  TTestDir home;
  const QString file = home.file(QStringLiteral("big.csv"));
  QByteArray text;
  // Each line makes a file in one of 100 folders with a description and two keywords, "Place N"
  // (300 kinds) and "Year N" (7 kinds). A full import therefore has 40000 files and 80000 links.
  for (int i = 0; i < kLines; ++i)
    text += "/elsewhere/" + QByteArray::number(i % 100) + "/IMG_" + QByteArray::number(i) +
            ".jpg#Description: a picture#Place " + QByteArray::number(i % 300) + "#Year " +
            QByteArray::number(i % 7) + "\r\n";
  TestFiles::write(file, text);
  int none = 0;
  int all = 0;
  for (const int delayMs : {100, 400, 1000, 2000, 4000}) {
    SCOPED_TRACE(delayMs);
    const QString catalog = home.file(QStringLiteral("cat-%1/").arg(delayMs));
    makeCatalog(home, catalog);
    QProcess process;
    // --keep-missing makes every line an entry even though no /elsewhere file exists, which is why
    // a full import counts exactly kLines files.
    process.start(QStringLiteral(TF_BIN_DIR "/tallyframe-cli"),
                  {"--catalog", catalog, "entries", "import", file, "--keep-missing"});
    ASSERT_TRUE(process.waitForStarted());
    QThread::msleep(static_cast<unsigned long>(delayMs));
    process.kill();
    process.waitForFinished();
    EXPECT_EQ(runCli({"--catalog", catalog, "catalog", "check"}).exitCode, 0);
    withCatalog(home, catalog, false, [&](TdmCatalogData& data) {
      const qint64 files = data.db().queryValue(QStringLiteral("SELECT count(*) FROM vkl_file")).toLongLong();
      const qint64 links = data.db().queryValue(QStringLiteral("SELECT count(*) FROM vkl_link")).toLongLong();
      const qint64 indexes = data.db()
                                 .queryValue(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE "
                                                            "name IN ('vkl_link_ByKeywordIDFileID', "
                                                            "'ByVKLFileType', 'ByExtraBoolean1')"))
                                 .toLongLong();
      // All three indexes must be present after either outcome.
      EXPECT_EQ(indexes, 3);
      // Only two outcomes count: nothing at all, or every file with its two links.
      if (files == 0) {
        ++none;
        EXPECT_EQ(links, 0);
      } else {
        ++all;
        EXPECT_EQ(files, kLines);
        EXPECT_EQ(links, 2 * kLines);
      }
    });
  }
  // Shown with the result: how many runs the kill came before and after the commit.
  std::printf("kills before the commit: %d, after: %d\n", none, all);
}
