/*
 * Exercises password sealing of a catalog through the data module, the cipher and the catalog file
 * opener. Each test creates a catalog through the fixture, fills it with the recognisable names of
 * kNames and seals it with encryptDatabase. It then restarts the module and reopens the catalog,
 * with a scripted prompt built by answers supplying the passwords. The checks compare row counts
 * across each step, search the folder's bytes for the names, and compare status codes. The
 * fixture's prompter gathers every message the module shows, and several tests read it to tell a
 * wrong password from damage or a busy file.
 */
#include "CatalogFixture.h"

#include "catalog/TCatalogCipher.h"
#include "catalog/TCatalogFile.h"
#include "catalog/TCatalogInfo.h"
#include "catalog/TCatalogSettingNames.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>

namespace {

using CatalogPassword = CatalogFixture;

// Distinctive names: finding any of them in the folder's bytes after sealing would mean plain text
// reached the disk.
const QStringList kNames = {QStringLiteral("Grandma-Birthday-1987"), QStringLiteral("Secret-Beach-Cove"),
                            QStringLiteral("Passport-Scan-Front"), QStringLiteral("Kinderfoto-Anna")};

// Adds one keyword and one file row per name; the suffix lets a second call add rows with other
// names. The ufold call reuses ?1, so the name is bound only once.
void insertNames(TdmCatalogData& data, const QString& suffix = {}) {
  for (const QString& base : kNames) {
    const QString name = base + suffix;
    ASSERT_TRUE(data.db().execute(QStringLiteral("INSERT INTO vkl_keyw (KeywordName, KeywordFold) VALUES (?1, ufold(?1))"), name).isOk());
    ASSERT_TRUE(data.db().execute(QStringLiteral("INSERT INTO vkl_file (Filename, Description) VALUES (?, ?)"),
                                  name + QStringLiteral(".jpg"), QStringLiteral("about ") + name).isOk());
  }
}

// The table name is pasted into the SQL text, so only fixed table names are passed here.
qint64 rows(TdmCatalogData& data, const char* table) {
  return data.db().queryValue(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table)).toLongLong();
}

// Every file of the catalog folder, as the disk holds it.
QMap<QString, QByteArray> folderBytes(const QString& dir) {
  QMap<QString, QByteArray> files;
  // QDir::Files lists only the files directly in the folder, so side files next to the data file
  // are searched as well.
  for (QDirIterator it(dir, QDir::Files); it.hasNext();) {
    const QString path = it.next();
    files.insert(path, TestFiles::read(path));
  }
  return files;
}

// Asks as a user would: the answers in order, then cancels.
TdmCatalogData::PasswordPrompt answers(QStringList replies, int* asked) {
  // The replies are captured by value and the counter by pointer. Every call advances *asked, even
  // past the last reply, so asked also counts the question that was cancelled: replies {"a"} give
  // "a", then nullopt, and asked ends at 2.
  return [replies, asked](const QString& caption) -> std::optional<QString> {
    // Every question must carry this caption.
    EXPECT_EQ(caption, QStringLiteral("Password Dialog"));
    const int index = (*asked)++;
    if (index >= replies.size()) return std::nullopt;
    return replies[index];
  };
}

