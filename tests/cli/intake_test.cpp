/*
 * Tests the add and update commands against a real catalog built with the CLI. Pictures are
 * written as small JPEG and PNG files in numbered album folders, and the stored entries are read
 * straight from the catalog's SQLite file by entries(), independent of the CLI's own output. The
 * cases cover JSON and text summaries, argument errors, unreadable names, resuming after a killed
 * run, where global options may go, counted repeated messages, folder names as keywords and the
 * one-time keyword offer. Status 0 means success, 1 means work done with something skipped or only
 * proposed, and 2 means a usage error.
 */
#include "CliRunner.h"

#include "TestFiles.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// A folder of real pictures in a few sub-folders.
void writePictures(const QString& root, int folders, int perFolder) {
  // One 8 by 8 image is refilled and re-encoded for every file. The hue (f*37 + i*11) % 360 varies
  // the colour, e.g. folder 1, picture 2 gives hue 59.
  QImage image(8, 8, QImage::Format_RGB32);
  for (int f = 0; f < folders; ++f)
    for (int i = 0; i < perFolder; ++i) {
      image.fill(QColor::fromHsv((f * 37 + i * 11) % 360, 200, 200));
      QByteArray bytes;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      // Odd indices are saved as PNG and even ones as JPEG, and the extension follows: album 0
      // holds "pic 0.JPG", "pic 1.png", "pic 2.JPG".
      image.save(&buffer, i % 2 ? "PNG" : "JPG");
      TestFiles::write(root + QStringLiteral("/album %1/pic %2.%3").arg(f).arg(i).arg(i % 2 ? "png" : "JPG"), bytes);
    }
}

// Creates an empty catalog named "Test" in the directory and returns its path; a failure is
// recorded but the path is still returned.
QString createCatalog(const TTestDir& home) {
  const QString catalog = home.file(QStringLiteral("catalog"));
  const CliResult created = runCli({"catalog", "create", catalog, "--name", "Test"});
  EXPECT_EQ(created.exitCode, 0) << created.err.toStdString();
  return catalog;
}

// Every entry as "folder/name size", read straight from the catalog file.
QStringList entries(const QString& catalog) {
  QStringList rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(catalog + QStringLiteral("/vkl_file.dat")).constData(), &db,
                      SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return rows;
  }
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT p.Path || '/' || f.Filename || ' ' || f.FileSize FROM vkl_file f "
                     "JOIN vkl_path p ON p.PathID = f.PathID",
                     -1, &stmt, nullptr);
  // A failed prepare leaves stmt null, and the loop then adds nothing.
  while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
    rows.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  // Sorting makes two catalogs comparable entry by entry, whatever order rows were inserted in.
  rows.sort();
  return rows;
}

}  // namespace

TEST(CliIntake, AddsPicturesAndReportsAsJson) {
  TTestDir home;
  const QString pictures = home.file(QStringLiteral("pictures"));
  // Two folders of three give six pictures. The file under .thumbnails is not among the six, as
  // the counts below require.
  writePictures(pictures, 2, 3);
  TestFiles::write(pictures + QStringLiteral("/.thumbnails/x.png"), "x");
  const QString catalog = createCatalog(home);
  // Settings of its own: --yes answers the offer of folder names as
  // keywords, which would turn it on for the later tests of this process.
  const QStringList environment{QStringLiteral("XDG_CONFIG_HOME=") + home.file(QStringLiteral("config"))};
  const auto run = [&environment](const QStringList& arguments) { return runCli(arguments, {}, environment); };

  const CliResult added = run({"--catalog", catalog, "--json", "--yes", "add", pictures, "--keyword", "Family"});
  ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
  const QJsonObject report = QJsonDocument::fromJson(added.out.toUtf8()).object();
  // Added counts files and Folders lists one element per album folder that took pictures.
  EXPECT_EQ(report.value(QStringLiteral("Added")).toInt(), 6) << added.out.toStdString();
  EXPECT_EQ(report.value(QStringLiteral("Folders")).toArray().size(), 2);
  EXPECT_EQ(entries(catalog).size(), 6);

  // Adding the same folder again finds nothing new, which the text summary reports as "Added: 0".
  const CliResult again = run({"--catalog", catalog, "add", pictures});
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_TRUE(again.out.contains(QStringLiteral("Added: 0"))) << again.out.toStdString();

  // Vanished files are listed, and removed only with --yes.
  QFile::remove(pictures + QStringLiteral("/album 0/pic 0.JPG"));
  // Without --yes the vanished entry is only reported: status 1 and the catalog still holds six
  // rows.
  const CliResult listed = run({"--catalog", catalog, "update", "--gone"});
  EXPECT_EQ(listed.exitCode, 1);
  EXPECT_TRUE(listed.err.contains(QStringLiteral("Would remove 1"))) << listed.err.toStdString();
  EXPECT_EQ(entries(catalog).size(), 6);
  const CliResult removed = run({"--catalog", catalog, "--yes", "update", "--gone"});
  EXPECT_EQ(removed.exitCode, 0) << removed.err.toStdString();
  EXPECT_EQ(entries(catalog).size(), 5);
}

