/*
 * Tests TdlgSourceFolders and its frame TdlgSourceDir against a catalog made by IntakeFixture,
 * with one picture filed in each of two folders. Each test drives one of the dialog's folder
 * actions, then checks the catalog's rows and the files on disk. Questions are answered in advance
 * through prompter.expect. The prompt hooks (setRelocatePrompt, setTextPrompt, setDriveNamePrompt,
 * setCDArchiver) stand in for the user's input, so no step waits on a window. prompter.pending()
 * at the end shows that every expected question was asked.
 */
#include "IntakeFixture.h"

#include "catalog/TdlgCDArchive.h"
#include "catalog/TdlgSourceDir.h"
#include "catalog/TdlgSourceFolders.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// Two source folders, one picture in each.
class SourceFoldersFixture : public IntakeFixture {
protected:
  void SetUp() override {
    IntakeFixture::SetUp();
    // The folders are inserted as "two" before "one", so the sorted listing checked below cannot
    // come from insertion order.
    for (const char* name : {"two", "one"}) {
      const QString folder = tree + u'/' + QLatin1String(name);
      TestFiles::write(folder + QStringLiteral("/a.png"), pngBytes());
      const qint64 pathID = data().insertpath(folder + u'/');
      ASSERT_GE(pathID, 0);
      ASSERT_TRUE(data().insertFileIntoDB(folder + QStringLiteral("/a.png"), pathID, true, true));
    }
  }
  // Reads column 0 of each top-level item in display order.
  QStringList shownFolders(const TdlgSourceFolders& dialog) const {
    QStringList folders;
    for (int i = 0; i < dialog.list()->topLevelItemCount(); ++i) folders << dialog.list()->topLevelItem(i)->text(0);
    return folders;
  }
  // Gives the catalog's full name for a file ID, so a test can see where a kept record points
  // after a move.
  QString stored(qint64 fileID) { return data().fileIDToFullName(fileID); }
};

}  // namespace

TEST_F(SourceFoldersFixture, ListsFoldersSortedWithTheirFileCounts) {
  TdlgSourceFolders dialog(data());
  EXPECT_EQ(shownFolders(dialog), (QStringList{tree + "/one", tree + "/two"}));
  // Column 2 holds the folder's file count; "one" has its single a.png.
  EXPECT_EQ(dialog.list()->topLevelItem(0)->text(2), QStringLiteral("1"));
}

TEST_F(SourceFoldersFixture, RelocateRenameAndRemoveKeepTheFilesOnDisk) {
  TdlgSourceFolders dialog(data());
  // The IDs are taken before any change; afterwards the same IDs must name the new paths, which
  // shows that the records were updated in place.
  const qint64 inOne = data().fullNameToFileID(tree + "/one/a.png");
  const qint64 inTwo = data().fullNameToFileID(tree + "/two/a.png");

  // The folder was moved outside the program: the catalog is pointed at its new place.
  ASSERT_TRUE(QDir().rename(tree + "/one", tree + "/moved"));
  // The second field of Relocation is true here; the test further down sets it to false to
  // relocate without sub-folders.
  dialog.setRelocatePrompt([&](const QString&) { return TdlgSourceFolders::Relocation{tree + "/moved", true}; });
  prompter.expect(QStringLiteral("Are you sure you want to relocate the folder"), TPrompter::Reply::Yes);
  ASSERT_TRUE(dialog.selectFolder(tree + "/one"));
  // On failure, the prompter's messages are printed to show which question or error stopped the
  // relocation.
  EXPECT_TRUE(dialog.relocateSelected()) << prompter.messages().join(u'\n').toStdString();
  EXPECT_EQ(stored(inOne), tree + "/moved/a.png");

  // Rename: the folder on disk and the catalog together.
  dialog.setTextPrompt([](const QString&, const QString&, const QString&) { return QStringLiteral("zwei"); });
  ASSERT_TRUE(dialog.selectFolder(tree + "/two"));
  prompter.expect(QStringLiteral("Do you want to change the source folder"), TPrompter::Reply::Yes);
  EXPECT_TRUE(dialog.renameSelected()) << prompter.messages().join(u'\n').toStdString();
  EXPECT_TRUE(QFileInfo::exists(tree + "/zwei/a.png"));
  EXPECT_EQ(stored(inTwo), tree + "/zwei/a.png");
  // The list is reloaded and sorted again, so it shows "moved" and "zwei" in place of the old
  // names.
  EXPECT_EQ(shownFolders(dialog), (QStringList{tree + "/moved", tree + "/zwei"}));

  // Remove: the entries go, the file stays.
  prompter.expect(QStringLiteral("Do you want to delete the reference to the source folder"), TPrompter::Reply::Yes);
  ASSERT_TRUE(dialog.selectFolder(tree + "/zwei"));
  EXPECT_TRUE(dialog.removeSelected());
  EXPECT_LT(data().fullNameToFileID(tree + "/zwei/a.png"), 0);
  EXPECT_TRUE(QFileInfo::exists(tree + "/zwei/a.png"));
  EXPECT_EQ(shownFolders(dialog), (QStringList{tree + "/moved"}));
  EXPECT_EQ(prompter.pending(), 0);
}

