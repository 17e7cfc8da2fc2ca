/*
 * Exercises the catalog's folder records through RecordsFixture. It covers normalising paths that
 * carry an optional leading label or the "%" wildcard, inserting and looking up path IDs, and
 * telling folders apart by case and by removable volume, including cached lookups. Later tests
 * rename, relocate and convert folder prefixes with prompts answered in order by the scripted
 * prompter, and move entries into another folder. Others remove folders or clear the whole catalog
 * while giving stored file contents back to disk. Every test works on the fixture's catalog
 * (data()), its fake volume table (volumes) and its prompter, and reads tables directly through
 * count() or db() where the public methods show nothing.
 */
#include "RecordsFixture.h"

class PathRecords : public RecordsFixture {};

// Table-driven check of the static fixpathWith, which needs no catalog: each case gives a raw
// path, whether a trailing separator is wanted and the wildcard base.
TEST_F(PathRecords, NormalisesPathsWithLabelsAndTheWildcard) {
  struct Case {
    const char* path;
    bool trailing;
    const char* wildcard;
    const char* expected;
  };
  // Traced cases: "/x/Pics/" with no trailing separator wanted becomes "/x/Pics"; "/" stays the
  // root; empty input stays empty even when a separator is wanted; a leading "!label!" is dropped.
  // The wildcard replaces "%" whether or not it ends in a separator, so "/media/cd" and
  // "/media/cd/" both give "/media/cd/Pics". With an empty wildcard, "%" is kept as literal text.
  const Case cases[] = {
      {"/x/photos ", true, "", "/x/photos /"},  // names stay exactly as the file system has them
      {" /x/Pics", false, "", " /x/Pics"},
      {"/x/Pics/", false, "", "/x/Pics"},
      {"/", false, "", "/"},
      {"", true, "", ""},
      {"!Holiday CD!/media/cd/Pics", false, "", "/media/cd/Pics"},
      {"%/Pics", true, "/media/cd", "/media/cd/Pics/"},
      {"%/Pics", false, "/media/cd/", "/media/cd/Pics"},
      {"%", false, "/media/cd", "/media/cd"},
      {"%/Pics", false, "", "%/Pics"},
  };
  // The raw path is streamed into each failure message so the failing row can be told apart.
  for (const Case& c : cases)
    EXPECT_EQ(TdmCatalogData::fixpathWith(QString::fromLatin1(c.path), c.trailing, QString::fromLatin1(c.wildcard)),
              QString::fromLatin1(c.expected))
        << c.path;

  data().setWildcard(QStringLiteral("/media/cd/"));
  // storedPathForm folds a path under the wildcard into the "%" form and drops the trailing
  // separator.
  EXPECT_EQ(data().storedPathForm(QStringLiteral("/media/cd/Pics/")), QStringLiteral("%/Pics"));
  // "/media/cdrom/Pics" starts with the text "/media/cd" but is not inside that folder, so it is
  // left as it is: the wildcard matches whole folder names only.
  EXPECT_EQ(data().storedPathForm(QStringLiteral("/media/cdrom/Pics")), QStringLiteral("/media/cdrom/Pics"));
  // Inserting the expanded path stores the "%" form, and the lookup finds that one row both by the
  // stored form and by the expanded form with a trailing separator.
  const qint64 id = data().insertpath(QStringLiteral("/media/cd/Pics"));
  EXPECT_EQ(data().pathIDToPath(id), QStringLiteral("%/Pics"));
  EXPECT_EQ(data().pathToPathID(QStringLiteral("%/Pics")), id);
  EXPECT_EQ(data().pathToPathID(QStringLiteral("/media/cd/Pics/")), id);
}

