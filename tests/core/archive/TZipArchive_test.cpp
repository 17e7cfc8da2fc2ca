/*
 * Tests TZipArchive against archives built here with libzip, so each fixture holds exactly the
 * entries, modes and encryption listed, hostile names included. An archive is listed, extracted
 * into a target folder, has entries removed and has files added; extracting and adding report to a
 * progress object and ask a scripted prompter, and an Overwrite mode decides what becomes of
 * existing files. Each result carries a status plus the names done and skipped, and a recursive
 * listing of the disk afterwards shows nothing was written outside the target, no links were made,
 * and failed or cancelled work left nothing behind.
 */
#include "archive/TZipArchive.h"

#include "TScriptedPrompter.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// One entry of a fixture archive.
struct Member {
  // Raw name bytes, stored without any change of encoding.
  QByteArray name;
  QByteArray data;
  // Unix mode including the file-type bits; S_IFLNK makes the entry a symbolic link whose data is
  // the link's target.
  quint32 mode = S_IFREG | 0644;
  // ZIP_EM_NONE leaves the entry unencrypted; any other method uses password.
  zip_uint16_t encryption = ZIP_EM_NONE;
  const char* password = nullptr;
};

// Writes an archive with libzip, exactly as listed (hostile names included).
void makeZip(const QString& path, const QList<Member>& members) {
  int error = 0;
  // ZIP_TRUNCATE starts from an empty archive even if the file already exists.
  zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(zip, nullptr);
  for (const Member& m : members) {
    // The last argument 0 means libzip does not free the buffer; the data stays alive in members
    // until zip_close reads it.
    zip_source_t* source = zip_source_buffer(zip, m.data.constData(), static_cast<zip_uint64_t>(m.data.size()), 0);
    const zip_int64_t index = m.name.endsWith('/') ? zip_dir_add(zip, m.name.constData(), ZIP_FL_ENC_RAW)
                                                   : zip_file_add(zip, m.name.constData(), source, ZIP_FL_ENC_RAW);
    // A folder entry takes no source, so the unused one is freed here; a file entry's source
    // belongs to the archive once zip_file_add succeeds.
    if (m.name.endsWith('/')) zip_source_free(source);
    ASSERT_GE(index, 0) << m.name.constData();
    const auto at = static_cast<zip_uint64_t>(index);
    // The Unix mode goes in the upper 16 bits of the external attributes, where readers look for
    // it when the host system is Unix.
    ASSERT_EQ(zip_file_set_external_attributes(zip, at, 0, ZIP_OPSYS_UNIX, m.mode << 16), 0);
    if (m.encryption != ZIP_EM_NONE) {
      ASSERT_EQ(zip_file_set_encryption(zip, at, m.encryption, m.password), 0);
    }
  }
  // libzip writes the changes only at zip_close, so a write failure shows up here.
  ASSERT_EQ(zip_close(zip), 0) << zip_strerror(zip);
}

// Entry names in the order list returns them, failing the calling test if listing fails.
QStringList names(const TZipArchive& archive) {
  QList<TZipEntry> entries;
  EXPECT_TRUE(archive.list(entries));
  QStringList result;
  for (const TZipEntry& e : entries) result.append(e.name);
  return result;
}

// Relative paths of everything under folder, hidden and system entries included, depth first;
// linked folders are listed but not entered, so a link leading out of the tree cannot pull outside
// files into the listing.
QStringList tree(const QString& folder) {
  QStringList result;
  const QDir root(folder);
  for (const QFileInfo& info : root.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    result.append(info.fileName());
    if (info.isDir() && !info.isSymLink())
      for (const QString& below : tree(info.filePath())) result.append(info.fileName() + u'/' + below);
  }
  return result;
}

