/*
 * Tests duplicate detection in the catalog data module. Checksums group entries, but grouping and
 * deletion also look at content: colliding checksums split by bytes, and one file reached under
 * two names is a reference whose file is never deleted. The fixture turns the check at insertion
 * off so duplicates can be inserted. findDuplicateFiles then walks each group and asks the
 * scripted dialogs, whose queued answers decide which entry and which file go. Later tests cover
 * the insertion check with digests, migration from the layout without digests, and the prompter
 * dialog's separate deletion question.
 */
#include "RecordsFixture.h"

#include "catalog/TCatalogSchema.h"
#include "common/TSqlDatabase.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

#include <unistd.h>

namespace {

// Every body is a fixed word followed by one word twice: the XOR checksum
// and the size are those of the fixed word for all of them.
QByteArray colliding(char word) { return QByteArray("fixedwrd") + QByteArray(8, word) + QByteArray(8, word); }

}  // namespace

class Duplicates : public RecordsFixture {
protected:
  // These tests catalogue duplicates on purpose, to find them afterwards:
  // the check at insertion (on by default) is switched off unless a test
  // switches it on again.
  void SetUp() override {
    RecordsFixture::SetUp();
    setting(TRecordSettingNames::kCheckCheckSumOnInsert, false);
  }
  static TRecordDialogs::DuplicateAnswer answer(TModalResult result, bool deleteFile = false) {
    // The third member is false in every answer these tests give; only the result and the delete
    // box vary.
    return {result, deleteFile, false};
  }
};