TEST_F(PathRecords, FoldersAreToldApartByCaseAndByRemovableVolume) {
  // Paths that differ only in case get two rows, and each is still found when asked for with a
  // trailing separator.
  const qint64 upper = data().insertpath(QStringLiteral("/x/Pics"));
  const qint64 lower = data().insertpath(QStringLiteral("/x/pics"));
  EXPECT_NE(upper, lower);
  EXPECT_EQ(data().pathToPathID(QStringLiteral("/x/Pics/")), upper);
  EXPECT_EQ(data().pathToPathID(QStringLiteral("/x/pics/")), lower);

  // The same path on two sticks: two rows, each found while its stick is in.
  volumes.volumes[QStringLiteral("/media/stick/")] = TFakeVolumes::removable(QStringLiteral("AAAA-1111"), QStringLiteral("ONE"));
  const qint64 first = data().insertpath(QStringLiteral("/media/stick/Photos"));
  // While the same stick (serial AAAA-1111) is in, inserting the same folder again with the fourth
  // argument true returns -2 rather than an ID.
  EXPECT_EQ(data().insertpath(QStringLiteral("/media/stick/Photos"), {}, 0, true), -2);
  volumes.volumes[QStringLiteral("/media/stick/")] = TFakeVolumes::removable(QStringLiteral("BBBB-2222"), QStringLiteral("TWO"));
  // After the swap to a stick with another serial, the lookup with an empty volume argument finds
  // nothing, because the existing row belongs to the first stick.
  EXPECT_EQ(data().pathToPathID(QStringLiteral("/media/stick/Photos"), {}, false), -1);
  // The second stick gets its own row with a larger ID. By default the stick that is in now is
  // used, and the first row is still reached by passing its serial explicitly.
  const qint64 second = data().insertpath(QStringLiteral("/media/stick/Photos"), {}, 0, true);
  EXPECT_GT(second, first);
  EXPECT_EQ(data().pathToPathID(QStringLiteral("/media/stick/Photos"), {}, false), second);
  EXPECT_EQ(data().pathToPathID(QStringLiteral("/media/stick/Photos"), QStringLiteral("AAAA-1111"), false), first);

  // A fixed volume is found by path alone, whatever its label says now.
  TVolumeInfo fixed;
  fixed.readable = true;
  fixed.label = QStringLiteral("Old");
  // Only readable and label are set; the volume is registered under its root "/data/", so the
  // folder below it resolves against this entry.
  volumes.volumes[QStringLiteral("/data/")] = fixed;
  const qint64 onFixed = data().insertpath(QStringLiteral("/data/Pics"));
  volumes.volumes[QStringLiteral("/data/")].label = QStringLiteral("New");
  EXPECT_EQ(data().pathToPathID(QStringLiteral("/data/Pics"), {}, false), onFixed);

  // Rows of older versions with a trailing separator are still found.
  ASSERT_TRUE(data().db().execute(QStringLiteral("INSERT INTO vkl_path (Path, VolumeName) VALUES ('/old/Pics/', '')")));
  // The lookup without a trailing separator matches the raw row stored with one; EXPECT_GT only
  // checks that a valid ID came back.
  EXPECT_GT(data().pathToPathID(QStringLiteral("/old/Pics"), {}, false), 0);
}

TEST_F(PathRecords, CachedLookupsFollowASwappedStick) {
  volumes.volumes[QStringLiteral("/media/stick/")] = TFakeVolumes::removable(QStringLiteral("AAAA-1111"), QStringLiteral("ONE"));
  const qint64 first = data().insertpath(QStringLiteral("/media/stick/Photos"));
  // This first lookup fills the cache for the path while stick AAAA-1111 is in.
  EXPECT_EQ(data().pathToPathID(QStringLiteral("/media/stick/Photos")), first);
  // Another stick with the same folder: the cached answer for the first must not be given.
  volumes.volumes[QStringLiteral("/media/stick/")] = TFakeVolumes::removable(QStringLiteral("BBBB-2222"), QStringLiteral("TWO"));
  // -1 means there is no row for the stick that is in now, even though the same path text was just
  // answered from the cache.
  EXPECT_EQ(data().pathToPathID(QStringLiteral("/media/stick/Photos")), -1);
  const qint64 second = data().insertpath(QStringLiteral("/media/stick/Photos"), {}, 0, true);
  EXPECT_EQ(data().pathToPathID(QStringLiteral("/media/stick/Photos")), second);
  volumes.volumes[QStringLiteral("/media/stick/")] = TFakeVolumes::removable(QStringLiteral("AAAA-1111"), QStringLiteral("ONE"));
  // Putting the first stick back makes the same lookup return the first row again, not the second.
  EXPECT_EQ(data().pathToPathID(QStringLiteral("/media/stick/Photos")), first);
}