TEST_F(SourceFoldersFixture, WildcardIsAppliedAndClearedAgain) {
  TdlgSourceFolders dialog(data());
  // Applying the wildcard to tree/ rewrites both stored paths to start with a literal '%'. The
  // query matches an escaped '%' followed by anything, so it counts those rows.
  dialog.findChild<QLineEdit*>()->setText(tree + u'/');
  ASSERT_TRUE(dialog.applyWildcard());
  EXPECT_EQ(data().db().queryValue(QStringLiteral("SELECT COUNT(*) FROM vkl_path WHERE Path LIKE '\\%%' ESCAPE '\\'")).toInt(), 2);
  EXPECT_EQ(shownFolders(dialog), (QStringList{tree + "/one", tree + "/two"})) << "shown as the folders they are";
  // Clearing asks for the real folder through the text prompt; answering tree gives the paths
  // back, so the file is found again.
  dialog.setTextPrompt([this](const QString&, const QString&, const QString&) { return tree; });
  ASSERT_TRUE(dialog.clearWildcard());
  EXPECT_EQ(data().db().queryValue(QStringLiteral("SELECT COUNT(*) FROM vkl_path WHERE Path LIKE '\\%%' ESCAPE '\\'")).toInt(), 0);
  EXPECT_GE(data().fullNameToFileID(tree + "/one/a.png"), 0);
}

TEST_F(SourceFoldersFixture, DriveNameAndClearingTheWholeCatalog) {
  TdlgSourceFolders dialog(data());
  // Known drive names are set first: a volume name and no display name on every row. reload() then
  // shows them.
  ASSERT_TRUE(data().db().execute(QStringLiteral("UPDATE vkl_path SET VolumeName = 'HOLIDAY', DriveDisplayName = ''")));
  dialog.reload();
  const auto driveNames = [this] {
    QStringList names;
    for (const auto& folder : data().sourceFolders()) names << folder.DriveDisplayName;
    return names;
  };
  ASSERT_TRUE(dialog.selectFolder(tree + "/one"));
  // With false, only the selected folder's row gets the new name; with true, both rows get it.
  dialog.setDriveNamePrompt([](const QString&, const QString&) { return TdlgSourceFolders::DriveName{"Stick", false}; });
  EXPECT_TRUE(dialog.editDriveName());
  EXPECT_EQ(driveNames(), (QStringList{"Stick", ""}));
  dialog.setDriveNamePrompt([](const QString&, const QString&) { return TdlgSourceFolders::DriveName{"Summer", true}; });
  EXPECT_TRUE(dialog.editDriveName());
  EXPECT_EQ(driveNames(), (QStringList{"Summer", "Summer"}));
  // Column 1 of the first row shows the new drive name without a separate reload.
  EXPECT_TRUE(dialog.list()->topLevelItem(0)->text(1).startsWith(QStringLiteral("Summer"))) << "shown at once";

  // Clear Database asks twice; the files on disk stay.
  prompter.expect(QStringLiteral("delete the entire contents"), TPrompter::Reply::Yes)
      .expect(QStringLiteral("final warning"), TPrompter::Reply::No);
  // A No to the second question cancels, so both folders stay.
  EXPECT_FALSE(dialog.clearDatabase());
  EXPECT_EQ(dialog.list()->topLevelItemCount(), 2);
  prompter.expect(QStringLiteral("delete the entire contents"), TPrompter::Reply::Yes)
      .expect(QStringLiteral("final warning"), TPrompter::Reply::Yes);
  EXPECT_TRUE(dialog.clearDatabase());
  EXPECT_EQ(dialog.list()->topLevelItemCount(), 0);
  EXPECT_TRUE(QFileInfo::exists(tree + "/one/a.png"));
  EXPECT_EQ(prompter.pending(), 0);
}