// Sets, changes and removes the password in turn. Rows added after sealing double both counts,
// which the later checks expect as 2 * files and 2 * keywords.
TEST_F(CatalogPassword, SetChangeAndRemoveKeepEveryRowAndShowNoNameOnDisk) {
  create();
  insertNames(data());
  const qint64 files = rows(data(), "vkl_file");
  const qint64 keywords = rows(data(), "vkl_keyw");
  const QString file = TCatalogFile::dataFilePath(catalogDir());

  ASSERT_TRUE(data().encryptDatabase(QStringLiteral("first one"))) << prompter.messages().join(u'\n').toStdString();
  EXPECT_TRUE(data().dbRecord().encrypted);
  EXPECT_TRUE(TCatalogCipher::isSealed(file));
  EXPECT_EQ(rows(data(), "vkl_file"), files);
  insertNames(data(), QStringLiteral(" again"));  // written through the sealed log as well
  // The module is shut down before the folder is read, so the byte search sees the files as left
  // at close.
  data().shutdown();
  for (const auto& [path, bytes] : folderBytes(catalogDir()).asKeyValueRange())
    for (const QString& name : kNames) EXPECT_EQ(bytes.indexOf(name.toUtf8()), -1) << name.toStdString() << " in " << path.toStdString();
  // The strings tool runs over the data file only where it is installed; without it, the byte
  // search above is the only check.
  if (const QString strings = QStandardPaths::findExecutable(QStringLiteral("strings")); !strings.isEmpty()) {
    QProcess run;
    run.start(strings, {QStringLiteral("-a"), file});
    ASSERT_TRUE(run.waitForFinished());
    const QByteArray found = run.readAllStandardOutput();
    for (const QString& name : kNames) EXPECT_FALSE(found.contains(name.toUtf8())) << name.toStdString();
  }
  // Dropping the module makes the next data() open the catalog afresh, so the password must be
  // asked for.
  restart();

  // The new password opens it; after a change the old one no longer does.
  int asked = 0;
  data().setPasswordPrompt(answers({QStringLiteral("first one")}, &asked));
  ASSERT_TRUE(data().loadDatabase(catalogDir()));
  EXPECT_EQ(rows(data(), "vkl_file"), 2 * files);
  ASSERT_TRUE(data().encryptDatabase(QStringLiteral("second")));
  EXPECT_EQ(rows(data(), "vkl_keyw"), 2 * keywords);
  restart();
  asked = 0;
  // After the change to "second", the first reply is refused and the second accepted, so asked is
  // 2 and no failure message appears.
  data().setPasswordPrompt(answers({QStringLiteral("first one"), QStringLiteral("second")}, &asked));
  ASSERT_TRUE(data().loadDatabase(catalogDir()));
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join(u'\n').toStdString();

  // Removed: a plain catalog again, every row kept, no password asked.
  ASSERT_TRUE(data().encryptDatabase(QString()));
  // An empty password passed to encryptDatabase takes the seal off.
  EXPECT_FALSE(data().dbRecord().encrypted);
  EXPECT_FALSE(TCatalogCipher::isSealed(file));
  restart();
  asked = 0;
  // With no replies, any question would be cancelled, so asked staying 0 shows that none was
  // asked.
  data().setPasswordPrompt(answers({}, &asked));
  ASSERT_TRUE(data().loadDatabase(catalogDir()));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(rows(data(), "vkl_file"), 2 * files);
  EXPECT_EQ(rows(data(), "vkl_keyw"), 2 * keywords);
  EXPECT_TRUE(TCatalogFile::integrityCheck(data().db()).isOk());
  // No file matching *.reseal* may remain in the folder after the changes.
  EXPECT_EQ(QDir(catalogDir()).entryList({QStringLiteral("*.reseal*")}, QDir::Files), QStringList());
}

TEST_F(CatalogPassword, AWrongPasswordFailsCleanlyAndTouchesNothing) {
  create();
  insertNames(data());
  ASSERT_TRUE(data().encryptDatabase(QStringLiteral("right")));
  restart();
  const auto before = folderBytes(catalogDir());

  int asked = 0;
  // "Right" and "right " differ from "right" in case and in a trailing space, so all three replies
  // fail.
  data().setPasswordPrompt(answers({QStringLiteral("wrong"), QStringLiteral("Right"), QStringLiteral("right ")}, &asked));
  EXPECT_FALSE(data().loadDatabase(catalogDir()));
  EXPECT_FALSE(data().active());
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(prompter.messages(),
            QStringList{QStringLiteral("You failed to enter the correct password.  The database cannot be opened!")});
  EXPECT_EQ(folderBytes(catalogDir()), before);
  // Without a way to ask, it fails the same way, and so does a plain opening.
  TSqlDatabase db;
  // With empty options there is no password to offer, and the sealed file reports Locked rather
  // than Corrupt.
  EXPECT_EQ(TCatalogFile::open(db, catalogDir(), {}).code(), TStatus::Code::Locked);
  EXPECT_EQ(folderBytes(catalogDir()), before);
}

// A byte of the header flipped on disk is damage, whatever the password:
// never "not correct", which would send the user hunting for another one.
TEST_F(CatalogPassword, AFlippedHeaderByteIsDamageNotAWrongPassword) {
  create();
  insertNames(data());
  ASSERT_TRUE(data().encryptDatabase(QStringLiteral("right")));
  restart();
  const QString file = TCatalogFile::dataFilePath(catalogDir());
  for (const qint64 offset : {40, 47, 60, 90}) {  // salt, salt, check nonce, check tag
    // Each pass restores these bytes at its end, so every offset is tried on an otherwise
    // undamaged file.
    const QByteArray sound = TestFiles::read(file);
    QByteArray flipped = sound;
    // XOR with 0x10 flips a single bit of that byte.
    flipped[offset] = static_cast<char>(flipped[offset] ^ 0x10);
    TestFiles::write(file, flipped);
    TStatus status;
    EXPECT_EQ(TCatalogCipher::unlock(file, "right", &status), nullptr);
    // The status must say Corrupt even though the password is right, so that damage is never
    // reported as a wrong password.
    EXPECT_EQ(status.code(), TStatus::Code::Corrupt) << offset << ": " << status.message().toStdString();
    EXPECT_TRUE(status.message().contains(QStringLiteral("damaged"))) << status.message().toStdString();
    TSqlDatabase db;
    EXPECT_EQ(TCatalogFile::open(db, catalogDir(), {}).code(), TStatus::Code::Corrupt) << offset;
    TestFiles::write(file, sound);
  }
  TStatus status;
  // Once the bytes are restored the right password unlocks again, which shows that each restore
  // was exact.
  EXPECT_NE(TCatalogCipher::unlock(file, "right", &status), nullptr) << status.message().toStdString();
}