TEST(CliIntake, RefusesBadArguments) {
  TTestDir home;
  const QString catalog = createCatalog(home);
  struct Case {
    QStringList arguments;
    const char* inErr;
  };
  // Every row is a usage error with status 2; the message fragment names the specific mistake.
  const QList<Case> cases = {
      {{"add"}, "add needs FILE|FOLDER"},
      {{"add", home.file(QStringLiteral("missing"))}, "is not a file or folder"},
      {{"add", home.path(), "--types", "pictures"}, "unknown type pictures"},
      {{"update", "--folder", home.path()}, "is not a source folder"},
      {{"add", ""}, "an empty name"},  // never the current folder
      {{"update", "--folder", ""}, "needs a folder name"},
  };
  for (const Case& c : cases) {
    const CliResult r = runCli(QStringList{"--catalog", catalog} + c.arguments);
    EXPECT_EQ(r.exitCode, 2) << c.arguments.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.inErr))) << r.err.toStdString();
  }
}

// What a run could not read is named in the summary and in --json, and the
// exit status says so.
TEST(CliIntake, NamesWhatItCouldNotRead) {
  TTestDir home;
  const QString catalog = createCatalog(home);
  const QString pictures = home.file(QStringLiteral("pictures"));
  writePictures(pictures, 1, 2);
  // The name is built from raw bytes because it ends in a byte that is not valid UTF-8 on its own,
  // which a QString file name could not keep.
  const QByteArray odd = QFile::encodeName(pictures) + "/album 0/caf\xe9.png";
  // creat makes an empty file with mode 0644. It is neither a valid picture nor a readable name,
  // and only its name is checked below.
  const int created = ::creat(odd.constData(), 0644);
  ASSERT_GE(created, 0);
  ::close(created);
  // The report shows the raw byte escaped as \xE9, so the failed name can still be printed as
  // text.
  const QString shown = pictures + QStringLiteral("/album 0/caf\\xE9.png");

  const CliResult json = runCli({"--catalog", catalog, "--json", "add", pictures});
  // Status 1: one file failed but the run carried on and added the two valid pictures.
  EXPECT_EQ(json.exitCode, 1) << json.err.toStdString();
  const QJsonArray failed = QJsonDocument::fromJson(json.out.toUtf8()).object().value(QStringLiteral("Failed")).toArray();
  ASSERT_EQ(failed.size(), 1) << json.out.toStdString();
  EXPECT_EQ(failed.first().toObject().value(QStringLiteral("Name")).toString(), shown);
  EXPECT_EQ(entries(catalog).size(), 2) << "the rest is added";

  const CliResult text = runCli({"--catalog", catalog, "add", pictures});
  EXPECT_EQ(text.exitCode, 1);
  EXPECT_TRUE(text.out.contains(QStringLiteral("failed ") + shown)) << text.out.toStdString();
  ::unlink(odd.constData());
}

