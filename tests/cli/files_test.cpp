/*
 * Checks the files listing, add, describe and duplicates commands of the command-line program.
 * wholeListing builds the expected JSON and text listings by reading every entry through the
 * catalog API and assembling both documents in memory. The streamed output of the files command
 * must then match them exactly, both for an empty catalog and after odd dates and texts are
 * written straight into the database. The other tests add files, describe one, list them as JSON,
 * group identical files, and check the refusals for an unknown file and for a folder with no
 * catalog.
 */
#include "CliCatalog.h"
#include "CliRunner.h"

#include "catalog/TCatalogFile.h"

#include <QFile>
#include <QFileInfo>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

// The listing as it was written before it was streamed: every entry read
// into a list, the whole document built in memory.
static QPair<QString, QString> wholeListing(const TTestDir& home, const QString& dir,
                                            const std::function<void(TSqlDatabase&)>& change = {}) {
  // change runs inside the same open catalog before entries are read, so the listing reflects it.
  QList<TdmCatalogData::TFileEntry> entries;
  withCatalog(home, dir, false, [&](TdmCatalogData& data) {
    if (change) change(data.db());
    EXPECT_TRUE(data.fileEntries(entries));
  });
  QJsonArray array;
  QString text;
  for (const auto& entry : entries) {
    // An invalid or NULL date gives an invalid QDateTime, whose toString is an empty string.
    const QString date = entry.FileDate.toString(Qt::ISODate);
    // QJsonObject keeps its keys sorted, so the order written here does not affect the output.
    array.append(QJsonObject{{QStringLiteral("FileID"), entry.FileID},
                             {QStringLiteral("Filename"), entry.Filename},
                             {QStringLiteral("PathID"), entry.PathID},
                             {QStringLiteral("Path"), entry.Path},
                             {QStringLiteral("OriginalExtension"), entry.OriginalExtension},
                             {QStringLiteral("VKLFileType"), entry.VKLFileType},
                             {QStringLiteral("FileDate"), date},
                             {QStringLiteral("FileSize"), entry.FileSize},
                             {QStringLiteral("StorageMethod"), entry.StorageMethod},
                             {QStringLiteral("KeywordAssigned"), entry.KeywordAssigned},
                             {QStringLiteral("FileChecksum"), entry.FileChecksum},
                             {QStringLiteral("Description"), entry.Description},
                             {QStringLiteral("CustomFields"), entry.CustomFields}});
    // The multi-argument arg fills %3 and %4 in one pass, so a '%' in a date or name is not
    // substituted again.
    text += QStringLiteral("%1\t%2\t%3\t%4\n").arg(entry.FileID).arg(entry.FileSize).arg(date, entry.fullName());
  }
  // Indented JSON, so the whole text, including line breaks, must match what the files command
  // prints.
  return {QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)), text};
}

TEST(CliFiles, StreamedListingsReadAsTheWholeDocumentDid) {
  TTestDir home;
  const QString catalog = home.file(QStringLiteral("cat/"));
  makeCatalog(home, catalog);
  const QStringList base{QStringLiteral("--catalog"), catalog};
  // Both forms of the listing from one catalog state; only the JSON run's exit code is checked.
  const auto listings = [&] {
    const CliResult json = runCli(QStringList{QStringLiteral("--json")} + base + QStringList{QStringLiteral("files")});
    const CliResult text = runCli(base + QStringList{QStringLiteral("files")});
    EXPECT_EQ(json.exitCode, 0) << json.err.toStdString();
    return QPair<QString, QString>{json.out, text.out};
  };
  // Even an empty catalog must print the same documents.
  EXPECT_EQ(listings(), wholeListing(home, catalog)) << "an empty catalog";

  // The names include a quote, a backslash, a space and a non-ASCII letter to test escaping; each
  // file's bytes are its name.
  for (const char* name : {"a.jpg", "we\"ird\\ name \u00e9.jpg", "sub/c.png", "sub/d.jpg", "sub/e.jpg", "f.jpg"})
    TestFiles::write(home.file(QStringLiteral("tree/") + QString::fromUtf8(name)), name);
  // --no-checksums leaves every checksum at 0, which the last loop checks.
  const CliResult added = runCli(base + QStringList{QStringLiteral("add"), QStringLiteral("--no-checksums"),
                                                    home.file(QStringLiteral("tree"))});
  ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
  // Stored dates of every form, and texts that need escaping.
  const auto odd = [](TSqlDatabase& db) {
    // A date with no time, an impossible day, a NULL date with control characters in the
    // description, an unparseable date with a line separator, a DEL character, and a NULL PathID.
    const char* const changes[] = {
        "UPDATE vkl_file SET FileDate = '2024-05-10' WHERE FileID = 1",
        "UPDATE vkl_file SET FileDate = '2024-02-30T10:00:00' WHERE FileID = 2",
        "UPDATE vkl_file SET FileDate = NULL, Description = 'line\nbreak \"quoted\" \x01 tab\t' WHERE FileID = 3",
        "UPDATE vkl_file SET FileDate = 'not a date', CustomFields = 'Lens=50mm \u2028 \u00e9' WHERE FileID = 4",
        "UPDATE vkl_file SET Description = 'del \x7f here' WHERE FileID = 6",
        "UPDATE vkl_file SET FileDate = '1999-12-31T23:59:59', PathID = NULL WHERE FileID = 5",
    };
    for (const char* sql : changes) EXPECT_TRUE(db.exec(QString::fromUtf8(sql))) << sql;
  };
  const QPair<QString, QString> expected = wholeListing(home, catalog, odd);
  EXPECT_EQ(listings(), expected);
  // A stored date with no time is listed with midnight, for example '2024-05-10' becomes
  // "2024-05-10T00:00:00".
  EXPECT_TRUE(expected.first.contains(QStringLiteral("2024-05-10T00:00:00")));
  // All six files are listed, including the one whose PathID is NULL.
  EXPECT_EQ(QJsonDocument::fromJson(expected.first.toUtf8()).array().size(), 6);
  for (const QJsonValue entry : QJsonDocument::fromJson(expected.first.toUtf8()).array())
    EXPECT_EQ(entry[QStringLiteral("FileChecksum")].toInt(), 0) << "--no-checksums reads no file";
}