TEST_F(PathRecords, CachedLookupsNeverOutliveAChange) {
  const qint64 id = data().insertpath(QStringLiteral("/x/Pics"));
  EXPECT_EQ(data().pathToPathID(QStringLiteral("/x/Pics")), id);
  // Removing the empty folder must drop its cached ID; otherwise the next lookup would still
  // return the removed ID instead of -1.
  ASSERT_TRUE(data().removeMultipleEmptySourceDirectories({id}));
  EXPECT_EQ(data().pathToPathID(QStringLiteral("/x/Pics")), -1);
  // The reinserted folder is found under its new ID, not the cached old one.
  const qint64 again = data().insertpath(QStringLiteral("/x/Pics"));
  EXPECT_EQ(data().pathToPathID(QStringLiteral("/x/Pics")), again);
}

TEST_F(PathRecords, RenameAndRelocateMatchWholeFolderNamesOnly) {
  const qint64 photos = data().insertpath(QStringLiteral("/x/Photos"));
  const qint64 year = data().insertpath(QStringLiteral("/x/Photos/2003"));
  // "/x/Photos2" shares the text prefix "/x/Photos" but is a different folder, so it must not be
  // reached by the rename below.
  const qint64 photos2 = data().insertpath(QStringLiteral("/x/Photos2"));
  // One question per matching row, in this order: the folder itself, then its subfolder.
  // "/x/Photos2" gets no question.
  prompter.expect(QStringLiteral("/x/Photos, to /y/Pictures?"), TPrompter::Reply::Yes)
      .expect(QStringLiteral("/x/Photos/2003, to /y/Pictures/2003?"), TPrompter::Reply::Yes);
  // The old prefix has a trailing separator and the new one has none; both are normalised, so
  // "/x/Photos/2003" becomes "/y/Pictures/2003".
  ASSERT_TRUE(data().renamePathReferenceInDB(QStringLiteral("/x/Photos/"), QStringLiteral("/y/Pictures"), false));
  EXPECT_EQ(data().pathIDToPath(photos), QStringLiteral("/y/Pictures"));
  EXPECT_EQ(data().pathIDToPath(year), QStringLiteral("/y/Pictures/2003"));
  EXPECT_EQ(data().pathIDToPath(photos2), QStringLiteral("/x/Photos2"));

  // Cancel changes nothing, not even the rows already answered.
  prompter.expect(QStringLiteral("/y/Pictures, to /z"), TPrompter::Reply::Yes)
      .expect(QStringLiteral("/y/Pictures/2003, to /z/2003"), TPrompter::Reply::Cancel);
  // The first row is answered Yes and the second Cancel. The call returns false and the first row
  // keeps its path, so a Yes given before a Cancel is not applied either.
  EXPECT_FALSE(data().renamePathReferenceInDB(QStringLiteral("/y/Pictures"), QStringLiteral("/z"), true));
  EXPECT_EQ(data().pathIDToPath(photos), QStringLiteral("/y/Pictures"));

  prompter.expect(QStringLiteral("relocate the folder, /x/Photos2, to /w/Photos2"), TPrompter::Reply::Yes);
  // batchRelocate asks once for the folder and returns the IDs it moved. "/y/Pictures" is
  // untouched because it lies outside "/x/Photos2".
  EXPECT_EQ(data().batchRelocate(QStringLiteral("/x/Photos2"), QStringLiteral("/w/Photos2")), QList<qint64>{photos2});
  EXPECT_EQ(data().pathIDToPath(photos2), QStringLiteral("/w/Photos2"));
  EXPECT_EQ(data().pathIDToPath(photos), QStringLiteral("/y/Pictures"));
}