// A run killed in the middle leaves a catalog that the next run completes,
// with the same entries as a run that was never interrupted.
TEST(CliIntake, KilledRunFinishesOnTheNextWithoutDuplicates) {
  TTestDir home;
  const QString pictures = home.file(QStringLiteral("pictures"));
  // Thirty folders of twenty give 600 pictures. A run this large lasts long enough to be killed
  // partway.
  writePictures(pictures, 30, 20);
  // The uninterrupted catalog sets the expected sorted list that the resumed catalog must match
  // exactly.
  const QString whole = createCatalog(home);
  ASSERT_EQ(runCli({"--catalog", whole, "--yes", "add", pictures}).exitCode, 0);
  const QStringList expected = entries(whole);
  ASSERT_EQ(expected.size(), 600);

  // A second test directory keeps the killed run's catalog apart from the reference one, while
  // both read the same picture paths.
  TTestDir other;
  const QString killed = createCatalog(other);
  QProcess process;
  process.start(QStringLiteral(TF_BIN_DIR "/tallyframe-cli"), {"--catalog", killed, "--yes", "add", pictures});
  ASSERT_TRUE(process.waitForStarted());
  // Wait until the run has written some entries, then kill it outright.
  while (!process.waitForFinished(0) && entries(killed).isEmpty()) QThread::msleep(2);
  // kill ends the process at once, with no chance to clean up.
  process.kill();
  process.waitForFinished();
  const qsizetype partial = entries(killed).size();
  // The partial row count is attached to any later failure message, showing how far the killed run
  // got.
  SCOPED_TRACE(partial);

  ASSERT_EQ(runCli({"--catalog", killed, "--yes", "add", pictures}).exitCode, 0);
  // The same 600 sorted rows, with no row twice, show the second run skipped what was already
  // stored and filled in the rest.
  EXPECT_EQ(entries(killed), expected);
}

// Global options work on either side of the command.
TEST(CliIntake, YesBeforeOrAfterTheCommandDoesTheSame) {
  // Each pass uses a fresh directory and catalog, so the two orders cannot affect each other.
  for (const bool before : {true, false}) {
    TTestDir home;
    const QString catalog = createCatalog(home);
    const QString pictures = home.file(QStringLiteral("pictures"));
    writePictures(pictures, 1, 2);
    ASSERT_EQ(runCli({"--catalog", catalog, "add", pictures}).exitCode, 0);
    // Removing one of the two pictures leaves exactly one row after a confirmed update --gone.
    ASSERT_TRUE(QFile::remove(pictures + QStringLiteral("/album 0/pic 1.png")));
    const QStringList command =
        before ? QStringList{"--catalog", catalog, "--yes", "update", "--gone"}
               : QStringList{"update", "--gone", "--yes", "--catalog", catalog};
    const CliResult r = runCli(command);
    EXPECT_EQ(r.exitCode, 0) << before << r.err.toStdString();
    EXPECT_EQ(entries(catalog).size(), 1) << before;
  }
}

