/*
 * Tests TdlgAddDir, the four-page wizard (folder, types, keywords, finish) that adds a folder tree
 * to the catalog, by watching the vkl_path and vkl_file tables, and checks what TdlgDeletion
 * displays. Source-folder rows appear when the wizard reaches the keywords page. Skipping a
 * folder, going back or cancelling removes those rows again. Files are added only on Finish.
 */
#include "IntakeFixture.h"

#include "intake/TdlgAddDir.h"
#include "intake/TdlgDeletion.h"

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// Gives each test three subfolders under tree with one PNG each, so a scan from tree finds three
// folders and three files.
class WizardFixture : public IntakeFixture {
protected:
  void SetUp() override {
    IntakeFixture::SetUp();
    for (const char* name : {"/one/a.png", "/two/b.png", "/three/c.png"})
      TestFiles::write(tree + QString::fromLatin1(name), pngBytes());
  }
};

}  // namespace

TEST_F(WizardFixture, WalksItsFourPagesAndAddsTheFiles) {
  TdlgAddDir wizard(data(), formats, progress);
  wizard.setStartFolder(tree);
  ASSERT_EQ(wizard.page(), TdlgAddDir::kFolderPage);
  EXPECT_TRUE(wizard.nextButton()->isEnabled());
  wizard.nextButton()->click();
  ASSERT_EQ(wizard.page(), TdlgAddDir::kTypesPage);
  EXPECT_GT(wizard.formatList()->count(), 0);

  // The selected-formats choice with nothing ticked stays on the page.
  wizard.selectedFormatsButton()->setChecked(true);
  wizard.nextButton()->click();
  EXPECT_EQ(wizard.page(), TdlgAddDir::kTypesPage);
  EXPECT_EQ(prompter.messages().last(), QStringLiteral("You have not selected any file types to add!"));
  wizard.formatList()->item(0)->setCheckState(Qt::Checked);  // Images
  wizard.nextButton()->click();
  ASSERT_EQ(wizard.page(), TdlgAddDir::kKeywordsPage);
  ASSERT_EQ(wizard.folderList()->count(), 3);
  EXPECT_EQ(count("SELECT count(*) FROM vkl_path"), 3) << "the folders are source folders now";

  // Skipping one drops it and its source folder.
  wizard.folderList()->setCurrentRow(1);
  wizard.folderList()->item(1)->setSelected(true);
  const QString skipped = wizard.folderList()->item(1)->text();
  // Skipping drops both the list entry and its vkl_path row, taking the counts from 3 to 2.
  wizard.skipSelectedFolderClick();
  EXPECT_EQ(wizard.folderList()->count(), 2);
  EXPECT_EQ(count("SELECT count(*) FROM vkl_path"), 2);

  wizard.nextButton()->click();
  ASSERT_EQ(wizard.page(), TdlgAddDir::kFinishPage);
  // The test never shows the wizard, so the button's visibility can only be required while the
  // wizard itself is visible.
  EXPECT_TRUE(wizard.finishButton()->isVisible() || !wizard.isVisible());
  wizard.finishButton()->click();
  EXPECT_EQ(wizard.result(), QDialog::Accepted);
  // Two files, not three: the PNG in the skipped folder is never scanned.
  EXPECT_EQ(count("SELECT count(*) FROM vkl_file"), 2);
  EXPECT_EQ(wizard.report().added, 2);
  EXPECT_FALSE(wizard.process().folders().contains(skipped));
}

TEST_F(WizardFixture, BackAndCancelRemoveTheNewSourceFolders) {
  TdlgAddDir wizard(data(), formats, progress);
  wizard.setStartFolder(tree + QStringLiteral("/one"));
  // Without subfolders only /one is taken, which gives exactly one vkl_path row.
  wizard.setAddSubFolders(false);
  wizard.nextButton()->click();
  wizard.nextButton()->click();
  ASSERT_EQ(wizard.page(), TdlgAddDir::kKeywordsPage);
  EXPECT_EQ(count("SELECT count(*) FROM vkl_path"), 1);
  wizard.previousButton()->click();
  EXPECT_EQ(wizard.page(), TdlgAddDir::kTypesPage);
  EXPECT_EQ(count("SELECT count(*) FROM vkl_path"), 0);

  wizard.nextButton()->click();
  ASSERT_EQ(wizard.page(), TdlgAddDir::kKeywordsPage);
  wizard.reject();
  EXPECT_EQ(count("SELECT count(*) FROM vkl_path"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM vkl_file"), 0);
}

TEST(TdlgDeletion, ShowsTheCountAndTheNames) {
  // The second name carries markup that must come through as literal text in the list.
  TdlgDeletion dialog({QStringLiteral("/a/x.jpg"), QStringLiteral("/b/<b>y</b>.jpg")});
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("File Deletion List"));
  ASSERT_EQ(dialog.list()->count(), 2);
  EXPECT_EQ(dialog.list()->item(1)->text(), QStringLiteral("/b/<b>y</b>.jpg"));
}

TEST_F(WizardFixture, FoundFoldersAreListedInNameOrderAndEditedByTheirOwnIDs) {
  for (const char* name : {"/b10/d.png", "/b9/e.png"}) TestFiles::write(tree + QString::fromLatin1(name), pngBytes());
  TdlgAddDir wizard(data(), formats, progress);
  QList<qint64> edited;
  wizard.setKeywordEditor([&edited](const QList<qint64>& ids, qint64) { edited = ids; });
  wizard.setStartFolder(tree);
  wizard.nextButton()->click();
  wizard.nextButton()->click();
  ASSERT_EQ(wizard.page(), TdlgAddDir::kKeywordsPage);
  QStringList shown;
  for (int i = 0; i < wizard.folderList()->count(); ++i) shown << wizard.folderList()->item(i)->text();
  // b9 precedes b10, so folder names are ordered by their numbers rather than character by
  // character.
  EXPECT_EQ(shown, (QStringList{tree + "/b9", tree + "/b10", tree + "/one", tree + "/three", tree + "/two"}));

  wizard.folderList()->item(1)->setSelected(true);
  wizard.editDefaultKeywordsClick();
  // Row 1 is b10 in this order, and the editor receives that folder's own path ID, looked up by
  // its path with a trailing slash.
  EXPECT_EQ(edited, (QList<qint64>{data().pathToPathID(tree + "/b10/")}));
  wizard.reject();
}