// Each prefix case runs through all three operations, so rename, relocate and convert must join
// prefixes the same way. The root never leaves a doubled or missing separator: "/" to "/mnt/oldx/"
// on "/x/Pics" gives "/mnt/oldx/x/Pics", and "/x" to "/" gives "/Pics".
TEST_F(PathRecords, PrefixReplacementKeepsTheSeparatorForTheRootToo) {
  struct Case {
    const char* from;
    const char* to;
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"/", "/mnt/oldx", "/x/Pics", "/mnt/oldx/x/Pics"},
      {"/", "/mnt/oldx/", "/x/Pics", "/mnt/oldx/x/Pics"},
      {"/x", "/", "/x/Pics", "/Pics"},
      {"/x/", "/y", "/x/Pics", "/y/Pics"},
  };
  enum class Operation { Rename, Relocate, Convert };
  for (const Operation operation : {Operation::Rename, Operation::Relocate, Operation::Convert})
    for (const Case& c : cases) {
      const QString from = QString::fromLatin1(c.from);
      const QString to = QString::fromLatin1(c.to);
      // A fresh row is inserted for each case and deleted at the end of the loop, so no case sees
      // another case's row.
      const qint64 id = data().insertpath(QString::fromLatin1(c.path));
      // The label joins the operation's enum number and the mapping, so failures name both.
      const std::string label = std::to_string(static_cast<int>(operation)) + " " + c.from + " -> " + c.to;
      if (operation == Operation::Rename) {
        // Rename and relocate must ask a question containing the resulting path, and it is
        // answered Yes; convertSourceDirectories is given no prompt to answer.
        prompter.expect(QString::fromLatin1(c.expected), TPrompter::Reply::Yes);
        EXPECT_TRUE(data().renamePathReferenceInDB(from, to, true)) << label;
      } else if (operation == Operation::Relocate) {
        prompter.expect(QString::fromLatin1(c.expected), TPrompter::Reply::Yes);
        EXPECT_EQ(data().batchRelocate(from, to), QList<qint64>{id}) << label;
      } else {
        EXPECT_TRUE(data().convertSourceDirectories(from, to)) << label;
      }
      EXPECT_EQ(data().pathIDToPath(id), QString::fromLatin1(c.expected)) << label;
      // Removing the row lets the next case insert the same path again.
      ASSERT_TRUE(data().deleteSourceDirectory(id, false, true));
    }
}

TEST_F(PathRecords, ChangingIntoAnotherSourceFolderMovesEntriesAndDefaults) {
  const QString a = file(QStringLiteral("a/one.jpg"));
  const qint64 fileID = insert(a);
  // The "a/" folder row was created by inserting the file, so its ID is looked up rather than
  // inserted.
  const qint64 oldPath = data().pathToPathID(home.file(QStringLiteral("a/")));
  // The target already has its own row, so the change must move entries into that row rather than
  // rename the old one, which then disappears.
  const qint64 newPath = data().insertpath(home.file(QStringLiteral("b/")));
  const qint64 keyword = catalogKeywords().insertnewKeyword_ID(QStringLiteral("Beach"), {}, false);
  // The default keyword set on the old folder must follow to the new one; the new folder ends with
  // exactly one.
  ASSERT_TRUE(catalogKeywords().addDefaultKeywordsToPathID(oldPath, keyword));
  ASSERT_TRUE(data().changeSourceDirectory(oldPath, home.file(QStringLiteral("b"))));
  EXPECT_EQ(data().fileEntry(fileID)->PathID, newPath);
  EXPECT_TRUE(data().pathIDToPath(oldPath).isEmpty());
  ASSERT_EQ(catalogKeywords().defaultKeywords(newPath).size(), 1);
}

