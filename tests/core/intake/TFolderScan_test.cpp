/*
 * Tests how a catalog is added to and updated from folder trees. TAddDirProcess runs discover,
 * registerFolders and addFiles in that order for the wizard and the command line.
 * TFolderScan::updateVKLDatabase refreshes, adds and removes the entries of catalogued folders,
 * and TCatalogUpdate chooses its options. ScanFixture writes a small tree, catalogues it through
 * add, and reads the result back as names relative to the tree. The cases cover exact names, file
 * attributes, the scope of one folder, unmounted or unreadable folders, commit batching, default
 * keywords, minimal writes and the confirming of deletions.
 */
#include "IntakeFixture.h"

#include "../catalog/RecordsFixture.h"

#include "TUnreadableFolder.h"

#include "catalog/TCatalogKeywords.h"
#include "intake/TCatalogUpdate.h"
#include "intake/TAddDirProcess.h"
#include "intake/TFolderScan.h"
#include "intake/TMountTable.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A small tree of pictures with what the scan must take and leave alone.
class ScanFixture : public IntakeFixture {
protected:
  // Besides the three pictures, the tree holds a file of an unsupported type and a picture inside
  // a dot folder; no add should catalogue either.
  void SetUp() override {
    IntakeFixture::SetUp();
    TestFiles::write(tree + QStringLiteral("/a.png"), pngBytes());
    TestFiles::write(tree + QStringLiteral("/A.PNG"), pngBytes());  // another file: names are case-sensitive
    TestFiles::write(tree + QStringLiteral("/notes.zzz"), "not a picture");
    TestFiles::write(tree + QStringLiteral("/sub/b.png"), pngBytes());
    TestFiles::write(tree + QStringLiteral("/.thumbnails/t.png"), pngBytes());
  }

  // Runs the add of the wizard and the command line on a folder tree.
  bool add(const QString& folder, bool subFolders = true, TScanReport* report = nullptr, bool reuseListings = false) {
    // Each step must return Done before the next one runs. A false return means discover or
    // registerFolders stopped early or addFiles failed, and the prompter's messages say why.
    // reuseListings asks the process to take discovery's listings instead of reading each folder
    // again.
    TAddDirProcess process(data());
    process.setReuseListings(reuseListings);
    if (process.discover(folder, subFolders, TAddDirProcess::scanMask(TAddDirProcess::formatChoices(formats)),
                         progress) != TAddDirProcess::Outcome::Done)
      return false;
    if (process.registerFolders(QString(), true, progress) != TAddDirProcess::Outcome::Done) return false;
    return process.addFiles(report);
  }

  // Gives each catalogued entry's full name without the tree prefix, sorted, so that expectations
  // read as "/sub/b.png" whatever the temporary path is.
  QStringList catalogued() {
    QStringList names;
    for (const auto& entry : entries()) names.append(entry.fullName().mid(tree.size()));
    names.sort();
    return names;
  }

  // Updates with an empty first argument, which the unmounted-disk test relies on to reach every
  // catalogued folder. The "*.*" mask lets any new file be added when addNew is set.
  bool update(const TScanOptions& options, TScanReport* report = nullptr) {
    return scan.updateVKLDatabase(QString(), QStringLiteral("*.*"), options, report);
  }

  // Builds options for an update that only removes. confirm decides whether the deletion list and
  // questions are shown.
  static TScanOptions removeVanished(bool confirm = false) {
    TScanOptions options;
    options.addNew = false;
    options.removeVanished = true;
    options.confirm = confirm;
    return options;
  }

  TFolderScan scan{data()};
};

