/*
 * Runs the command-line program against a fresh catalog in a temporary home and checks what its
 * move, copy, rename, rename-batch and delete commands do to files on disk and to their catalog
 * entries. The fixture makes the catalog before each test, puts --catalog before every run, and
 * reads entries back from the JSON listing of the files command. A test sets up files, adds and
 * describes them, runs one command, then compares bytes on disk, the exit code and the listing. In
 * these tests 0 means done, 1 means something was skipped and reported, and 2 means refused.
 * Table-driven tests rebuild their folders on each pass because the catalog carries over from one
 * pass to the next.
 */
#include "CliCatalog.h"
#include "CliRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets its own home directory and its own catalog inside it, so no state leaks between
// tests.
class CliFileOps : public ::testing::Test {
 protected:
  void SetUp() override { makeCatalog(home, catalog()); }
  // The trailing slash makes this a folder path, which is the form makeCatalog and --catalog are
  // given here.
  QString catalog() const { return home.file(QStringLiteral("cat/")); }
  QString at(const QString& name) const { return home.file(name); }
  // Environment entries are "NAME=value" strings, as the XDG_DATA_HOME runs below show; the
  // arguments follow the catalog option, so global flags such as --yes can come first.
  CliResult run(const QStringList& arguments, const QStringList& environment = {}) {
    return runCli(QStringList{QStringLiteral("--catalog"), catalog()} + arguments, {}, environment);
  }
  // The entries' full names and descriptions.
  QMap<QString, QString> entries() {
    // EXPECT rather than ASSERT: a failed listing gives an empty map, and the caller's comparison
    // reports it.
    const CliResult r = run({QStringLiteral("--json"), QStringLiteral("files")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QMap<QString, QString> result;
    // The listing's Path ends in '/', so Path plus Filename is the full name; for example
    // "<home>/b/" and "photo.jpg" give "<home>/b/photo.jpg". A second entry with the same full
    // name would replace the first in the map.
    for (const QJsonValue& entry : QJsonDocument::fromJson(r.out.toUtf8()).array())
      result.insert(entry[QStringLiteral("Path")].toString() + entry[QStringLiteral("Filename")].toString(),
                    entry[QStringLiteral("Description")].toString());
    return result;
  }

  TTestDir home;
};

TEST_F(CliFileOps, MoveAcrossFileSystemsKeepsTheEntryAndTheTime) {
  // A fixed modification time well in the past, so matching it after the move proves the time was
  // carried over and is not the time of the copy.
  TestFiles::write(at(QStringLiteral("a/photo.jpg")), "photo");
  QFile file(at(QStringLiteral("a/photo.jpg")));
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  const QDateTime when = QDateTime::fromSecsSinceEpoch(1'000'000'000);
  ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
  file.close();
  ASSERT_EQ(run({QStringLiteral("add"), at(QStringLiteral("a/photo.jpg"))}).exitCode, 0);
  ASSERT_EQ(run({QStringLiteral("describe"), at(QStringLiteral("a/photo.jpg")), QStringLiteral("--text"),
                 QStringLiteral("Lake")})
                .exitCode,
            0);

  // The X's are replaced to form a unique folder. If /dev/shm is unavailable, isValid() is false
  // and the target falls back to b/ under home, where the move stays on one file system.
  QTemporaryDir shm(QStringLiteral("/dev/shm/tf-cli-XXXXXX"));
  // The trailing slash lets target + "photo.jpg" name the moved file and matches the Path form
  // used in the listing.
  const QString target = shm.isValid() ? shm.path() + u'/' : at(QStringLiteral("b/"));
  // QTemporaryDir already created its folder; mkpath is needed for the b/ fallback.
  QDir().mkpath(target);
  const CliResult r = run({QStringLiteral("move"), at(QStringLiteral("a/photo.jpg")), target});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("a/photo.jpg"))));
  EXPECT_EQ(QFileInfo(target + QStringLiteral("photo.jpg")).lastModified(), when);
  // Exactly one entry, now at the new path and still carrying "Lake": the entry followed the file,
  // and no copy of it was left behind.
  EXPECT_EQ(entries(),
            (QMap<QString, QString>{{target + QStringLiteral("photo.jpg"), QStringLiteral("Lake")}}));
}