TEST_F(PathRecords, AFolderIsRemovedOnlyWithoutEntries) {
  const QString a = file(QStringLiteral("a/one.jpg"));
  const qint64 fileID = insert(a);
  const qint64 pathID = data().fileEntry(fileID)->PathID;
  // The call returns true even though the folder still holds an entry. The folder is kept with its
  // count of 1, so only folders without entries are removed.
  EXPECT_TRUE(data().removeMultipleEmptySourceDirectories({pathID}));
  // The stored path equals storedPathForm of the folder written without a trailing separator.
  EXPECT_EQ(data().pathIDToPath(pathID), data().storedPathForm(home.file(QStringLiteral("a"))));
  EXPECT_EQ(data().getFileCountofPathID(pathID), 1);

  // A stored entry whose content cannot go back to disk keeps itself and its folder.
  ASSERT_TRUE(data().db().execute(QStringLiteral("UPDATE vkl_file SET StorageMethod = 1 WHERE FileID = ?"), fileID));
  EXPECT_FALSE(data().deleteSourceDirectory(pathID, false, true));
  EXPECT_TRUE(data().fileEntry(fileID).has_value());
  EXPECT_FALSE(data().pathIDToPath(pathID).isEmpty());

  // With StorageMethod back to 0, removing from the home root asks once and then drops the entry
  // and every folder row, while the file itself stays on disk.
  ASSERT_TRUE(data().db().execute(QStringLiteral("UPDATE vkl_file SET StorageMethod = 0 WHERE FileID = ?"), fileID));
  prompter.expect(QStringLiteral("delete the reference to the source folder"), TPrompter::Reply::Yes);
  EXPECT_TRUE(data().deleteSourceDirectoryAndSubFolders(home.path()));
  EXPECT_FALSE(data().fileEntry(fileID).has_value());
  EXPECT_EQ(count("SELECT count(*) FROM vkl_path"), 0);
  EXPECT_TRUE(QFileInfo::exists(a));
}

TEST_F(PathRecords, RemovingAFolderGivesStoredContentBackOnce) {
  const QString a = file(QStringLiteral("s/a.jpg"), "bytes of a");
  const QString b = file(QStringLiteral("s/b.jpg"), "bytes of b");
  const qint64 idA = insert(a);
  const qint64 idB = insert(b);
  const qint64 pathID = data().fileEntry(idA)->PathID;
  // Both entries are marked as stored in the catalog, each with a blob row holding its bytes. Only
  // a's file is then removed from disk, so a's bytes can be written back and b's cannot.
  for (const auto& [id, bytes] : {std::pair{idA, QByteArray("bytes of a")}, std::pair{idB, QByteArray("bytes of b")}}) {
    ASSERT_TRUE(data().db().execute(QStringLiteral("UPDATE vkl_file SET StorageMethod = 1 WHERE FileID = ?"), id));
    ASSERT_TRUE(data().db().execute(QStringLiteral("INSERT INTO vkl_file_blob (FileID, Blob) VALUES (?, ?)"), id, bytes));
  }
  ASSERT_TRUE(QFile::remove(a));

  // b is still on disk, so its content cannot go back: the user stops there
  // and b keeps its entry, its content and its folder.
  prompter.expect(QStringLiteral("Are you sure you want to continue removing references"), TPrompter::Reply::No);
  // Answering No at the question about b stops the removal. By then a has been written back and
  // has lost its entry and blob, leaving one blob row.
  EXPECT_FALSE(data().deleteSourceDirectory(pathID, true, false));
  EXPECT_EQ(TestFiles::read(a), QByteArray("bytes of a"));
  EXPECT_FALSE(data().fileEntry(idA).has_value());
  EXPECT_TRUE(data().fileEntry(idB).has_value());
  EXPECT_EQ(count("SELECT count(*) FROM vkl_file_blob"), 1);
  EXPECT_FALSE(data().pathIDToPath(pathID).isEmpty());

  ASSERT_TRUE(QFile::remove(b));
  // Once b's file is gone as well, the call with both flags true writes b back and removes every
  // entry, every blob and the folder row.
  EXPECT_TRUE(data().deleteSourceDirectory(pathID, true, true));
  EXPECT_EQ(TestFiles::read(b), QByteArray("bytes of b"));
  EXPECT_EQ(count("SELECT count(*) FROM vkl_file") + count("SELECT count(*) FROM vkl_file_blob"), 0);
  EXPECT_TRUE(data().pathIDToPath(pathID).isEmpty());
}