// The update's modes as a table: what is scanned follows the add and remove
// boxes; with both off nothing is scanned, and the catalog is optimised in
// every case.
TEST_F(ScanFixture, UpdateModesScanWhatTheirBoxesSayAndAlwaysOptimise) {
  using Automatic = TCatalogUpdate::Automatic;
  const struct {
    Automatic mode;
    bool addNew;
    bool removeVanished;
    QStringList catalogued;
  } modes[] = {
      {Automatic::None, false, false, {"/A.PNG", "/a.png", "/sub/b.png"}},
      {Automatic::NewFiles, true, false, {"/A.PNG", "/a.png", "/c.png", "/sub/b.png"}},
      {Automatic::VanishedFiles, false, true, {"/A.PNG", "/sub/b.png"}},
      {Automatic::Both, true, true, {"/A.PNG", "/c.png", "/sub/b.png"}},
  };
  // Adding asks about a file of no supported type: this run has none.
  ASSERT_TRUE(QFile::remove(tree + QStringLiteral("/notes.zzz")));
  for (const auto& c : modes) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    const TUpdateChoices choices = TCatalogUpdate::automaticChoices(c.mode);
    EXPECT_EQ(choices.addNew, c.addNew);
    EXPECT_EQ(choices.removeVanished, c.removeVanished);
    EXPECT_TRUE(choices.withoutConfirmation) << "an automatic update asks nothing";
    EXPECT_EQ(choices.scans(), c.addNew || c.removeVanished);

    // Catalogued as the tree is; then a.png vanishes and c.png is new.
    QFile::remove(tree + QStringLiteral("/c.png"));
    TestFiles::write(tree + QStringLiteral("/a.png"), pngBytes());
    ASSERT_TRUE(data().db().execute(QStringLiteral("DELETE FROM vkl_file")));
    ASSERT_TRUE(add(tree));
    ASSERT_TRUE(QFile::remove(tree + QStringLiteral("/a.png")));
    TestFiles::write(tree + QStringLiteral("/c.png"), pngBytes());

    // Free pages that only an optimisation gives back.
    ASSERT_TRUE(data().db().execute(QStringLiteral("CREATE TABLE junk AS SELECT zeroblob(200000) AS x")));
    ASSERT_TRUE(data().db().execute(QStringLiteral("DROP TABLE junk")));
    ASSERT_GT(count("PRAGMA freelist_count"), 0);
    TScanReport report;
    ASSERT_TRUE(TCatalogUpdate::run(data(), scan, choices, QString(), &report))
        << prompter.messages().join(u'\n').toStdString();
    EXPECT_EQ(catalogued(), c.catalogued);
    // Only the new c.png can be added, so the None and VanishedFiles rows add nothing.
    EXPECT_EQ(report.added, c.addNew ? 1 : 0);
    EXPECT_EQ(count("PRAGMA freelist_count"), 0) << "the catalog was not optimised";
  }
}

// scanOptions copies keepMissingHardDiskFolders and keepUnavailableRemovable only while
// removeVanished is on. With it off they come out false and true here. confirm is the inverse of
// withoutConfirmation.
TEST(CatalogUpdate, TheIgnoreBoxesCountOnlyWhileVanishedFilesAreRemoved) {
  TUpdateChoices choices;
  choices.keepMissingHardDiskFolders = true;
  choices.keepUnavailableRemovable = false;
  TScanOptions options = choices.scanOptions();
  EXPECT_TRUE(options.keepMissingHardDiskFolders);
  EXPECT_FALSE(options.keepUnavailableRemovable);
  EXPECT_TRUE(options.confirm);
  choices.removeVanished = false;
  choices.withoutConfirmation = true;
  options = choices.scanOptions();
  EXPECT_FALSE(options.keepMissingHardDiskFolders);
  EXPECT_TRUE(options.keepUnavailableRemovable);
  EXPECT_FALSE(options.confirm);
}

}  // namespace

TEST_F(ScanFixture, AddsNewFilesOnceWithExactNamesAndNoDotFolders) {
  TScanReport report;
  // A.PNG and a.png are both kept, while notes.zzz and the picture under .thumbnails are not.
  ASSERT_TRUE(add(tree, true, &report)) << prompter.messages().join(u'\n').toStdString();
  EXPECT_EQ(catalogued(), QStringList({"/A.PNG", "/a.png", "/sub/b.png"}));
  EXPECT_EQ(report.added, 3);

  // Again: nothing new, nothing doubled.
  ASSERT_TRUE(add(tree));
  EXPECT_EQ(catalogued().size(), 3);
}