TEST_F(Duplicates, IdenticalFilesInTwoFoldersFormOneGroup) {
  // A file deleted here goes to the wastebasket of the test's home, so it
  // lives on the home's file system.
  QTemporaryDir local(QDir::homePath() + QStringLiteral("/duplicates-XXXXXX"));
  ASSERT_TRUE(local.isValid());
  // Returns the full path, so the file can be inserted and later checked on disk.
  const auto at = [&](const char* name, const QByteArray& bytes) {
    const QString path = local.filePath(QString::fromLatin1(name));
    TestFiles::write(path, bytes);
    return path;
  };
  const QString first = at("one/a.jpg", "same bytes");
  const QString second = at("two/b.jpg", "same bytes");
  const qint64 a = insert(first);
  const qint64 b = insert(second);
  (void)insert(at("two/other.jpg", "other bytes"));
  (void)insert(at("two/empty.jpg", ""));
  (void)insert(at("one/empty.jpg", ""));
  ASSERT_TRUE(data().createCheckSums());
  // The two empty files share size and checksum, yet the only group is {a, b}: empty files form no
  // group, and "other bytes" matches nothing.
  EXPECT_EQ(data().duplicateGroups(), (QList<QList<qint64>>{{a, b}}));

  // No: the lower FileID's entry goes; the box was ticked, so its file goes too.
  dialogs.duplicateAnswers = {answer(TModalResult::No, true)};
  // One answer is queued because the single pair gives one question.
  ASSERT_TRUE(data().findDuplicateFiles());
  ASSERT_EQ(dialogs.duplicates.size(), 1);
  // The question's first file belongs to the lower FileID, the entry that goes on No.
  EXPECT_EQ(dialogs.duplicates[0].first, first);
  EXPECT_TRUE(dialogs.duplicates[0].lowerLine.contains(QStringLiteral("Resembles this file")));
  // The dialog opens unticked; the tick comes only from the queued answer.
  EXPECT_FALSE(dialogs.duplicates[0].deleteChecked) << "deleting is not ticked in advance";
  EXPECT_FALSE(data().fileEntry(a).has_value());
  EXPECT_TRUE(data().fileEntry(b).has_value());
  EXPECT_FALSE(QFileInfo::exists(first));
  EXPECT_TRUE(QFileInfo::exists(second));
  // In the wastebasket, not somewhere else.
  const QDir info(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/info"));
  bool trashed = false;
  for (const QString& entry : info.entryList({QStringLiteral("*.trashinfo")}, QDir::Files))
    trashed = trashed || TestFiles::read(info.filePath(entry)).contains(first.toUtf8());
  EXPECT_TRUE(trashed);
}

TEST_F(Duplicates, AfterNoTheGroupGoesOnWithTheKeptEntry) {
  const qint64 a = insert(file(QStringLiteral("one/a.jpg"), "same"));
  const qint64 b = insert(file(QStringLiteral("two/b.jpg"), "same"));
  const qint64 c = insert(file(QStringLiteral("three/c.jpg"), "same"));
  // Three equal files form one group, answered pair by pair. No removes a; the group then goes on
  // pairing the kept b with c, and Yes keeps both.
  dialogs.duplicateAnswers = {answer(TModalResult::No), answer(TModalResult::Yes)};
  ASSERT_TRUE(data().findDuplicateFiles());
  ASSERT_EQ(dialogs.duplicates.size(), 2);
  EXPECT_EQ(dialogs.duplicates[1].first, home.file(QStringLiteral("two/b.jpg")));
  EXPECT_EQ(dialogs.duplicates[1].second, home.file(QStringLiteral("three/c.jpg")));
  EXPECT_FALSE(data().fileEntry(a).has_value());
  EXPECT_TRUE(data().fileEntry(b) && data().fileEntry(c));
}

TEST_F(Duplicates, TwoEntriesForOneFileAreReferencesNeverDeleted) {
  const QString real = file(QStringLiteral("real/a.jpg"), "bytes");
  // QFile::link makes a symbolic link, so alias/a.jpg and real/a.jpg are one file under two names.
  ASSERT_TRUE(QFile::link(home.file(QStringLiteral("real")), home.file(QStringLiteral("alias"))));
  const qint64 first = insert(real);
  const qint64 second = insert(home.file(QStringLiteral("alias/a.jpg")));
  // The alias's entry must come later, so the first entry has the lower FileID, the one No
  // removes.
  ASSERT_GT(second, first);
  dialogs.duplicateAnswers = {answer(TModalResult::No, true)};
  ASSERT_TRUE(data().findDuplicateFiles());
  ASSERT_EQ(dialogs.duplicates.size(), 1);
  EXPECT_EQ(dialogs.duplicates[0].upperLine, QStringLiteral("The following reference in your database:"));
  EXPECT_FALSE(dialogs.duplicates[0].deleteChecked);
  // Deletion is neither ticked nor allowed for a reference, so the ticked answer only drops the
  // entry and the bytes stay.
  EXPECT_FALSE(dialogs.duplicates[0].deleteAllowed);
  EXPECT_FALSE(data().fileEntry(first).has_value());
  EXPECT_EQ(TestFiles::read(real), QByteArray("bytes"));
}

TEST_F(Duplicates, EqualChecksumsWithOtherBytesAreNeverOffered) {
  (void)insert(file(QStringLiteral("one/a.jpg"), QByteArray("abcd")));
  (void)insert(file(QStringLiteral("two/b.jpg"), QByteArray("abcd\0\0\0\0", 8)));
  // "abcd" and "abcd" followed by four zero bytes get one checksum, as the distinct count shows.
  // Their sizes (4 against 8) and their bytes differ, so no group forms.
  ASSERT_TRUE(data().createCheckSums());
  EXPECT_EQ(count("SELECT count(DISTINCT FileChecksum) FROM vkl_file"), 1);
  EXPECT_TRUE(data().duplicateGroups().isEmpty());
  ASSERT_TRUE(data().findDuplicateFiles());
  EXPECT_TRUE(dialogs.duplicates.isEmpty());
  EXPECT_TRUE(prompter.messages().last().contains(QStringLiteral("No duplicate files were found")));
  // Even when asked directly, the file with other bytes is not deleted.
  dialogs.duplicateAnswers = {answer(TModalResult::No, true)};
  // The call still returns the dialog's No, so a caller sees the answer even though no file was
  // deleted.
  EXPECT_EQ(data().showDuplicateFileDialog(home.file(QStringLiteral("one/a.jpg")), home.file(QStringLiteral("two/b.jpg")), true),
            TModalResult::No);
  EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("one/a.jpg"))));
}