TEST(CliFiles, AddListDescribeAndFindDuplicates) {
  TTestDir home;
  const QString catalog = home.file(QStringLiteral("cat/"));
  makeCatalog(home, catalog);
  TestFiles::write(home.file(QStringLiteral("one/a.jpg")), "same");
  TestFiles::write(home.file(QStringLiteral("two/b.jpg")), "same");
  TestFiles::write(home.file(QStringLiteral("two/c.jpg")), "different");
  const QStringList base{QStringLiteral("--catalog"), catalog};

  // Catalogued as they are: the check at insertion (on by default) would
  // keep the second copy out; asked without a terminal, it deletes nothing.
  CliResult checked = runCli(base + QStringList{QStringLiteral("add"), home.file(QStringLiteral("one/a.jpg")),
                                                home.file(QStringLiteral("two/b.jpg"))});
  // The check at insertion may skip b.jpg but must not make the run fail with exit 2.
  EXPECT_NE(checked.exitCode, 2) << checked.err.toStdString();
  EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("two/b.jpg")))) << "a duplicate not added stays where it is";
  // The catalog's data file is removed and a new catalog made, so the next add starts empty.
  QFile::remove(TCatalogFile::dataFilePath(catalog));
  makeCatalog(home, catalog);

  CliResult r;
  {
    // The guard is held only for the add below, since it is scoped to this block.
    const TDuplicatesCatalogued duplicates(home);
    r = runCli(base + QStringList{QStringLiteral("add"), home.file(QStringLiteral("one/a.jpg")),
                                  home.file(QStringLiteral("two/b.jpg")), home.file(QStringLiteral("two/c.jpg")),
                                  home.file(QStringLiteral("two/missing.jpg"))});
  }
  // Exit 1: the three existing files are added, and missing.jpg is reported and skipped.
  EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("missing.jpg is not a file")));

  r = runCli(base + QStringList{QStringLiteral("describe"), home.file(QStringLiteral("one/a.jpg")),
                                QStringLiteral("--text"), QStringLiteral("Lake at dawn")});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();

  r = runCli(QStringList{QStringLiteral("--json")} + base + QStringList{QStringLiteral("files")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonArray files = QJsonDocument::fromJson(r.out.toUtf8()).array();
  ASSERT_EQ(files.size(), 3);
  EXPECT_EQ(files[0][QStringLiteral("Filename")].toString(), QStringLiteral("a.jpg"));
  EXPECT_EQ(files[0][QStringLiteral("Path")].toString(), home.file(QStringLiteral("one/")));
  EXPECT_EQ(files[0][QStringLiteral("Description")].toString(), QStringLiteral("Lake at dawn"));
  // The third entry is c.jpg, whose bytes "different" are 9 long.
  EXPECT_EQ(files[2][QStringLiteral("FileSize")].toInt(), 9);

  r = runCli(QStringList{QStringLiteral("--json")} + base + QStringList{QStringLiteral("duplicates")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonArray groups = QJsonDocument::fromJson(r.out.toUtf8()).array();
  // a.jpg and b.jpg both hold "same", so they form the one group; c.jpg has no match.
  ASSERT_EQ(groups.size(), 1);
  ASSERT_EQ(groups[0].toArray().size(), 2);
  EXPECT_EQ(groups[0][1][QStringLiteral("Filename")].toString(), QStringLiteral("b.jpg"));

  r = runCli(base + QStringList{QStringLiteral("describe"), home.file(QStringLiteral("nowhere.jpg")),
                                QStringLiteral("--text"), QStringLiteral("x")});
  // Describing a file that is not catalogued is refused with exit 2.
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.contains(QStringLiteral("is not in the catalog")));
}

TEST(CliFiles, RefusesAFolderWithoutCatalog) {
  TTestDir home;
  // home has no catalog in it, so opening it fails.
  const CliResult r = runCli({QStringLiteral("--catalog"), home.path(), QStringLiteral("files")});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.contains(QStringLiteral("no catalog could be opened")));
}