// Clearing the catalog: a file kept only inside it goes back to its folder
// first (or nothing is cleared), and the tables go together or not at all.
TEST_F(PathRecords, ClearingTheCatalogKeepsStoredFilesAndIsAllOrNothing) {
  const QString a = file(QStringLiteral("s/a.jpg"), "bytes of a");
  const QString b = file(QStringLiteral("s/b.jpg"), "bytes of b");
  const qint64 idA = insert(a);
  const qint64 idB = insert(b);
  const qint64 pathID = data().fileEntry(idA)->PathID;
  const qint64 keyword = catalogKeywords().insertnewKeyword_ID(QStringLiteral("Beach"), {}, false);
  ASSERT_TRUE(catalogKeywords().addDefaultKeywordsToPathID(pathID, keyword));
  for (const auto& [id, bytes] :
       {std::pair{idA, QByteArray("bytes of a")}, std::pair{idB, QByteArray("bytes of b")}}) {
    ASSERT_TRUE(
        data().db().execute(QStringLiteral("UPDATE vkl_file SET StorageMethod = 1 WHERE FileID = ?"), id));
    ASSERT_TRUE(data().db().execute(QStringLiteral("INSERT INTO vkl_file_blob (FileID, Blob) VALUES (?, ?)"),
                                    id, bytes));
  }
  ASSERT_TRUE(QFile::remove(a));
  // Sums the four tables a clear empties; comparing it with whole shows whether anything changed.
  const auto rows = [this] {
    return count("SELECT count(*) FROM vkl_file") + count("SELECT count(*) FROM vkl_path") +
           count("SELECT count(*) FROM vkl_keyw") + count("SELECT count(*) FROM vkl_dfkw");
  };
  const qint64 whole = rows();

  // Cancel at the final warning changes nothing.
  prompter.expect(QStringLiteral("delete the entire contents"), TPrompter::Reply::Yes)
      .expect(QStringLiteral("final warning"), TPrompter::Reply::No);
  EXPECT_FALSE(data().clearDatabase());
  EXPECT_EQ(rows(), whole);
  // Refusing at the final warning does not write a back either, so nothing is restored before both
  // answers are Yes.
  EXPECT_FALSE(QFileInfo::exists(a));

  // b's name is taken on disk, so its stored bytes cannot go back: no clear.
  prompter.expect(QStringLiteral("delete the entire contents"), TPrompter::Reply::Yes)
      .expect(QStringLiteral("final warning"), TPrompter::Reply::Yes);
  EXPECT_FALSE(data().clearDatabase());
  // The last shown message must say the catalog was not cleared; it is printed if the check fails.
  EXPECT_TRUE(prompter.shown().last().contains(QStringLiteral("was not cleared")))
      << prompter.shown().last().toStdString();
  EXPECT_EQ(rows(), whole);
  // a's bytes are written back and its blob row is gone, yet the four tables keep their counts.
  EXPECT_EQ(TestFiles::read(a), QByteArray("bytes of a"));
  EXPECT_EQ(count("SELECT count(*) FROM vkl_file_blob"), 1);

  // A failure in the last table leaves every table as it was.
  ASSERT_TRUE(QFile::remove(b));
  // The temporary trigger makes any delete on vkl_path fail. rows() equal to whole afterwards
  // shows that deletes in the other tables were rolled back as well.
  ASSERT_TRUE(data().db().exec(QStringLiteral(
      "CREATE TEMP TRIGGER hold BEFORE DELETE ON main.vkl_path BEGIN SELECT RAISE(ABORT, 'held'); END")));
  prompter.expect(QStringLiteral("delete the entire contents"), TPrompter::Reply::Yes)
      .expect(QStringLiteral("final warning"), TPrompter::Reply::Yes);
  EXPECT_FALSE(data().clearDatabase());
  EXPECT_EQ(rows(), whole);
  // Dropping the trigger lets the last clear succeed.
  ASSERT_TRUE(data().db().exec(QStringLiteral("DROP TRIGGER temp.hold")));

  prompter.expect(QStringLiteral("delete the entire contents"), TPrompter::Reply::Yes)
      .expect(QStringLiteral("final warning"), TPrompter::Reply::Yes);
  EXPECT_TRUE(data().clearDatabase());
  // A successful clear also empties the blob and link tables, and b's stored bytes are back on
  // disk.
  EXPECT_EQ(rows() + count("SELECT count(*) FROM vkl_file_blob") + count("SELECT count(*) FROM vkl_link"), 0);
  EXPECT_EQ(TestFiles::read(b), QByteArray("bytes of b"));
}