// Without a terminal a clash is never answered by replacing; --yes does not
// answer it either; the flags do.
TEST_F(CliFileOps, AClashIsReplacedOnlyByAFlag) {
  // One pass per flag set: the expected exit code, the bytes left in to/a.jpg, and whether "Copy
  // of a.jpg" appears beside it.
  struct Case {
    QStringList flags;
    int exitCode;
    QByteArray destination;
    bool copyOfFile;
  };
  // For example, --keep-both exits 0, leaves to/a.jpg as "old" and puts the arriving bytes under
  // "Copy of a.jpg"; with no flag, or with --yes, the run exits 2 and nothing changes.
  for (const Case& c : {Case{{}, 2, "old", false}, Case{{QStringLiteral("--yes")}, 2, "old", false},
                        Case{{QStringLiteral("--overwrite")}, 0, "new", false},
                        Case{{QStringLiteral("--keep-both")}, 0, "old", true}}) {
    SCOPED_TRACE(c.flags.join(u' ').toStdString());
    // Removing "to" clears the "Copy of a.jpg" left by an earlier pass, so the exists check sees
    // only this pass's result.
    QDir(at(QStringLiteral("to"))).removeRecursively();
    TestFiles::write(at(QStringLiteral("from/a.jpg")), "new");
    // Both files are rewritten on every pass because the --overwrite pass replaces to/a.jpg.
    TestFiles::write(at(QStringLiteral("to/a.jpg")), "old");
    const CliResult r = run(c.flags + QStringList{QStringLiteral("copy"), at(QStringLiteral("from/a.jpg")),
                                                  at(QStringLiteral("to"))});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
    EXPECT_EQ(TestFiles::read(at(QStringLiteral("to/a.jpg"))), c.destination);
    EXPECT_EQ(QFileInfo::exists(at(QStringLiteral("to/Copy of a.jpg"))), c.copyOfFile);
    // A copy never touches its source, whatever the answer to the clash.
    EXPECT_EQ(TestFiles::read(at(QStringLiteral("from/a.jpg"))), "new");
  }
}

// A replaced file's entry either gives way to the arriving file's entry (it
// follows or is copied) or stays with its keywords and description, then
// describing the bytes now on disk: their size, and no thumbnail of the old.
TEST_F(CliFileOps, AReplacedFilesEntryDescribesTheNewBytes) {
  // The command words, the description expected on the target's entry after the replace, and
  // whether the source keeps its own entry.
  struct Case {
    QStringList command;
    QString targetDescription;
    bool sourceEntry;
  };
  const QString from = at(QStringLiteral("from/a.jpg"));
  const QString to = at(QStringLiteral("to/a.jpg"));
  // In order: plain copy keeps the target's "staying" entry and the source entry; move with
  // --entries drop keeps "staying" and drops the source entry; plain move brings "arriving" along;
  // copy with --entries copy gives the target "arriving" and keeps the source entry.
  for (const Case& c : {Case{{QStringLiteral("copy")}, QStringLiteral("staying"), true},
                        Case{{QStringLiteral("move"), QStringLiteral("--entries"), QStringLiteral("drop")},
                             QStringLiteral("staying"),
                             false},
                        Case{{QStringLiteral("move")}, QStringLiteral("arriving"), false},
                        Case{{QStringLiteral("copy"), QStringLiteral("--entries"), QStringLiteral("copy")},
                             QStringLiteral("arriving"),
                             true}}) {
    SCOPED_TRACE(c.command.join(u' ').toStdString());
    QDir(at(QStringLiteral("from"))).removeRecursively();
    // The remove that follows clears entries left by the previous pass; its result is ignored
    // because on the first pass nothing is catalogued yet.
    QDir(at(QStringLiteral("to"))).removeRecursively();
    (void)run({QStringLiteral("remove"), from, to});
    TestFiles::write(from, "new");
    // The two sizes differ (11 bytes against 3), so the FileSize check below can only pass if the
    // size was read again from the new bytes.
    TestFiles::write(to, "older bytes");
    ASSERT_EQ(run({QStringLiteral("add"), from, to}).exitCode, 0);
    ASSERT_EQ(run({QStringLiteral("describe"), from, QStringLiteral("--text"), QStringLiteral("arriving")})
                  .exitCode,
              0);
    ASSERT_EQ(
        run({QStringLiteral("describe"), to, QStringLiteral("--text"), QStringLiteral("staying")}).exitCode,
        0);
    // A thumbnail row for the old target bytes is planted straight in the database, so the check
    // below shows the replace removes it.
    withCatalog(home, catalog(), false, [&](TdmCatalogData& data) {
      ASSERT_TRUE(data.db()
                      .execute(QStringLiteral("INSERT INTO vkl_file_thumb (FileID, Thumb) VALUES (?, x'00')"),
                               data.fullNameToFileID(to))
                      .isOk());
    });

    // The destination is the folder "to", so the clash with to/a.jpg is answered by --overwrite.
    const CliResult r =
        run(c.command + QStringList{QStringLiteral("--overwrite"), from, at(QStringLiteral("to"))});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(TestFiles::read(to), "new");
    QMap<QString, QString> expected{{to, c.targetDescription}};
    if (c.sourceEntry) expected.insert(from, QStringLiteral("arriving"));
    EXPECT_EQ(entries(), expected);
    withCatalog(home, catalog(), false, [&](TdmCatalogData& data) {
      const qint64 fileID = data.fullNameToFileID(to);
      // 3 is the length of "new", the bytes now on disk.
      EXPECT_EQ(data.db()
                    .queryValue(QStringLiteral("SELECT FileSize FROM vkl_file WHERE FileID = ?"), fileID)
                    .toLongLong(),
                3);
      // The stored checksum must equal one computed from the file as it is now, not from "older
      // bytes".
      EXPECT_EQ(data.db()
                    .queryValue(QStringLiteral("SELECT FileChecksum FROM vkl_file WHERE FileID = ?"), fileID)
                    .toInt(),
                TdmCatalogData::generateFileCheckSum(to));
      // With no thumbnail row the query yields an invalid QVariant.
      EXPECT_FALSE(data.db()
                       .queryValue(QStringLiteral("SELECT 1 FROM vkl_file_thumb WHERE FileID = ?"), fileID)
                       .isValid());
    });
  }
}