TEST_F(ScanFixture, NewEntriesHaveTheirFilesOwnSizeTimeAndChecksum) {
  // Checksums are created on insert, so each new entry's FileChecksum can be compared with one
  // computed from its file.
  settings.writeBool(QString(), QString::fromLatin1(TRecordSettingNames::kCreateCheckSumOnInsert), true);
  for (int i = 0; i < 20; ++i)
    TestFiles::write(tree + QStringLiteral("/sub/p%1.png").arg(i), pngBytes() + QByteArray(i, static_cast<char>(i)));
  // Times with a fraction of a second, before and after 1970.
  const auto setTime = [](const QString& name, const QDateTime& time) {
    const qint64 ms = time.toMSecsSinceEpoch();
    // Seconds are rounded toward minus infinity so that the nanosecond part stays non-negative:
    // -1500 ms becomes -2 s plus 500000000 ns.
    const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    const struct timespec times[2] = {{seconds, (ms - seconds * 1000) * 1000000}, {seconds, (ms - seconds * 1000) * 1000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(name).constData(), times, 0), 0);
  };
  setTime(tree + QStringLiteral("/sub/p3.png"), QDateTime(QDate(1960, 5, 1), QTime(10, 0, 0, 500)));
  setTime(tree + QStringLiteral("/sub/p4.png"), QDateTime(QDate(2021, 7, 9), QTime(23, 59, 59, 999)));

  // The wizard reads each folder as it adds its files; the command line
  // reuses the listings of its discovery. Both must store what the disk says.
  for (const bool reuse : {false, true}) {
    ASSERT_TRUE(data().db().execute(QStringLiteral("DELETE FROM vkl_file")));
    TScanReport report;
    ASSERT_TRUE(add(tree, true, &report, reuse)) << prompter.messages().join(u'\n').toStdString();
    // The 20 new files plus the 3 of the fixture.
    EXPECT_EQ(report.added, 23) << "reuse " << reuse;
    for (const auto& entry : entries()) {
      const QString name = entry.fullName();
      const QFileInfo info(name);
      EXPECT_EQ(entry.FileSize, info.size()) << name.toStdString();
      // The stored date drops the milliseconds of the modification time, so p4's 23:59:59.999 is
      // kept as 23:59:59 and p3's 10:00:00.500 as 10:00:00.
      EXPECT_EQ(entry.FileDate, info.lastModified().addMSecs(-info.lastModified().time().msec()))
          << name.toStdString() << " reuse " << reuse;
      EXPECT_EQ(entry.FileChecksum, TdmCatalogData::generateFileCheckSum(name)) << name.toStdString();
    }
  }
}

TEST_F(ScanFixture, FalseExtensionImageIsPickedUpWithAnotherMask) {
  // A PNG written under formats.falseExtension() is catalogued although only the .mp4 mask is
  // given, while b.png, outside the mask, is not.
  TestFiles::write(tree + QStringLiteral("/sub/hidden") + formats.falseExtension(), pngBytes());
  TestFiles::write(tree + QStringLiteral("/sub/clip.mp4"), "video");
  TAddDirProcess process(data());
  ASSERT_EQ(process.discover(tree + QStringLiteral("/sub"), false, QStringLiteral("*.mp4;"), progress),
            TAddDirProcess::Outcome::Done);
  ASSERT_EQ(process.registerFolders(QString(), false, progress), TAddDirProcess::Outcome::Done);
  ASSERT_TRUE(process.addFiles());
  EXPECT_TRUE(catalogued().contains(QStringLiteral("/sub/hidden") + formats.falseExtension()));
  EXPECT_FALSE(catalogued().contains(QStringLiteral("/sub/b.png"))) << "the mask decides the rest";
}