// Relocating without sub-folders moves the one record; "Information.." says
// what is known of the folder.
TEST_F(SourceFoldersFixture, RelocatingWithoutSubFoldersAndInformation) {
  const QString sub = tree + "/one/sub";
  TestFiles::write(sub + QStringLiteral("/b.png"), pngBytes());
  // A sub-folder with its own record under "one", so relocating without sub-folders can be told
  // apart from relocating with them.
  const qint64 subID = data().insertpath(sub + u'/');
  ASSERT_TRUE(data().insertFileIntoDB(sub + QStringLiteral("/b.png"), subID, true, true));
  TdlgSourceFolders dialog(data());
  ASSERT_TRUE(dialog.selectFolder(tree + "/one"));
  const QString information = dialog.information();
  EXPECT_TRUE(information.startsWith(QStringLiteral("Source Folder: %1/one\nDrive Name: ").arg(tree)))
      << information.toStdString();
  // The count is 1 because b.png belongs to the sub-folder's own record.
  EXPECT_TRUE(information.endsWith(QStringLiteral("\nStatus: Contains 1 file references")))
      << information.toStdString();

  ASSERT_TRUE(QDir().mkpath(tree + "/elsewhere"));
  // The copy gives the relocated record a file at its new place.
  ASSERT_TRUE(QFile::copy(tree + "/one/a.png", tree + "/elsewhere/a.png"));
  dialog.setRelocatePrompt([&](const QString&) {
    return TdlgSourceFolders::Relocation{tree + "/elsewhere", false};
  });
  EXPECT_TRUE(dialog.relocateSelected()) << prompter.messages().join(u'\n').toStdString();
  // Only the selected record moved; the sub-folder keeps its old path, and the list stays sorted.
  EXPECT_EQ(shownFolders(dialog), (QStringList{tree + "/elsewhere", sub, tree + "/two"}));
  EXPECT_EQ(stored(data().fullNameToFileID(sub + QStringLiteral("/b.png"))), sub + QStringLiteral("/b.png"));

  // A cancelled question changes nothing.
  dialog.setRelocatePrompt([](const QString&) { return TdlgSourceFolders::Relocation{}; });
  ASSERT_TRUE(dialog.selectFolder(tree + "/two"));
  EXPECT_FALSE(dialog.relocateSelected());
}

// "Archived to CD": the folder (with its sub-folders) points at its copy on
// the disc, and its pictures get catalog thumbnails for when the disc is out.
TEST_F(SourceFoldersFixture, ArchivedToCDPointsTheFolderAtTheDiscWithThumbnails) {
  const QString sub = tree + "/one/sub";
  TestFiles::write(sub + QStringLiteral("/b.png"), pngBytes());
  ASSERT_TRUE(data().insertFileIntoDB(sub + QStringLiteral("/b.png"), data().insertpath(sub + u'/'), true, true));
  const QString disc = tree + "/cdrom/one";
  // The disc copy mirrors "one" and its sub-folder.
  for (const char* file : {"/a.png", "/sub/b.png"}) {
    TestFiles::write(disc + QLatin1String(file), pngBytes());
  }
  // The frame opens on its source-folders tab; tab 0 is the database settings.
  TdlgSourceDir frame(data(), TdlgSourceDir::kSourceFolders);
  EXPECT_EQ(frame.windowTitle(), QStringLiteral("Database Settings and Source Folders"));
  EXPECT_EQ(frame.pages()->tabText(0), QStringLiteral("Database Settings"));
  EXPECT_EQ(frame.pages()->currentWidget(), frame.foldersPage());
  TdlgSourceFolders& page = *frame.foldersPage();
  QString asked;
  // The archiver first calls archive() with no location, which fails and prompts; that message is
  // kept. It then sets the disc path and archives for real.
  page.setCDArchiver([&](qint64 pathID) {
    TdlgCDArchive archive(data(), pathID);
    EXPECT_EQ(archive.windowTitle(), QStringLiteral("CD-ROM Archiving"));
    EXPECT_FALSE(archive.archive()) << "an empty location";
    asked = prompter.messages().value(prompter.messages().size() - 1);
    archive.newLocation()->setText(disc);
    return archive.archive();
  });
  ASSERT_TRUE(page.selectFolder(tree + "/one"));
  // Each record at or below the folder is asked for.
  prompter.expect(QStringLiteral("Are you sure you want to relocate the folder"), TPrompter::Reply::Yes)
      .expect(QStringLiteral("Are you sure you want to relocate the folder"), TPrompter::Reply::Yes);
  ASSERT_TRUE(page.archiveToCD()) << prompter.messages().join(u'\n').toStdString();
  EXPECT_EQ(asked, QStringLiteral("You have not specified the new location of the folder on your CD-ROM."));
  EXPECT_EQ(shownFolders(page), (QStringList{disc, disc + "/sub", tree + "/two"}));
  EXPECT_EQ(count("SELECT count(*) FROM vkl_file_thumb"), 2) << "thumbnails of the two archived pictures";

  // Without its sub-folders, and without thumbnails: the one record moves.
  TestFiles::write(tree + "/cdrom/two/a.png", pngBytes());
  // The second archive turns off both sub-folders and thumbnails, so the thumbnail count stays at
  // the first archive's 2.
  page.setCDArchiver([&](qint64 pathID) {
    TdlgCDArchive archive(data(), pathID);
    archive.newLocation()->setText(tree + "/cdrom/two");
    archive.subFoldersBox()->setChecked(false);
    archive.thumbnailsBox()->setChecked(false);
    return archive.archive();
  });
  ASSERT_TRUE(page.selectFolder(tree + "/two"));
  ASSERT_TRUE(page.archiveToCD()) << prompter.messages().join(u'\n').toStdString();
  EXPECT_EQ(shownFolders(page), (QStringList{disc, disc + "/sub", tree + "/cdrom/two"}));
  EXPECT_EQ(count("SELECT count(*) FROM vkl_file_thumb"), 2);
  EXPECT_TRUE(QFileInfo::exists(tree + "/one/a.png")) << "the files themselves are not touched";
}