TEST_F(CliFileOps, RenamesOneFileOrABatchAndRefusesPathsAsNames) {
  TestFiles::write(at(QStringLiteral("1.jpg")), "one");
  TestFiles::write(at(QStringLiteral("2.jpg")), "two");
  ASSERT_EQ(run({QStringLiteral("add"), at(QStringLiteral("1.jpg")), at(QStringLiteral("2.jpg"))}).exitCode,
            0);
  ASSERT_EQ(run({QStringLiteral("describe"), at(QStringLiteral("1.jpg")), QStringLiteral("--text"),
                 QStringLiteral("first")})
                .exitCode,
            0);

  // Judging by the result, the files are numbered in the order given, from 1, after the empty
  // stem, so 2.jpg becomes 1.jpg and 1.jpg becomes 2.jpg. This is a swap that one-by-one renames
  // could not make without a clash.
  CliResult r = run({QStringLiteral("rename-batch"), at(QStringLiteral("2.jpg")), at(QStringLiteral("1.jpg")),
                     QStringLiteral("--stem"), QString()});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(TestFiles::read(at(QStringLiteral("1.jpg"))), "two");
  EXPECT_EQ(TestFiles::read(at(QStringLiteral("2.jpg"))), "one");
  // "first" was given to the bytes "one", which now sit at 2.jpg: the entry moved with the bytes.
  EXPECT_EQ(entries().value(at(QStringLiteral("2.jpg"))), QStringLiteral("first"));

  // The new name is a bare file name; the file stays in its folder.
  r = run({QStringLiteral("rename"), at(QStringLiteral("2.jpg")), QStringLiteral("Lake.jpg")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(entries().value(at(QStringLiteral("Lake.jpg"))), QStringLiteral("first"));

  // Each of these is refused: a name with a path part, "..", a stem with a slash, and a --pad of
  // 10.
  for (const QStringList& bad :
       {QStringList{QStringLiteral("rename"), at(QStringLiteral("1.jpg")), QStringLiteral("../1.jpg")},
        QStringList{QStringLiteral("rename"), at(QStringLiteral("1.jpg")), QStringLiteral("..")},
        QStringList{QStringLiteral("rename-batch"), at(QStringLiteral("1.jpg")), QStringLiteral("--stem"),
                    QStringLiteral("a/b")},
        QStringList{QStringLiteral("rename-batch"), at(QStringLiteral("1.jpg")), QStringLiteral("--stem"),
                    QStringLiteral("x"), QStringLiteral("--pad"), QStringLiteral("10")}}) {
    r = run(bad);
    EXPECT_EQ(r.exitCode, 2) << bad.join(u' ').toStdString();
    EXPECT_FALSE(r.err.isEmpty());
  }
  // After all the refusals, 1.jpg still holds "two", so no refused command touched it.
  EXPECT_EQ(TestFiles::read(at(QStringLiteral("1.jpg"))), "two");
}

TEST_F(CliFileOps, DeleteTrashesOrFailsAndIsPermanentOnlyWhenAsked) {
  TestFiles::write(at(QStringLiteral("a.jpg")), "a");
  TestFiles::write(at(QStringLiteral("b.jpg")), "b");
  ASSERT_EQ(run({QStringLiteral("add"), at(QStringLiteral("a.jpg"))}).exitCode, 0);
  // A plain file used as XDG_DATA_HOME means no trash folder can be made beneath it.
  TestFiles::write(at(QStringLiteral("not-a-folder")), "x");

  CliResult r = run({QStringLiteral("delete"), at(QStringLiteral("a.jpg"))},
                    {QStringLiteral("XDG_DATA_HOME=") + at(QStringLiteral("not-a-folder"))});
  // The trash failure is reported with exit 2; the file and its entry both stay, and the command
  // does not fall back to deleting for good.
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.contains(QStringLiteral("could not be moved to the wastebasket"))) << r.err.toStdString();
  EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("a.jpg"))));
  EXPECT_EQ(entries().size(), 1);

  r = run({QStringLiteral("delete"), at(QStringLiteral("a.jpg"))},
          {QStringLiteral("XDG_DATA_HOME=") + at(QStringLiteral("share"))});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  // The trash is the Trash folder under XDG_DATA_HOME, and the file keeps its name under files/.
  EXPECT_EQ(TestFiles::read(at(QStringLiteral("share/Trash/files/a.jpg"))), "a");
  // Trashing the file removes its catalog entry as well.
  EXPECT_TRUE(entries().isEmpty());

  // b.jpg was never catalogued; --permanent still deletes it, and the check below shows that
  // nothing went to the trash.
  r = run({QStringLiteral("delete"), QStringLiteral("--permanent"), at(QStringLiteral("b.jpg"))});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("b.jpg"))));
  EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("share/Trash/files/b.jpg"))));

  // The root folder is refused with exit 2.
  r = run({QStringLiteral("delete"), QStringLiteral("--permanent"), QStringLiteral("/")});
  EXPECT_EQ(r.exitCode, 2);
}