TEST_F(Duplicates, CollidingChecksumsSplitByContentAndOneFileUnderTwoNamesJoins) {
  (void)insert(file(QStringLiteral("c/x.jpg"), colliding('x')));
  const qint64 y = insert(file(QStringLiteral("c/y.jpg"), colliding('y')));
  (void)insert(file(QStringLiteral("c/z.jpg"), colliding('z')));
  const qint64 y2 = insert(file(QStringLiteral("d/y.jpg"), colliding('y')));
  // Identical files in three folders, and a hard link to one of them.
  const QByteArray same("the very same picture");
  const qint64 one = insert(file(QStringLiteral("one/s.jpg"), same));
  const qint64 two = insert(file(QStringLiteral("two/s.jpg"), same));
  const qint64 three = insert(file(QStringLiteral("three/s.jpg"), same));
  // ::link makes a hard link, so link.jpg shares its bytes with one/s.jpg and, unlike the symbolic
  // link case, is grouped with the copies.
  ASSERT_EQ(::link(QFile::encodeName(home.file(QStringLiteral("one/s.jpg"))).constData(),
                   QFile::encodeName(home.file(QStringLiteral("one/link.jpg"))).constData()),
            0);
  const qint64 linked = insert(home.file(QStringLiteral("one/link.jpg")));
  ASSERT_TRUE(data().createCheckSums());
  // Every colliding body is 8 + 8 + 8 = 24 bytes with one checksum, so only content tells x, y and
  // z apart.
  ASSERT_EQ(count("SELECT count(DISTINCT FileChecksum) FROM vkl_file WHERE FileSize = 24"), 1);

  QList<QList<qint64>> groups = data().duplicateGroups();
  // Sorted so the comparison does not depend on the order in which duplicateGroups returns the
  // groups.
  std::sort(groups.begin(), groups.end());
  // x and z match nothing and form no group; y and y2 pair by content; the hard link joins the
  // three copies.
  EXPECT_EQ(groups, (QList<QList<qint64>>{{y, y2}, {one, two, three, linked}}));
}

TEST_F(Duplicates, InsertingADuplicateAsks) {
  setting(TRecordSettingNames::kCheckCheckSumOnInsert, true);
  (void)insert(file(QStringLiteral("one/a.jpg"), "same"));
  dialogs.duplicateAnswers = {answer(TModalResult::No)};
  const QString copy = file(QStringLiteral("two/b.jpg"), "same");
  (void)data().insertpath(home.file(QStringLiteral("two/")));
  EXPECT_FALSE(data().insertFileIntoDB(copy));
  // This tells the false return of a declined duplicate apart from other failures.
  EXPECT_TRUE(data().insertionRejectedAsDuplicate());
  EXPECT_EQ(dialogs.duplicates[0].upperLine, QStringLiteral("The following file already exists in your database:"));
  EXPECT_EQ(count("SELECT count(*) FROM vkl_file"), 1);
  // Declining leaves the copy on disk and adds no row.
  EXPECT_TRUE(QFileInfo::exists(copy));
  // Yes inserts the same file anyway, giving a second row.
  dialogs.duplicateAnswers = {answer(TModalResult::Yes)};
  EXPECT_TRUE(data().insertFileIntoDB(copy));
  EXPECT_EQ(count("SELECT count(*) FROM vkl_file"), 2);
}