// A message that comes once per file is counted, not printed each time, and
// speaks of the terminal, not of a window.
TEST(CliIntake, RepeatedMessagesAreCountedAndVerboseNamesThem) {
  TTestDir home;
  const QString catalog = createCatalog(home);
  QStringList names;
  for (const char* name : {"notes.xyz", "draft.xyz", "plan.xyz"}) {
    names << home.file(QString::fromLatin1(name));
    TestFiles::write(names.last(), "text");
  }
  // Three files of an unsupported extension give one summary line with a count, not three lines
  // with names.
  CliResult r = runCli(QStringList{"--catalog", catalog, "add"} + names);
  EXPECT_TRUE(r.err.contains(QStringLiteral("3 file(s) not added: not a supported type (--verbose names them)")))
      << r.err.toStdString();
  EXPECT_FALSE(r.err.contains(QStringLiteral("notes.xyz")));
  // Case-insensitive checks for wording that belongs to dialog windows, none of which may reach
  // stderr.
  for (const char* window : {"Press Cancel", "File|", "If checked", "click"})
    EXPECT_FALSE(r.err.contains(QString::fromLatin1(window), Qt::CaseInsensitive)) << window;

  // --verbose after the command also works, and lists each skipped file with its full path.
  r = runCli(QStringList{"--catalog", catalog, "add", "--verbose"} + names);
  for (const QString& name : names)
    EXPECT_TRUE(r.err.contains(QStringLiteral("not a supported type: ") + name)) << r.err.toStdString();

  writePictures(home.file(QStringLiteral("pictures")), 1, 2);
  // With --quiet a normal add of two pictures prints nothing on either stream.
  r = runCli(QStringList{"--catalog", catalog, "--quiet", "add", home.file(QStringLiteral("pictures"))});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
  EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

// With "Folder names as keywords" turned on at its question, the folders from
// the one the user chose down become keywords, never those above it; a single
// file gives its own folder's name. A file of a type the catalog does not
// take makes no source folder.
TEST(CliIntake, FolderKeywordsStartAtTheChosenFolder) {
  TTestDir home;
  // Settings of its own: the question's answer turns the feature on.
  const QStringList environment{QStringLiteral("XDG_CONFIG_HOME=") + home.file(QStringLiteral("config"))};
  const QString catalog = createCatalog(home);
  const auto run = [&](const QStringList& arguments) {
    return runCli(QStringList{QStringLiteral("--catalog"), catalog} + arguments, {}, environment);
  };
  // Reads a file's keywords through info --json and sorts them, so the comparison does not depend
  // on their stored order.
  const auto keywordsOf = [&](const QString& file) {
    const CliResult r = run({QStringLiteral("--json"), QStringLiteral("info"), file});
    QStringList names;
    for (const QJsonValue& name :
         QJsonDocument::fromJson(r.out.toUtf8())[QStringLiteral("Database")][QStringLiteral("Keywords")]
             .toArray())
      names.append(name.toString());
    names.sort();
    return names;
  };
  writePictures(home.file(QStringLiteral("pictures/Car Pix")), 1, 1);
  writePictures(home.file(QStringLiteral("loose/Trip")), 2, 1);
  TestFiles::write(home.file(QStringLiteral("odd/notes.xyz")), "text");

  // --yes accepts the folder-keyword question, so the chosen folder "Car Pix" and the album below
  // it become keywords but "pictures" above it does not.
  ASSERT_EQ(
      run({QStringLiteral("--yes"), QStringLiteral("add"), home.file(QStringLiteral("pictures/Car Pix"))})
          .exitCode,
      0);
  EXPECT_EQ(keywordsOf(home.file(QStringLiteral("pictures/Car Pix/album 0/pic 0.JPG"))),
            (QStringList{QStringLiteral("Car Pix"), QStringLiteral("album 0")}));
  // A single file added on its own gets only its own folder's name, "album 1", not "Trip" or
  // "loose" above it.
  ASSERT_EQ(run({QStringLiteral("add"), home.file(QStringLiteral("loose/Trip/album 1/pic 0.JPG"))}).exitCode,
            0);
  EXPECT_EQ(keywordsOf(home.file(QStringLiteral("loose/Trip/album 1/pic 0.JPG"))),
            QStringList{QStringLiteral("album 1")});

  // The unsupported file makes this add return 1 without creating a source folder.
  EXPECT_EQ(run({QStringLiteral("add"), home.file(QStringLiteral("odd/notes.xyz"))}).exitCode, 1);
  const CliResult folders = run({QStringLiteral("folder"), QStringLiteral("list")});
  EXPECT_FALSE(folders.out.contains(QStringLiteral("/odd/"))) << folders.out.toStdString();
  // Exactly two lines are listed, none of them under /odd/.
  EXPECT_EQ(folders.out.count(u'\n'), 2) << folders.out.toStdString();
}

// On a pipe, a one-time offer nobody can answer is one line, once a run, and
// stays due for a person (or --yes); --quiet silences it.
TEST(CliIntake, AnOfferNobodyCanAnswerIsOneLineAndStaysDue) {
  TTestDir home;
  // Settings are kept inside the test directory so the offer has not yet been answered when the
  // test starts.
  const QStringList environment{QStringLiteral("XDG_CONFIG_HOME=") + home.file(QStringLiteral("config"))};
  const QString catalog = createCatalog(home);
  // Four folders of two give one folder for each of the four runs below to add.
  writePictures(home.file(QStringLiteral("a")), 4, 2);
  const auto add = [&](const QStringList& arguments) {
    return runCli(QStringList{QStringLiteral("--catalog"), catalog} + arguments, {}, environment);
  };
  const QString offer = QStringLiteral("Do you want to enable this feature now?");
  // Two folders in one run still give only one notice line, and the question itself is not
  // printed.
  CliResult r = add({QStringLiteral("add"), home.file(QStringLiteral("a/album 0")),
                     home.file(QStringLiteral("a/album 1"))});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.err.count(QStringLiteral("Folder names can become keywords")), 1) << r.err.toStdString();
  EXPECT_FALSE(r.err.contains(offer)) << r.err.toStdString();
  // --quiet suppresses even that notice, so stderr is empty.
  r = add({QStringLiteral("--quiet"), QStringLiteral("add"), home.file(QStringLiteral("a/album 2"))});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
  // The offer is still pending after the earlier runs, so with --yes the question appears and is
  // accepted.
  r = add({QStringLiteral("--yes"), QStringLiteral("add"), home.file(QStringLiteral("a/album 3"))});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.err.contains(offer)) << r.err.toStdString();
}