// Renaming onto a taken name is a clash like any other: a skip is reported
// and exits 1; the flags answer it as they do for move.
TEST_F(CliFileOps, RenameOntoATakenNameSkipsUnlessAFlagAnswers) {
  // placed is the name the file "a" ends up under when the clash is answered.
  struct Case {
    QStringList flags;
    int exitCode;
    const char* placed;
  };
  for (const Case& c : {Case{{}, 1, "b.jpg"}, Case{{QStringLiteral("--overwrite")}, 0, "b.jpg"},
                        Case{{QStringLiteral("--keep-both")}, 0, "Copy of b.jpg"}}) {
    SCOPED_TRACE(c.flags.join(u' ').toStdString());
    QDir(at(QStringLiteral("r"))).removeRecursively();
    TestFiles::write(at(QStringLiteral("r/a.jpg")), "a");
    TestFiles::write(at(QStringLiteral("r/b.jpg")), "b");
    const CliResult r = run(c.flags + QStringList{QStringLiteral("rename"), at(QStringLiteral("r/a.jpg")),
                                                  QStringLiteral("b.jpg")});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
    // With no flag the run exits 1 and b.jpg still reads "b"; with --overwrite b.jpg reads "a";
    // with --keep-both "Copy of b.jpg" reads "a".
    EXPECT_EQ(TestFiles::read(at(QStringLiteral("r/")) + QString::fromLatin1(c.placed)),
              c.exitCode == 0 ? "a" : "b");
    // a.jpg is left in place only when the rename was skipped.
    EXPECT_EQ(QFileInfo::exists(at(QStringLiteral("r/a.jpg"))), c.exitCode != 0);
    // "Renamed" and the new name appear in the output only when the rename happened.
    EXPECT_EQ(r.out.contains(QStringLiteral("Renamed")), c.exitCode == 0) << r.out.toStdString();
    EXPECT_EQ(r.out.contains(QString::fromLatin1(c.placed)), c.exitCode == 0);
  }
}