TEST_F(Duplicates, AtInsertionCollidingChecksumsAreToldApartByTheirDigests) {
  setting(TRecordSettingNames::kCheckCheckSumOnInsert, true);
  (void)insert(file(QStringLiteral("c/x.jpg"), colliding('x')));
  (void)insert(file(QStringLiteral("c/alone.jpg"), "nothing shares this checksum"));
  // No checksum is shared yet, so no digest is stored: digests are made only when checksums
  // collide.
  EXPECT_EQ(count("SELECT count(*) FROM vkl_file WHERE FileDigest IS NOT NULL"), 0) << "nothing collided: nothing read twice";
  (void)insert(file(QStringLiteral("c/y.jpg"), colliding('y')));
  (void)insert(file(QStringLiteral("c/z.jpg"), colliding('z')));
  EXPECT_TRUE(dialogs.duplicates.isEmpty());
  // y and z collide with x, so all three now have digests; since the digests differ, no dialog
  // appears.
  EXPECT_EQ(count("SELECT count(*) FROM vkl_file WHERE FileDigest IS NOT NULL"), 3);

  dialogs.duplicateAnswers = {answer(TModalResult::No)};
  const QString copy = file(QStringLiteral("d/y.jpg"), colliding('y'));
  (void)data().insertpath(home.file(QStringLiteral("d/")));
  EXPECT_FALSE(data().insertFileIntoDB(copy));
  ASSERT_EQ(dialogs.duplicates.size(), 1);
  // The new d/y.jpg is matched by digest to c/y.jpg, not to x or z, which share its checksum.
  EXPECT_EQ(dialogs.duplicates[0].second, home.file(QStringLiteral("c/y.jpg")));

  // A digest kept for a file that has changed since is no verdict: the
  // bytes are compared.
  TestFiles::write(home.file(QStringLiteral("c/x.jpg")), colliding('w'));
  // The stored digest of c/x.jpg belongs to its old bytes. Comparing the new copy with the
  // rewritten file finds no match, so insertion goes ahead without another question.
  EXPECT_TRUE(data().insertFileIntoDB(file(QStringLiteral("d/x.jpg"), colliding('x'))));
  EXPECT_EQ(dialogs.duplicates.size(), 1);
}

// The layout before digests: no FileDigest column, the checksum index alone.
TEST_F(Duplicates, ACatalogOfThePreviousLayoutMovesOnWithEveryEntry) {
  const qint64 x = insert(file(QStringLiteral("c/x.jpg"), colliding('x')));
  (void)insert(file(QStringLiteral("c/y.jpg"), colliding('y')));
  ASSERT_TRUE(data().assignDescriptionToFileid(x, QStringLiteral("kept"), false));
  ASSERT_TRUE(data().createCheckSums());
  // One string of every row's id, name, checksum, size and description, used to prove the
  // migration leaves each entry unchanged.
  const char* const rows = "SELECT group_concat(FileID || Filename || FileChecksum || FileSize || coalesce(Description, ''), '|')"
                           " FROM vkl_file";
  const QString before = data().db().queryValue(QString::fromLatin1(rows)).toString();
  (void)data().closeAll();
  {
    TSqlDatabase db;
    ASSERT_TRUE(db.open(home.file(QStringLiteral("cat/vkl_file.dat"))).isOk());
    // Rebuilds the earlier layout by hand: drops the digest index and column, restores the plain
    // checksum index, and stamps user_version back to 5.
    ASSERT_TRUE(db.exec(QStringLiteral("DROP INDEX ByChecksumDigest; ALTER TABLE vkl_file DROP COLUMN FileDigest;"
                                       " CREATE INDEX ByChecksum ON vkl_file(FileChecksum); PRAGMA user_version = 5"))
                    .isOk());
  }
  // Loading runs the migration. Afterwards the version is current, the rows match, the old index
  // is replaced by the digest index, and the integrity check reports nothing but ok.
  ASSERT_TRUE(data().loadDatabase(catalogDir())) << prompter.messages().join(u'\n').toStdString();
  EXPECT_EQ(count("PRAGMA user_version"), TCatalogSchema::kVersion);
  EXPECT_EQ(data().db().queryValue(QString::fromLatin1(rows)).toString(), before);
  EXPECT_EQ(count("SELECT count(*) FROM sqlite_schema WHERE name = 'ByChecksum'"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM sqlite_schema WHERE name = 'ByChecksumDigest'"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'"), 0);

  // The migrated entries take part in the check at insertion.
  setting(TRecordSettingNames::kCheckCheckSumOnInsert, true);
  dialogs.duplicateAnswers = {answer(TModalResult::No)};
  (void)data().insertpath(home.file(QStringLiteral("d/")));
  // The copy of x is caught against the migrated c/x.jpg, though that entry had no digest column
  // when it was made.
  EXPECT_FALSE(data().insertFileIntoDB(file(QStringLiteral("d/x.jpg"), colliding('x'))));
  ASSERT_EQ(dialogs.duplicates.size(), 1);
  EXPECT_EQ(dialogs.duplicates[0].second, home.file(QStringLiteral("c/x.jpg")));
}