TEST_F(ScanFixture, ARunTouchesOnlyTheFoldersItWasGiven) {
  // Only the top folder is catalogued here, so sub/b.png comes from the later run on sub.
  ASSERT_TRUE(add(tree, false));  // only the top folder
  const QString other = home.file(QStringLiteral("other"));
  TestFiles::write(other + QStringLiteral("/o.png"), pngBytes());
  ASSERT_TRUE(add(other));
  // a.png grows and late.png appears in a catalogued folder; a run on another folder must notice
  // neither.
  TestFiles::write(tree + QStringLiteral("/a.png"), pngBytes() + QByteArray(100, 'x'));
  TestFiles::write(tree + QStringLiteral("/late.png"), pngBytes());  // new, but in an old folder

  // Adding a folder neither reads nor refreshes the others: one that cannot
  // be read does not fail it.
  {
    // TUnreadableFolder makes other unreadable for this block. ok() is false when that cannot be
    // done, and the test then skips.
    TUnreadableFolder locked(other);
    if (!locked.ok()) GTEST_SKIP() << "cannot make a folder unreadable here";
    TScanReport report;
    ASSERT_TRUE(add(tree + QStringLiteral("/sub"), true, &report)) << prompter.messages().join(u'\n').toStdString();
    EXPECT_TRUE(report.unavailable.isEmpty());
    // Nothing already catalogued is refreshed, so the grown a.png keeps its old size.
    EXPECT_EQ(report.updated, 0);
  }
  const auto everything = [&](QStringList names) {
    // Names that start with o belong to the other folder; the rest are under the tree.
    for (QString& name : names) name.prepend(name.startsWith(u'o') ? other + u'/' : tree + u'/');
    names.sort();
    return names;
  };
  const auto all = [&] {
    QStringList names;
    for (const auto& entry : entries()) names.append(entry.fullName());
    names.sort();
    return names;
  };
  EXPECT_EQ(all(), everything({"A.PNG", "a.png", "sub/b.png", "o.png"}));
  for (const auto& entry : entries())
    if (entry.Filename == u"a.png") {
      EXPECT_EQ(entry.FileSize, pngBytes().size()) << "not refreshed by another folder's run";
    }

  // An update of one folder removes vanished entries of that folder only.
  QFile::remove(tree + QStringLiteral("/A.PNG"));
  QFile::remove(other + QStringLiteral("/o.png"));
  const qint64 top = data().pathToPathID(tree);
  // Passing the tree's path id as text limits the update to that folder, so o.png, which is also
  // gone, keeps its entry.
  ASSERT_TRUE(scan.updateVKLDatabase(QString::number(top), QStringLiteral("*.*"), removeVanished(false)));
  EXPECT_EQ(all(), everything({"a.png", "sub/b.png", "o.png"})) << "another folder's entry stays";
}

TEST_F(ScanFixture, FolderNamesAreTakenExactlyAsOnDisk) {
  // Leading, trailing and doubled spaces and a tab must all survive into the stored folder path.
  const QStringList names = {QStringLiteral("photos "), QStringLiteral(" photos"), QStringLiteral("two  spaces \t")};
  for (const QString& name : names) TestFiles::write(tree + u'/' + name + QStringLiteral("/p.png"), pngBytes());
  ASSERT_TRUE(add(tree)) << prompter.messages().join(u'\n').toStdString();
  // The update must find these folders again on disk, so with nothing gone it removes nothing.
  ASSERT_TRUE(update(removeVanished(false))) << prompter.messages().join(u'\n').toStdString();
  const QStringList all = catalogued();
  for (const QString& name : names) {
    EXPECT_TRUE(all.contains(u'/' + name + QStringLiteral("/p.png"))) << '"' << name.toStdString() << '"';
    EXPECT_GE(data().pathToPathID(tree + u'/' + name), 0) << '"' << name.toStdString() << '"';
  }
  // The three pictures of the fixture plus one p.png for each folder.
  EXPECT_EQ(all.size(), 3 + names.size());
}