// checkEntryName splits a name into path parts, with backslash as a separator and empty and .
// segments dropped; a .. segment anywhere, a leading slash, a drive letter, a UNC prefix or a name
// with no parts left is refused, while .. inside a segment, as in a..b, is allowed.
TEST(ZipArchive, EntryNamesThatLeaveTheTargetAreRefused) {
  const struct {
    const char* name;
    bool ok;
    QStringList parts;
  } cases[] = {
      {"a/b.txt", true, {"a", "b.txt"}},
      {"./a//b.txt", true, {"a", "b.txt"}},
      {"a\\b.txt", true, {"a", "b.txt"}},
      {"a..b/c..", true, {"a..b", "c.."}},
      {"../x", false, {}},
      {"/etc/x", false, {}},
      {"C:\\x", false, {}},
      {"c:x", false, {}},
      {"a\\..\\x", false, {}},
      {"a/b/../../..", false, {}},
      {"\\\\server\\share\\x", false, {}},
      {"", false, {}},
      {"./", false, {}},
  };
  for (const auto& c : cases) {
    QStringList parts;
    const TStatus status = TZipArchive::checkEntryName(QString::fromUtf8(c.name), &parts);
    EXPECT_EQ(status.isOk(), c.ok) << c.name;
    // Parts are compared only for names that pass.
    if (c.ok) {
      EXPECT_EQ(parts, c.parts) << c.name;
    }
  }
}