// A folder takes its files' keywords and descriptions with it: without a
// person to agree, only --recursive deletes it (--yes does not).
TEST_F(CliFileOps, AFolderIsDeletedOnlyWithRecursive) {
  // All the deletes in this test share a trash under home/share.
  const QString trash = QStringLiteral("XDG_DATA_HOME=") + at(QStringLiteral("share"));
  TestFiles::write(at(QStringLiteral("trip/a.jpg")), "a");
  ASSERT_EQ(run({QStringLiteral("add"), at(QStringLiteral("trip/a.jpg"))}).exitCode, 0);
  ASSERT_EQ(run({QStringLiteral("describe"), at(QStringLiteral("trip/a.jpg")), QStringLiteral("--text"),
                 QStringLiteral("Lake")})
                .exitCode,
            0);
  // Neither a bare delete nor one with --yes removes a folder.
  for (const QStringList& flags : {QStringList{}, QStringList{QStringLiteral("--yes")}}) {
    const CliResult r =
        run(flags + QStringList{QStringLiteral("delete"), at(QStringLiteral("trip"))}, {trash});
    EXPECT_EQ(r.exitCode, 2);
    // The refusal names --recursive, so the user learns which flag would allow it.
    EXPECT_TRUE(r.err.contains(QStringLiteral("--recursive"))) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("trip/a.jpg"))));
    EXPECT_EQ(entries().value(at(QStringLiteral("trip/a.jpg"))), QStringLiteral("Lake"));
  }
  const CliResult r =
      run({QStringLiteral("delete"), QStringLiteral("--recursive"), at(QStringLiteral("trip"))}, {trash});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  // The folder goes to the trash whole, with its file still inside trip/.
  EXPECT_EQ(TestFiles::read(at(QStringLiteral("share/Trash/files/trip/a.jpg"))), "a");
  // The entries of the files in the folder are removed with it.
  EXPECT_TRUE(entries().isEmpty());
}

}  // namespace

// The last entry moved out of a folder into one that is not a source folder
// takes the folder along; a folder that keeps entries, or a move into a source
// folder, leaves the folders as they were.
TEST_F(CliFileOps, AMoveIntoANewFolderLeavesNoEmptySourceFolder) {
  // Lists the catalog's folders from the text output of "folder list", keeping each line from its
  // third tab-separated field to the end.
  const auto folders = [this] {
    QStringList list;
    for (const QString& line :
         run({QStringLiteral("folder"), QStringLiteral("list")}).out.split(u'\n', Qt::SkipEmptyParts))
      list.append(line.section(u'\t', 2));
    return list;
  };
  // Each file's bytes are its own relative name, so every file's content is distinct.
  for (const char* name : {"a/one.jpg", "b/two.jpg", "b/three.jpg", "c/four.jpg"})
    TestFiles::write(at(QString::fromLatin1(name)), name);
  ASSERT_EQ(run({QStringLiteral("add"), at(QStringLiteral("a/one.jpg")), at(QStringLiteral("b/two.jpg")),
                 at(QStringLiteral("b/three.jpg")), at(QStringLiteral("c/four.jpg"))})
                .exitCode,
            0);
  QDir().mkpath(at(QStringLiteral("new")));
  // one.jpg is the only file in a/, while b/ keeps three.jpg after two.jpg leaves.
  ASSERT_EQ(run({QStringLiteral("move"), at(QStringLiteral("a/one.jpg")), at(QStringLiteral("b/two.jpg")),
                 at(QStringLiteral("new"))})
                .exitCode,
            0);
  // a/ is dropped because it was emptied by a move into a folder that was not a source; b/ stays
  // because it still holds three.jpg; new/ appears.
  EXPECT_EQ(folders(),
            (QStringList{at(QStringLiteral("b/")), at(QStringLiteral("c/")), at(QStringLiteral("new/"))}));
  // c/ is now emptied, but b/ is a source folder, so c/ must stay listed.
  ASSERT_EQ(run({QStringLiteral("move"), at(QStringLiteral("c/four.jpg")), at(QStringLiteral("b"))}).exitCode,
            0);
  EXPECT_EQ(folders(),
            (QStringList{at(QStringLiteral("b/")), at(QStringLiteral("c/")), at(QStringLiteral("new/"))}));
  // All four entries survive both moves.
  EXPECT_EQ(entries().size(), 4);
}