// Another program opening the catalog while its password changes is told
// so, and neither reads the file about to be replaced nor takes it read-only.
TEST_F(CatalogPassword, ACatalogBeingResealedSaysSoToOtherOpeners) {
  create();
  insertNames(data());
  ASSERT_TRUE(data().encryptDatabase(QStringLiteral("right")));
  (void)data().closeAll();
  const QString file = TCatalogFile::dataFilePath(catalogDir());
  TStatus status;
  const TCatalogCipher::KeyPtr next = TCatalogCipher::newKey("next", &status);
  ASSERT_NE(next, nullptr) << status.message().toStdString();
  bool tried = false;
  // reseal reports each step by name; the checks run only at "Checking the new file". At that
  // step, a plain open and a second data module must both be turned away.
  ASSERT_TRUE(TCatalogCipher::reseal(file, next, [&](const QString& step) {
                if (step != QStringLiteral("Checking the new file")) return;
                tried = true;
                TSqlDatabase db;
                const TStatus opened = TCatalogFile::open(db, catalogDir(), {});
                // Busy, not Locked or Corrupt, and with a message naming the reseal.
                EXPECT_EQ(opened.code(), TStatus::Code::Busy);
                EXPECT_TRUE(opened.message().contains(QStringLiteral("being re-sealed"))) << opened.message().toStdString();
                TScriptedPrompter other;
                // A second module shares settings, progress and paths but has its own prompter, so
                // its one message can be checked on its own.
                TdmCatalogData second(settings, other, progress, paths);
                EXPECT_FALSE(second.loadDatabase(catalogDir()));
                EXPECT_FALSE(second.active());
                ASSERT_EQ(other.messages().size(), 1) << other.messages().join(u'\n').toStdString();
                EXPECT_TRUE(other.messages().first().contains(QStringLiteral("try again"))) << other.messages().first().toStdString();
              }).isOk());
  // Guards against the step name never being reported, which would let the checks above pass
  // unrun.
  EXPECT_TRUE(tried);
  ASSERT_TRUE(data().loadDatabase(catalogDir())) << prompter.messages().join(u'\n').toStdString();
  EXPECT_EQ(rows(data(), "vkl_file"), kNames.size());
}

TEST_F(CatalogPassword, ThreeAttemptsThenTemperamentalEndsTheProgram) {
  create();
  ASSERT_TRUE(data().encryptDatabase(QStringLiteral("right")));
  restart();
  const struct {
    const char* what;
    bool temperamental;
    QStringList replies;  // then Cancel
    int asked;
    bool failureShown;
    bool ends;
  } cases[] = {
      {"three wrong, temperamental", true, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 3, true, true},
      {"three wrong", false, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 3, true, false},
      {"cancelled, temperamental", true, {QStringLiteral("a")}, 2, false, false},
      {"right at the third", true, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("right")}, 3, false, false},
  };
  const QString failure = QStringLiteral("You failed to enter the correct password.  The database cannot be opened!");
  for (const auto& c : cases) {
    // The prompter keeps messages across cases, so failures are counted relative to the count
    // before this case.
    const qsizetype failuresBefore = prompter.messages().count(failure);
    settings.writeBool({}, QString::fromLatin1(TCatalogSettingNames::kTemperamental), c.temperamental);
    int asked = 0;
    data().setPasswordPrompt(answers(c.replies, &asked));
    int terminate = 0;
    // The connection goes away with the module at restart(), so each case counts only its own
    // signals.
    QObject::connect(&data(), &TdmCatalogData::terminateRequested, [&terminate] { ++terminate; });
    // The /db: argument names the catalog folder, as a command line would.
    const bool opened = data().dmCatalogDataCreate({QStringLiteral("/db:") + catalogDir()});
    // Only the case whose third reply is "right" opens the catalog. A cancel after one wrong reply
    // shows no failure and ends nothing, even when temperamental.
    EXPECT_EQ(opened, c.replies.size() == 3 && c.replies.last() == QStringLiteral("right")) << c.what;
    EXPECT_EQ(asked, c.asked) << c.what;
    EXPECT_EQ(prompter.messages().count(failure) - failuresBefore, c.failureShown ? 1 : 0) << c.what;
    EXPECT_EQ(terminate, c.ends ? 1 : 0) << c.what;
    EXPECT_EQ(data().applicationClosing(), c.ends) << c.what;
    restart();
  }
}