TEST_F(Duplicates, RebuildRecomputesEveryChecksum) {
  const QString name = file(QStringLiteral("one/a.jpg"), "abcdefgh");
  const qint64 id = insert(name);
  // Every checksum is set to a wrong value, so the rebuild has to recompute it rather than keep
  // it.
  ASSERT_TRUE(data().db().execute(QStringLiteral("UPDATE vkl_file SET FileChecksum = 42")));
  ASSERT_TRUE(data().rebuildChecksums());
  EXPECT_EQ(data().fileEntry(id)->FileChecksum, data().generateFileCheckSum(name));
  // findDuplicateFile returns the name of an entry with that checksum; passing the entry's own id
  // excludes it and gives an empty name.
  EXPECT_EQ(data().findDuplicateFile(data().generateFileCheckSum(name)), name);
  EXPECT_TRUE(data().findDuplicateFile(data().generateFileCheckSum(name), id).isEmpty());
}

// Without the dialog's box, trashing the duplicate is a question of its own,
// asked only after "No", and settled beforehand only by an explicit choice.
TEST(TPrompterRecordDialogs, DeletionIsItsOwnQuestion) {
  using Policy = TPrompterRecordDialogs::DeleteDuplicates;
  struct Case {
    Policy policy;
    TPrompter::Reply keep;               // the answer to "insert it?"
    const char* deletionAsked;           // nullptr: no deletion question
    TPrompter::Reply deletion;
    bool deleted;
  };
  // Under Ask, deletion is asked only after No. Always deletes without asking, Never keeps the
  // file, and a Yes to inserting never asks about deletion.
  const Case cases[] = {
      {Policy::Ask, TPrompter::Reply::No, "to the trash?", TPrompter::Reply::Yes, true},
      {Policy::Ask, TPrompter::Reply::No, "to the trash?", TPrompter::Reply::No, false},
      {Policy::Ask, TPrompter::Reply::Yes, nullptr, TPrompter::Reply::Yes, false},
      {Policy::Always, TPrompter::Reply::No, nullptr, TPrompter::Reply::Yes, true},
      {Policy::Never, TPrompter::Reply::No, nullptr, TPrompter::Reply::Yes, false},
  };
  for (const Case& c : cases) {
    TScriptedPrompter prompter;
    // The scripted prompter answers each expected text in the order it was given.
    prompter.expect(QStringLiteral("Are you sure you want to insert it?"), c.keep);
    if (c.deletionAsked) prompter.expect(QString::fromLatin1(c.deletionAsked), c.deletion);
    TPrompterRecordDialogs dialogs(prompter, c.policy);
    TRecordDialogs::DuplicateQuestion question;
    question.first = QStringLiteral("/pics/new.jpg");
    question.second = QStringLiteral("/pics/old.jpg");
    question.lowerLine = QStringLiteral("It resembles the file you are inserting.  Are you sure you want to insert it?");
    // Ticked and allowed in the question, yet no box is offered: the prompter text never mentions
    // "If checked", and only the policy and the replies decide.
    question.deleteChecked = question.deleteAllowed = true;
    const TRecordDialogs::DuplicateAnswer answer = dialogs.askDuplicate(question);
    EXPECT_EQ(answer.deleteFile, c.deleted) << static_cast<int>(c.policy) << " " << static_cast<int>(c.keep);
    EXPECT_FALSE(prompter.shown().join(u'\n').contains(QStringLiteral("If checked")));
  }
}