TEST_F(ScanFixture, AFolderWhoseDiskIsNotMountedWhereItWasIsUnavailable) {
  // The volume is recorded by its UUID, else its label, else its mount point;
  // once unmounted, the folder's path leads onto the root volume.
  TFakeVolumes volumes;
  // The fake volume table starts with only the root volume. Each case adds its own disk,
  // catalogues it, then removes it so that it looks unmounted.
  TVolumeInfo root;
  root.readable = true;
  root.uuid = QStringLiteral("root-uuid");
  root.mountPoint = QStringLiteral("/");
  volumes.volumes.insert(QStringLiteral("/"), root);
  data().setVolumes(&volumes);
  struct Case {
    const char* what;
    const char* uuid;
    const char* label;
  };
  const Case cases[] = {{"uuid", "0b1c-77aa", ""}, {"label", "", "Holiday"}, {"mount point (tmpfs)", "", ""}};
  for (const Case& c : cases) {
    const QString disk = home.file(QStringLiteral("mnt/") + QString::fromLatin1(c.what));
    TVolumeInfo info;
    info.readable = true;
    info.uuid = QString::fromLatin1(c.uuid);
    info.label = QString::fromLatin1(c.label);
    info.mountPoint = disk + u'/';
    volumes.volumes.insert(disk, info);
    TestFiles::write(disk + QStringLiteral("/p.png"), pngBytes());
    ASSERT_TRUE(add(disk)) << c.what;
    const qsizetype before = entries().size();

    volumes.volumes.remove(disk);  // unmounted (and stays so): its empty mount point is left
    QFile::remove(disk + QStringLiteral("/p.png"));
    TScanReport report;
    // The update returns false and names the folder as unavailable, so its files are not taken as
    // vanished.
    EXPECT_FALSE(update(removeVanished(false), &report)) << c.what;
    EXPECT_TRUE(report.unavailable.contains(disk + u'/')) << c.what;
    EXPECT_EQ(entries().size(), before) << c.what << ": nothing of an unmounted disk is removed";
  }
  // Detaches the fake table before the local variable goes out of scope.
  data().setVolumes(nullptr);
}

TEST_F(ScanFixture, WhatTheWalkCannotReadIsNamedAndFailsTheRun) {
  // A sub-folder without permission, a name that is not UTF-8, and a
  // sub-tree deeper than the longest path the system takes.
  TestFiles::write(tree + QStringLiteral("/locked/x.png"), pngBytes());
  // A file name holding a byte that is not valid UTF-8, created through the raw system call.
  const QByteArray odd = QFile::encodeName(tree) + "/caf\xe9.png";
  const int created = ::creat(odd.constData(), 0644);
  ASSERT_GE(created, 0);
  ::close(created);
  QDir().mkpath(tree + QStringLiteral("/deep"));
  const QByteArray segment(200, 'd');
  std::vector<int> levels{::open(QFile::encodeName(tree + QStringLiteral("/deep")).constData(), O_DIRECTORY)};
  // Each level adds a 200-character segment and a slash until the path length passes PATH_MAX.
  // Each directory is made relative to an open descriptor of its parent, so no call needs the full
  // path.
  for (qsizetype length = tree.size(); length <= PATH_MAX; length += segment.size() + 1) {
    ASSERT_EQ(::mkdirat(levels.back(), segment.constData(), 0755), 0);
    levels.push_back(::openat(levels.back(), segment.constData(), O_DIRECTORY));
    ASSERT_GE(levels.back(), 0);
  }
  {
    TUnreadableFolder locked(tree + QStringLiteral("/locked"));
    if (!locked.ok()) GTEST_SKIP() << "cannot make a folder unreadable here";
    TScanReport report;
    EXPECT_FALSE(add(tree, true, &report));
    QStringList failed;
    for (const TScanReport::Item& item : report.failed) failed.append(item.name + QStringLiteral(": ") + item.reason);
    const auto named = [&](const QString& start, const char* reason) {
      return std::any_of(failed.cbegin(), failed.cend(), [&](const QString& line) {
        return line.startsWith(start) && line.contains(QString::fromLatin1(reason));
      });
    };
    EXPECT_TRUE(named(tree + QStringLiteral("/locked: "), "cannot be read")) << failed.join(u'\n').toStdString();
    // The name that cannot be decoded is reported with its byte escaped in hex.
    EXPECT_TRUE(named(tree + QStringLiteral("/caf\\xE9.png: "), "not valid UTF-8")) << failed.join(u'\n').toStdString();
    EXPECT_TRUE(named(tree + QStringLiteral("/deep/ddd"), "too long")) << failed.join(u'\n').toStdString();
    EXPECT_EQ(catalogued(), QStringList({"/A.PNG", "/a.png", "/sub/b.png"})) << "the rest is added";
  }
  // Removes the deep tree from the bottom up, closing each level before its parent unlinks it. It
  // then closes the top descriptor and deletes the odd file.
  for (std::size_t i = levels.size() - 1; i > 0; --i) {
    ::close(levels[i]);
    ::unlinkat(levels[i - 1], segment.constData(), AT_REMOVEDIR);
  }
  ::close(levels.front());
  ::unlink(odd.constData());

  // The start folder itself: an error, never "no folders were found".
  for (const bool subFolders : {true, false}) {
    TUnreadableFolder locked(tree);
    TAddDirProcess process(data());
    // With the start folder unreadable, discover gives Unreadable rather than NothingFound,
    // whether or not sub-folders are walked.
    EXPECT_EQ(process.discover(tree, subFolders, QStringLiteral("*.*"), progress), TAddDirProcess::Outcome::Unreadable)
        << subFolders;
    EXPECT_TRUE(prompter.messages().last().contains(QStringLiteral("cannot be read"))) << subFolders;
  }
}