// Maintenance writes new files: they are sealed with the same key, or the
// password would silently come off.
TEST_F(CatalogPassword, OptimiseAndRepairKeepTheCatalogSealed) {
  create();
  insertNames(data());
  ASSERT_TRUE(data().encryptDatabase(QStringLiteral("pw")));
  const QString file = TCatalogFile::dataFilePath(catalogDir());
  const qint64 files = rows(data(), "vkl_file");
  ASSERT_TRUE(data().optimiseDatabase(false)) << prompter.messages().join(u'\n').toStdString();
  EXPECT_TRUE(TCatalogCipher::isSealed(file));
  EXPECT_EQ(rows(data(), "vkl_file"), files);

  // A damaged page of the keyword index: the repair rebuilds from the rows.
  const qint64 page = data().db().queryValue(QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'vkl_keyw'")).toLongLong();
  // The index root must be a page after the first, or the offset below would not point into it.
  ASSERT_GT(page, 1);
  data().shutdown();
  restart();
  QByteArray bytes = TestFiles::read(file);
  // Works the byte from the root page number: for page 3 it is 4096 + 2 * 4096 + 100 = 12388.
  const qsizetype at = 4096 + (page - 1) * 4096 + 100;
  bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
  QFile::remove(file);
  TestFiles::write(file, bytes);

  int asked = 0;
  // Two copies of the password allow for two questions before the prompt cancels.
  data().setPasswordPrompt(answers({QStringLiteral("pw"), QStringLiteral("pw")}, &asked));
  ASSERT_TRUE(data().loadDatabase(catalogDir()));
  // The flipped byte shows up as a failed integrity check after loading.
  EXPECT_FALSE(TCatalogFile::integrityCheck(data().db()).isOk());
  // The repair question is answered Yes, so repairDatabase proceeds.
  prompter.expect(QStringLiteral("Do you want to repair"), TPrompter::Reply::Yes);
  ASSERT_TRUE(data().repairDatabase(true)) << prompter.messages().join(u'\n').toStdString();
  EXPECT_TRUE(TCatalogCipher::isSealed(file));
  EXPECT_TRUE(TCatalogFile::integrityCheck(data().db()).isOk());
  EXPECT_EQ(rows(data(), "vkl_file"), files);
  // The keyword count returns to kNames.size(), the count before damage, since no keywords were
  // added after sealing.
  EXPECT_EQ(rows(data(), "vkl_keyw"), kNames.size());
}

// Looking whether a catalog is sealed must not cost an open connection its
// locks: another process closing the same catalog would then checkpoint and
// remove the log under it, and what this process commits next would reach
// nobody else.
TEST_F(CatalogPassword, LookingForTheSealKeepsTheLocksOfAnOpenConnection) {
  const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
  // Without the sqlite3 shell this test fails instead of being skipped.
  ASSERT_FALSE(shell.isEmpty()) << "the sqlite3 shell is not installed";
  create();
  const QString file = TCatalogFile::dataFilePath(catalogDir());
  const auto countElsewhere = [&] {
    QProcess other;
    // A separate process counts the rows; NOT INDEXED makes it read the table itself.
    other.start(shell, {file, QStringLiteral("SELECT count(*) FROM vkl_keyw NOT INDEXED")});
    EXPECT_TRUE(other.waitForFinished(10000));
    return other.readAllStandardOutput().trimmed().toLongLong();
  };
  insertNames(data());
  // isSealed and inspect both run while the module's connection is still open.
  EXPECT_FALSE(TCatalogCipher::isSealed(file));
  TCatalogInfo info;
  ASSERT_TRUE(TCatalogInfo::inspect(catalogDir(), info).isOk());
  // The other process sees the rows committed before the checks.
  EXPECT_EQ(countElsewhere(), kNames.size());
  // The log file remains after the other process has closed.
  EXPECT_TRUE(QFileInfo::exists(file + QStringLiteral("-wal")));
  insertNames(data(), QStringLiteral("-later"));
  // Rows committed after the checks also reach the other process, so the open connection still
  // holds its locks.
  EXPECT_EQ(countElsewhere(), 2 * kNames.size());
}

}  // namespace