// Renaming the drive of all folders of a volume reaches only folders whose
// volume is known; unknown volumes share nothing but the lack of a name.
TEST_F(PathRecords, DriveNameOfTheSameVolumeSkipsUnknownVolumes) {
  struct Case {
    const char* volume;
    bool shared;  // whether the other folder of that volume is renamed too
  };
  // Only a real volume name is shared. "*Untitled*", "ERROR" in either case, empty and a lone
  // space all count as unknown, so the other folder keeps "old".
  const Case cases[] = {{"HOLIDAY", true}, {"*Untitled*", false}, {"ERROR", false},
                        {"error", false},  {"", false},           {" ", false}};
  for (const Case& c : cases) {
    const QString volume = QString::fromLatin1(c.volume);
    const qint64 one = data().insertpath(QStringLiteral("/media/a/Pics"));
    const qint64 other = data().insertpath(QStringLiteral("/media/b/Pics"));
    // This folder has a different volume name, so it must never change.
    const qint64 elsewhere = data().insertpath(QStringLiteral("/media/c/Pics"));
    ASSERT_TRUE(
        data().db().execute(QStringLiteral("UPDATE vkl_path SET VolumeName = ?, DriveDisplayName = 'old' "
                                           "WHERE PathID IN (?, ?)"),
                            volume, one, other));
    ASSERT_TRUE(
        data().db().execute(QStringLiteral("UPDATE vkl_path SET VolumeName = 'OTHER', DriveDisplayName = "
                                           "'old' WHERE PathID = ?"),
                            elsewhere));
    // The third argument true asks for the name to be given to the other folders of the same
    // volume as well.
    ASSERT_TRUE(data().setDriveDisplayName(one, QStringLiteral("Summer stick"), true));
    const auto name = [this](qint64 id) {
      return data()
          .db()
          .queryValue(QStringLiteral("SELECT DriveDisplayName FROM vkl_path WHERE PathID = ?"), id)
          .toString();
    };
    EXPECT_EQ(name(one), QStringLiteral("Summer stick")) << c.volume;
    EXPECT_EQ(name(other), c.shared ? QStringLiteral("Summer stick") : QStringLiteral("old")) << c.volume;
    EXPECT_EQ(name(elsewhere), QStringLiteral("old")) << c.volume;
    // Each case deletes its three rows so the next case can insert the same paths.
    for (const qint64 id : {one, other, elsewhere})
      ASSERT_TRUE(data().deleteSourceDirectory(id, false, true));
  }
}