TEST_F(ScanFixture, CommitsPerFolderNotPerFile) {
  for (int i = 0; i < 40; ++i) TestFiles::write(tree + QStringLiteral("/sub/many%1.png").arg(i), pngBytes());
  // commitCount counts the catalog's commits, so the difference is the commits of one add.
  const quint64 before = data().db().commitCount();
  ASSERT_TRUE(add(tree));
  const quint64 commits = data().db().commitCount() - before;
  EXPECT_LT(commits, 20u) << "44 files in 2 folders must not commit file by file";
}

TEST_F(ScanFixture, ManyFoldersShareTheirCommits) {
  // A commit waits for the disk: a tree of many small folders must not pay
  // that once per folder, neither registering the folders nor adding files.
  for (int i = 0; i < 30; ++i) TestFiles::write(tree + QStringLiteral("/day%1/p.png").arg(i), pngBytes());
  const quint64 before = data().db().commitCount();
  // Reads the connection's cache size and temporary storage before the run, so the check after it
  // shows that the run restored them.
  const QString pragmas = QStringLiteral("SELECT cache_size || ' ' || temp_store FROM pragma_cache_size, pragma_temp_store");
  const QVariant connection = data().db().queryValue(pragmas);
  ASSERT_TRUE(add(tree));
  // The 30 day folders, sub and the tree itself make the 32 folders; the 33 entries are the
  // fixture's 3 plus one p.png for each day.
  EXPECT_LE(data().db().commitCount() - before, 5u) << "32 folders";
  EXPECT_FALSE(data().db().inTransaction()) << "every batch is committed by the end of the run";
  EXPECT_EQ(data().db().queryValue(pragmas), connection) << "the run's page cache and temporary storage are undone";
  EXPECT_EQ(catalogued().size(), 33);
}

// The folder's default keywords are read once per folder: new files of a
// folder with some get them, the others none.
TEST_F(ScanFixture, NewFilesTakeTheDefaultKeywordsOfTheirOwnFolder) {
  ASSERT_TRUE(add(tree));
  // The folder is looked up with a trailing slash.
  const qint64 sub = data().pathToPathID(tree + QStringLiteral("/sub/"));
  ASSERT_GT(sub, 0);
  TCatalogKeywords keywords(data());
  const qint64 holiday = keywords.insertnewKeyword_ID(QStringLiteral("Holiday"), QString(), false);
  // Holiday becomes a default keyword of sub only after the first add, so the existing b.png must
  // not receive it.
  ASSERT_TRUE(keywords.addDefaultKeywordsToPathID(sub, holiday));
  TestFiles::write(tree + QStringLiteral("/sub/c.png"), pngBytes());
  TestFiles::write(tree + QStringLiteral("/d.png"), pngBytes());
  ASSERT_TRUE(add(tree));
  const QString withKeyword = QStringLiteral(
      "SELECT group_concat(Filename, ' ') FROM (SELECT f.Filename FROM vkl_file f JOIN vkl_link l ON l.FileID = f.FileID"
      " WHERE l.KeywordID = ? ORDER BY f.Filename)");
  // Only c.png, new in sub, is linked. d.png, new in the top folder, and b.png, added before, are
  // not.
  EXPECT_EQ(data().db().queryValue(withKeyword, holiday).toString(), QStringLiteral("c.png"));
}