TEST(ZipArchive, ExtractionStaysInsideTheTargetAndMakesOnlyPlainFiles) {
  TTestDir dir;
  const QString zip = dir.file(QStringLiteral("hostile.zip"));
  // Eight entries: two ordinary files (one executable), four names that leave the target, a
  // symbolic link to a system file and an empty folder.
  makeZip(zip, {{"pics/a.jpg", "picture"},
                {"run.sh", "#!/bin/sh\n", S_IFREG | 0755},
                {"../x", "up"},
                {"/etc/tf-zip-test-x", "absolute"},
                {"C:\\x", "drive"},
                {"a\\..\\..\\x", "backslashes"},
                {"link", "/etc/passwd", S_IFLNK | 0777},
                {"empty/", ""}});
  TZipArchive archive(zip);
  QList<TZipEntry> entries;
  ASSERT_TRUE(archive.list(entries));
  // Listing keeps refused and link entries so the caller sees them; index 2 is ../x, 6 the link
  // and 7 the folder.
  ASSERT_EQ(entries.size(), 8);
  EXPECT_TRUE(entries[0].refused.isEmpty());
  EXPECT_FALSE(entries[2].refused.isEmpty());
  EXPECT_TRUE(entries[6].symlink);
  EXPECT_TRUE(entries[7].folder);

  const QString target = dir.file(QStringLiteral("out/deep"));
  TNullProgress progress;
  TScriptedPrompter prompter;
  // An empty list selects every entry; the target does not exist yet, so extract has to create it
  // and its parent.
  const TZipResult result = archive.extract({}, target, progress, prompter, TZipArchive::Overwrite::Ask);
  ASSERT_TRUE(result.status) << result.status.message().toStdString();
  EXPECT_EQ(result.done, (QStringList{"pics/a.jpg", "run.sh", "empty/"}));
  // Five skipped: the four names that leave the target, and the link.
  EXPECT_EQ(result.skipped.size(), 5);
  // Nothing beside the target, no link, and nothing in /etc.
  EXPECT_EQ(tree(dir.file(QStringLiteral("out"))), (QStringList{"deep", "deep/empty", "deep/pics", "deep/pics/a.jpg", "deep/run.sh"}));
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/etc/tf-zip-test-x")));
  EXPECT_EQ(TestFiles::read(target + QStringLiteral("/pics/a.jpg")), "picture");
  // The 0755 mode is not carried over: the extracted script has no execute bit for anyone.
  EXPECT_FALSE(QFileInfo(target + QStringLiteral("/run.sh")).permissions() &
               (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
}

// target/sub is a link to a folder outside and target/c.txt a link to a file outside; extracting
// with Replace must write through neither.
TEST(ZipArchive, ExtractionNeverFollowsALinkInTheTarget) {
  TTestDir dir;
  const QString zip = dir.file(QStringLiteral("a.zip"));
  makeZip(zip, {{"sub/b.txt", "new"}, {"c.txt", "new"}});
  const QString target = dir.file(QStringLiteral("target"));
  const QString outside = dir.file(QStringLiteral("outside"));
  ASSERT_TRUE(QDir().mkpath(target) && QDir().mkpath(outside));
  TestFiles::write(outside + QStringLiteral("/c.txt"), "mine");
  ASSERT_TRUE(QFile::link(outside, target + QStringLiteral("/sub")));
  ASSERT_TRUE(QFile::link(outside + QStringLiteral("/c.txt"), target + QStringLiteral("/c.txt")));

  TNullProgress progress;
  TScriptedPrompter prompter;
  const TZipResult result = TZipArchive(zip).extract({}, target, progress, prompter, TZipArchive::Overwrite::Replace);
  ASSERT_TRUE(result.status);
  // The folder link is refused; the file link is replaced, its target untouched.
  EXPECT_EQ(result.done, QStringList{"c.txt"});
  ASSERT_EQ(result.skipped.size(), 1);
  // Skipped entries carry the entry name, a colon and a reason.
  EXPECT_TRUE(result.skipped[0].startsWith(QLatin1String("sub/b.txt: ")));
  EXPECT_EQ(tree(outside), QStringList{"c.txt"});
  EXPECT_EQ(TestFiles::read(outside + QStringLiteral("/c.txt")), "mine");
  // The link itself was replaced by a regular file holding the archived text.
  EXPECT_FALSE(QFileInfo(target + QStringLiteral("/c.txt")).isSymLink());
  EXPECT_EQ(TestFiles::read(target + QStringLiteral("/c.txt")), "new");
}

TEST(ZipArchive, AnExistingFileIsReplacedOnlyWhenAskedTo) {
  TTestDir dir;
  const QString zip = dir.file(QStringLiteral("a.zip"));
  makeZip(zip, {{"a.txt", "archived"}});
  const struct {
    const char* what;
    TZipArchive::Overwrite overwrite;
    TPrompter::Reply reply;  // Ok: no question expected
    QByteArray after;
    bool statusOk;
  } cases[] = {
      {"asked, no", TZipArchive::Overwrite::Ask, TPrompter::Reply::No, "mine", true},
      {"asked, yes", TZipArchive::Overwrite::Ask, TPrompter::Reply::Yes, "archived", true},
      {"asked, cancel", TZipArchive::Overwrite::Ask, TPrompter::Reply::Cancel, "mine", false},
      {"skip", TZipArchive::Overwrite::Skip, TPrompter::Reply::Ok, "mine", true},
      {"replace", TZipArchive::Overwrite::Replace, TPrompter::Reply::Ok, "archived", true},
  };
  // Each case uses a fresh target that holds a.txt with "mine".
  for (const auto& c : cases) {
    TTestDir target;
    TestFiles::write(target.file(QStringLiteral("a.txt")), "mine");
    TNullProgress progress;
    TScriptedPrompter prompter;
    // Reply::Ok marks the cases where no question is expected, so nothing is scripted for them.
    if (c.reply != TPrompter::Reply::Ok) {
      prompter.expect(QStringLiteral("a.txt already exists"), c.reply);
    }
    const TZipResult result = TZipArchive(zip).extract({}, target.path(), progress, prompter, c.overwrite);
    // Cancel ends the extraction with a failing status and the file kept as it was.
    EXPECT_EQ(result.status.isOk(), c.statusOk) << c.what;
    EXPECT_EQ(TestFiles::read(target.file(QStringLiteral("a.txt"))), c.after) << c.what;
    EXPECT_EQ(tree(target.path()), QStringList{"a.txt"}) << c.what;  // no part file left
  }
}

TEST(ZipArchive, PasswordsAreAskedForUntilRight) {
  // AES-256 is required; traditional PKWARE encryption is tested as well when this libzip can
  // write it, the second argument 1 asking about encryption rather than decryption.
  QList<zip_uint16_t> methods{ZIP_EM_AES_256};
  if (zip_encryption_method_supported(ZIP_EM_TRAD_PKWARE, 1)) methods.append(ZIP_EM_TRAD_PKWARE);
  ASSERT_TRUE(zip_encryption_method_supported(ZIP_EM_AES_256, 1));
  for (const zip_uint16_t method : methods) {
    TTestDir dir;
    const QString zip = dir.file(QStringLiteral("sealed.zip"));
    // Only secret.txt is sealed, with the password "right".
    makeZip(zip, {{"open.txt", "plain"}, {"secret.txt", "hidden words", S_IFREG | 0644, method, "right"}});
    TZipArchive archive(zip);
    QList<TZipEntry> entries;
    ASSERT_TRUE(archive.list(entries));
    EXPECT_FALSE(entries[0].encrypted);
    EXPECT_TRUE(entries[1].encrypted);

    TNullProgress progress;
    TScriptedPrompter prompter;
    const QString target = dir.file(QStringLiteral("out"));
    // None, then a wrong one: nothing is written, not even the open entry.
    for (const char* password : {"", "wrong"}) {
      archive.setPassword(QString::fromLatin1(password));
      const TZipResult result = archive.extract({}, target, progress, prompter, TZipArchive::Overwrite::Ask);
      EXPECT_EQ(result.status.code(), TStatus::Code::Locked) << method << password;
      EXPECT_TRUE(tree(target).isEmpty()) << method << password;
    }
    archive.setPassword(QStringLiteral("right"));
    const TZipResult result = archive.extract({}, target, progress, prompter, TZipArchive::Overwrite::Ask);
    // The same target, still empty, then receives the extraction made with the right password.
    ASSERT_TRUE(result.status) << result.status.message().toStdString();
    EXPECT_EQ(TestFiles::read(target + QStringLiteral("/secret.txt")), "hidden words");
  }
}

TEST(ZipArchive, TheSizeCapStopsAnArchiveThatExpandsTooFar) {
  TTestDir dir;
  const QString zip = dir.file(QStringLiteral("bomb.zip"));
  // Four megabytes of zeros compress to a small file, as the next check confirms by keeping it
  // under 64 KB on disk.
  makeZip(zip, {{"small.txt", "ok"}, {"zeros.bin", QByteArray(4 << 20, '\0')}});
  EXPECT_LT(QFileInfo(zip).size(), 64 * 1024);
  TZipArchive archive(zip);
  // A cap of 1 MB, which the expanded 4 MB exceeds; the error message names the cap in MB.
  archive.setSizeCap(1 << 20);
  TNullProgress progress;
  TScriptedPrompter prompter;
  const TZipResult result = archive.extract({}, dir.file(QStringLiteral("out")), progress, prompter,
                                            TZipArchive::Overwrite::Ask);
  // The expanded size is judged before any file is written, so the output folder stays empty.
  EXPECT_EQ(result.status.code(), TStatus::Code::Invalid);
  EXPECT_TRUE(result.status.message().contains(QLatin1String("more than 1 MB"))) << result.status.message().toStdString();
  EXPECT_TRUE(tree(dir.file(QStringLiteral("out"))).isEmpty());
  // The named small entry alone fits.
  EXPECT_TRUE(archive.extract({QStringLiteral("small.txt")}, dir.file(QStringLiteral("out")), progress, prompter,
                              TZipArchive::Overwrite::Ask).status);
}

TEST(ZipArchive, DeletingEntriesDownToNone) {
  TTestDir dir;
  const QString zip = dir.file(QStringLiteral("a.zip"));
  makeZip(zip, {{"a.txt", "a"}, {"dir/", ""}, {"dir/b.txt", "b"}, {"dir/c.txt", "c"}, {"d.txt", "d"}});
  const TZipArchive archive(zip);
  TNullProgress progress;
  // Naming a folder removes its folder entry and everything under it; a name with no match is
  // skipped while the others go ahead.
  TZipResult result = archive.remove({QStringLiteral("dir"), QStringLiteral("missing.txt")}, progress);
  ASSERT_TRUE(result.status) << result.status.message().toStdString();
  EXPECT_EQ(result.done, (QStringList{"dir/", "dir/b.txt", "dir/c.txt"}));
  EXPECT_EQ(result.skipped.size(), 1);
  EXPECT_EQ(names(archive), (QStringList{"a.txt", "d.txt"}));

  // When no named entry exists, the whole call is NotFound.
  EXPECT_EQ(archive.remove({QStringLiteral("missing.txt")}, progress).status.code(), TStatus::Code::NotFound);
  result = archive.remove({QStringLiteral("a.txt"), QStringLiteral("d.txt")}, progress);
  ASSERT_TRUE(result.status) << result.status.message().toStdString();
  // Still an archive, now an empty one.
  EXPECT_TRUE(QFileInfo::exists(zip));
  EXPECT_TRUE(names(archive).isEmpty());
  EXPECT_TRUE(archive.remove({QStringLiteral("a.txt")}, progress).status.code() == TStatus::Code::NotFound);
}

TEST(ZipArchive, AddingFilesAndFoldersThenReadingThemBack) {
  TTestDir dir;
  const QString zip = dir.file(QStringLiteral("new.zip"));
  TestFiles::write(dir.file(QStringLiteral("one.txt")), "one");
  TestFiles::write(dir.file(QStringLiteral("album/two.txt")), "two");
  TestFiles::write(dir.file(QStringLiteral("album/inner/three.txt")), "three");
  // A symbolic link inside the folder being added, which add skips rather than follows.
  ASSERT_TRUE(QFile::link(QStringLiteral("/etc/hostname"), dir.file(QStringLiteral("album/link"))));

  TZipArchive archive(zip);
  archive.setPassword(QStringLiteral("pw"));
  TNullProgress progress;
  TScriptedPrompter prompter;
  // Folders are added with their contents under the folder's name; the archive's own path and a
  // path that does not exist are refused.
  TZipResult result = archive.add({dir.file(QStringLiteral("one.txt")), dir.file(QStringLiteral("album")), zip,
                                   dir.file(QStringLiteral("none"))},
                                  progress, prompter, TZipArchive::Overwrite::Ask, TZipArchive::Encryption::Aes256);
  ASSERT_TRUE(result.status) << result.status.message().toStdString();
  EXPECT_EQ(result.skipped.size(), 3);  // the link, the archive not yet made, the missing file
  QStringList listed = names(archive);
  listed.sort();
  EXPECT_EQ(listed, (QStringList{"album/inner/three.txt", "album/two.txt", "one.txt"}));

  // The same name again: the prompter decides; the archive adds itself never.
  TestFiles::write(dir.file(QStringLiteral("one.txt")), "changed");
  // Yes replaces the existing one.txt with the changed file.
  prompter.expect(QStringLiteral("already has an entry one.txt"), TPrompter::Reply::Yes);
  result = archive.add({dir.file(QStringLiteral("one.txt")), zip}, progress, prompter, TZipArchive::Overwrite::Ask,
                       TZipArchive::Encryption::Aes256);
  ASSERT_TRUE(result.status) << result.status.message().toStdString();
  // The one skip is the archive itself.
  EXPECT_EQ(result.skipped.size(), 1);

  const QString out = dir.file(QStringLiteral("out"));
  archive.setPassword(QString());
  // The added entries were encrypted with the password, so extracting without it gives Locked.
  EXPECT_EQ(archive.extract({}, out, progress, prompter, TZipArchive::Overwrite::Ask).status.code(), TStatus::Code::Locked);
  archive.setPassword(QStringLiteral("pw"));
  // Naming album extracts every entry under it.
  result = archive.extract({QStringLiteral("album"), QStringLiteral("one.txt")}, out, progress, prompter,
                           TZipArchive::Overwrite::Ask);
  ASSERT_TRUE(result.status) << result.status.message().toStdString();
  EXPECT_EQ(TestFiles::read(out + QStringLiteral("/one.txt")), "changed");
  EXPECT_EQ(TestFiles::read(out + QStringLiteral("/album/inner/three.txt")), "three");
}

TEST(ZipArchive, ACancelledWriteLeavesTheArchiveAsItWas) {
  TTestDir dir;
  const QString zip = dir.file(QStringLiteral("a.zip"));
  makeZip(zip, {{"a.txt", "a"}, {"b.txt", "b"}});
  const QByteArray before = TestFiles::read(zip);
  // TRecordingProgress built with 1 makes remove end as Cancelled.
  TRecordingProgress progress(1);
  const TZipResult result = TZipArchive(zip).remove({QStringLiteral("a.txt")}, progress);
  EXPECT_EQ(result.status.code(), TStatus::Code::Cancelled);
  // The archive's bytes are unchanged and no temporary file is left beside it.
  EXPECT_EQ(TestFiles::read(zip), before);
  EXPECT_EQ(tree(dir.path()), QStringList{"a.zip"});
}

TEST(ZipArchive, BadArchivesGiveAClearMessage) {
  TTestDir dir;
  // Text that is not a zip gives a message starting with the fixed wording; a file that does not
  // exist gives NotFound instead.
  TestFiles::write(dir.file(QStringLiteral("junk.zip")), "this is not an archive");
  QList<TZipEntry> entries;
  TStatus status = TZipArchive(dir.file(QStringLiteral("junk.zip"))).list(entries);
  EXPECT_FALSE(status);
  EXPECT_TRUE(status.message().startsWith(QLatin1String("An error was encountered opening the zip file, ")));
  status = TZipArchive(dir.file(QStringLiteral("none.zip"))).list(entries);
  EXPECT_EQ(status.code(), TStatus::Code::NotFound);
}

}  // namespace