TEST_F(ScanFixture, AnUpdateWritesOnlyWhatChanged) {
  ASSERT_TRUE(add(tree));
  TScanOptions options = removeVanished(false);
  // Both adding and removing are on, so a count of nothing written means no catalogued row was
  // rewritten, even with equal values.
  options.addNew = true;
  // New files are looked for among the supported types, as the wizard does.
  const QString mask = TAddDirProcess::scanMask(TAddDirProcess::formatChoices(formats));
  // Rows written by one update run, as SQLite counts them.
  const auto written = [&](TScanReport& report) {
    // sqlite3_total_changes counts rows changed on the connection, so the difference is the rows
    // this one update wrote.
    const int before = sqlite3_total_changes(data().db().handle());
    EXPECT_TRUE(scan.updateVKLDatabase(QString(), mask, options, &report)) << prompter.messages().join(u'\n').toStdString();
    return sqlite3_total_changes(data().db().handle()) - before;
  };
  TScanReport report;
  EXPECT_EQ(written(report), 0) << "nothing changed on disk";
  EXPECT_EQ(catalogued().size(), 3);

  TestFiles::write(tree + QStringLiteral("/sub/b.png"), pngBytes() + "grown");
  // Only b.png's row changes: its new size makes one row written and report.updated 1.
  EXPECT_EQ(written(report), 1) << "one file grew";
  EXPECT_EQ(report.updated, 1);
  EXPECT_EQ(written(report), 0) << "and nothing since";
}

TEST_F(ScanFixture, RemovesVanishedEntriesButKeepsStoredOnesAndAsksFirst) {
  ASSERT_TRUE(add(tree));
  // b.png is given StorageMethod 1, which the checks below show keeps its entry after its whole
  // folder is removed.
  ASSERT_TRUE(data().db().execute(QStringLiteral("UPDATE vkl_file SET StorageMethod = 1 WHERE Filename = 'b.png'")));
  QFile::remove(tree + QStringLiteral("/a.png"));
  QDir(tree + QStringLiteral("/sub")).removeRecursively();

  QStringList shown;
  // The deletion list prompt records the names it is shown and accepts them. Only a.png is listed,
  // not the entry of the removed sub folder.
  scan.setDeletionListPrompt([&](const QStringList& names) {
    shown = names;
    return true;
  });
  // A question containing "cannot be located" is expected during the run and is answered Yes.
  prompter.expect(QStringLiteral("cannot be located"), TPrompter::Reply::Yes);
  TScanReport report;
  ASSERT_TRUE(update(removeVanished(true), &report));
  EXPECT_EQ(shown, QStringList({tree + QStringLiteral("/a.png")}));
  EXPECT_EQ(catalogued(), QStringList({"/A.PNG", "/sub/b.png"})) << "content kept in the catalog is all that is left";
  EXPECT_EQ(report.removed, 1);
}

TEST_F(ScanFixture, DeletionListRefusedOrEmptyChangesNothing) {
  ASSERT_TRUE(add(tree));
  // Every entry is given VKLFileType 2 so that the checks can see whether the type refresh that
  // follows a removal has run.
  ASSERT_TRUE(data().db().execute(QStringLiteral("UPDATE vkl_file SET VKLFileType = 2")));  // stale types
  scan.setDeletionListPrompt([](const QStringList&) {
    ADD_FAILURE() << "nothing vanished: no list to show";
    return false;
  });
  ASSERT_TRUE(update(removeVanished(true)));
  EXPECT_EQ(data().db().queryValue(QStringLiteral("SELECT count(*) FROM vkl_file WHERE VKLFileType = 2")).toInt(), 3)
      << "an empty deletion list skips the type refresh";

  QFile::remove(tree + QStringLiteral("/a.png"));
  // Refusing the list keeps a.png's entry although its file is gone.
  scan.setDeletionListPrompt([](const QStringList&) { return false; });
  ASSERT_TRUE(update(removeVanished(true)));
  EXPECT_EQ(catalogued().size(), 3);

  ASSERT_TRUE(update(removeVanished(false)));  // without confirmation the refresh always runs
  EXPECT_EQ(catalogued().size(), 2);
  EXPECT_EQ(data().db().queryValue(QStringLiteral("SELECT count(*) FROM vkl_file WHERE VKLFileType = 2")).toInt(), 0);
}

TEST_F(ScanFixture, UnavailableFoldersDeleteNothing) {
  ASSERT_TRUE(add(tree));
  const QString sub = tree + QStringLiteral("/sub");
  QFile::remove(tree + QStringLiteral("/a.png"));  // really gone, yet must stay while the run is in doubt

  // A folder under a mount point that is not mounted: empty, or missing.
  const TMountTable mounts = TMountTable::fromText("nas:/x " + QFile::encodeName(sub) + " nfs noauto 0 0\n", "");
  TScanOptions options = removeVanished(false);
  options.mounts = &mounts;
  QDir(sub).removeRecursively();
  QDir().mkpath(sub);
  TScanReport report;
  EXPECT_FALSE(update(options, &report));
  EXPECT_EQ(report.unavailable, QStringList({sub + u'/'}));
  EXPECT_EQ(catalogued().size(), 3);
  // Now sub is missing altogether, which must also count as unavailable.
  QDir(sub).removeRecursively();
  EXPECT_FALSE(update(options));
  EXPECT_EQ(catalogued().size(), 3);
  EXPECT_TRUE(prompter.messages().last().contains(QStringLiteral("will not delete any records")));

  // A folder whose listing fails, and one that can be listed but whose
  // files cannot be looked at.
  TestFiles::write(sub + QStringLiteral("/b.png"), pngBytes());
  // Mode 0 gives the folder that cannot be listed. 0444, without the search bit, gives the one
  // whose files cannot be looked at.
  for (const unsigned int mode : {0u, 0444u}) {
    TUnreadableFolder locked(sub, mode);
    if (!locked.ok()) GTEST_SKIP() << "cannot make a folder unreadable here";
    TScanReport unreadable;
    EXPECT_FALSE(update(removeVanished(false), &unreadable)) << mode;
    EXPECT_EQ(unreadable.unavailable, QStringList({sub + u'/'})) << mode;
    EXPECT_EQ(catalogued().size(), 3) << mode;
  }
}

TEST_F(ScanFixture, MissingFolderGoesButStoredContentStays) {
  TestFiles::write(tree + QStringLiteral("/gone/x.png"), pngBytes());
  TestFiles::write(tree + QStringLiteral("/kept/y.png"), pngBytes());
  ASSERT_TRUE(add(tree));
  // y.png's entry, and its folder record, outlive the removed kept folder, while gone's entry and
  // record disappear.
  ASSERT_TRUE(data().db().execute(QStringLiteral("UPDATE vkl_file SET StorageMethod = 1 WHERE Filename = 'y.png'")));
  QDir(tree + QStringLiteral("/gone")).removeRecursively();
  QDir(tree + QStringLiteral("/kept")).removeRecursively();
  TScanReport report;
  ASSERT_TRUE(update(removeVanished(false), &report)) << prompter.messages().join(u'\n').toStdString();
  EXPECT_FALSE(catalogued().contains(QStringLiteral("/gone/x.png")));
  EXPECT_TRUE(catalogued().contains(QStringLiteral("/kept/y.png")));
  EXPECT_GE(data().pathToPathID(tree + QStringLiteral("/kept")), 0) << "its folder record stays with it";
  EXPECT_LT(data().pathToPathID(tree + QStringLiteral("/gone"), {}, false), 0);
}

TEST_F(ScanFixture, WizardOutcomesForEmptyAndKnownFolders) {
  TAddDirProcess process(data());
  const QString mask = TAddDirProcess::scanMask(TAddDirProcess::formatChoices(formats));
  TestFiles::write(home.file(QStringLiteral("empty/readme.zzz")), "x");
  // A folder that holds only a file outside the mask gives NothingFound and a message saying so.
  EXPECT_EQ(process.discover(home.file(QStringLiteral("empty")), false, mask, progress),
            TAddDirProcess::Outcome::NothingFound);
  EXPECT_TRUE(prompter.messages().last().contains(QStringLiteral("does not containing the file types")));

  ASSERT_TRUE(add(tree));
  ASSERT_EQ(process.discover(tree, true, mask, progress), TAddDirProcess::Outcome::Done);
  // Once the tree is catalogued, discovering it again succeeds, but registering finds every folder
  // already known.
  EXPECT_EQ(process.registerFolders(QString(), false, progress), TAddDirProcess::Outcome::AllKnown);
  EXPECT_TRUE(prompter.messages().last().startsWith(QStringLiteral("All the folders that were found")));
}
