/*
 * Tests TdlgUpdate, the dialog that sets the choices for a catalog update and runs it. The fixture
 * writes one PNG into each of two folders and registers both as source folders, so an update can
 * add at most two files. The selected string is handed to each dialog, which writes the chosen
 * folder IDs back into it for the next dialog to read.
 */
#include "IntakeFixture.h"

#include "intake/TdlgUpdate.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

class UpdateFixture : public IntakeFixture {
 protected:
  void SetUp() override {
    IntakeFixture::SetUp();
    for (const char* name : {"/one/a.png", "/two/b.png"})
      TestFiles::write(tree + QString::fromLatin1(name), pngBytes());
    one = data().insertpath(tree + QStringLiteral("/one/"));
    two = data().insertpath(tree + QStringLiteral("/two/"));
    ASSERT_GE(one, 0);
    ASSERT_GE(two, 0);
  }
  template <typename T>
  static T* child(const QDialog& dialog, const char* name) {
    return dialog.findChild<T*>(QString::fromLatin1(name));
  }
  // Set by SetUp, and -1 only until the folders are inserted.
  qint64 one = -1;
  qint64 two = -1;
  QString selected;
};

}  // namespace

// The boxes enable each other as they mean something.
TEST_F(UpdateFixture, BoxesEnableWhatTheyGovern) {
  TdlgUpdate dialog(data(), selected);
  const struct {
    bool add;
    bool remove;
    bool scanSelected;
  } cases[] = {{true, true, false}, {true, false, true}, {false, true, true}, {false, false, false}};
  for (const auto& c : cases) {
    TUpdateChoices choices;
    choices.addNew = c.add;
    choices.removeVanished = c.remove;
    choices.scanSelected = c.scanSelected;
    dialog.setChoices(choices);
    SCOPED_TRACE(testing::Message() << c.add << c.remove << c.scanSelected);
    // The scan radios follow add, the folder button needs both add and scan-selected, and the keep
    // boxes follow remove; for example {true, false, true} enables both radios and the button but
    // neither keep box.
    EXPECT_EQ(child<QRadioButton>(dialog, "rdbScanAll")->isEnabled(), c.add);
    EXPECT_EQ(child<QRadioButton>(dialog, "rdbScanSelected")->isEnabled(), c.add);
    EXPECT_EQ(child<QPushButton>(dialog, "btnSelectFolders")->isEnabled(), c.add && c.scanSelected);
    EXPECT_EQ(child<QCheckBox>(dialog, "chkKeepHardDisk")->isEnabled(), c.remove);
    EXPECT_EQ(child<QCheckBox>(dialog, "chkKeepRemovable")->isEnabled(), c.remove);
  }
  // The defaults: add and remove, all folders, removable folders kept, asking first.
  TdlgUpdate fresh(data(), selected);
  const TUpdateChoices defaults = fresh.choices();
  EXPECT_TRUE(defaults.addNew && defaults.removeVanished && defaults.keepUnavailableRemovable);
  EXPECT_FALSE(defaults.keepMissingHardDiskFolders || defaults.scanSelected || defaults.withoutConfirmation);
}

// "Scan selected folders.." with none chosen asks to choose them; the run
// scans only those, and the choice is kept for the session's next update.
TEST_F(UpdateFixture, ScanningSelectedFoldersAsksForThemFirst) {
  TdlgUpdate dialog(data(), selected);
  // There are two answers for three accepts: the Cancel reply must not reach the chooser, and the
  // two Ok replies take the empty list and then {two} in turn.
  QList<QList<qint64>> answers{{}, {two}};
  dialog.setFolderChooser([&answers](const QList<qint64>&) { return answers.takeFirst(); });
  TUpdateChoices choices;
  choices.scanSelected = true;
  choices.removeVanished = false;
  dialog.setChoices(choices);

  prompter.expect(QStringLiteral("have not chosen any source folders to scan"), TPrompter::Reply::Cancel);
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Rejected) << "Cancel returns to the dialog";
  prompter.expect(QStringLiteral("have not chosen any source folders to scan"), TPrompter::Reply::Ok);
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Rejected) << "nothing chosen returns to the dialog";
  prompter.expect(QStringLiteral("have not chosen any source folders to scan"), TPrompter::Reply::Ok);
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The chosen folder is kept as its path ID written in decimal.
  EXPECT_EQ(selected, QString::number(two));
  EXPECT_EQ(dialog.report().added, 1);
  // Only b.png in two is added; a.png in one is left out.
  EXPECT_EQ(count("SELECT count(*) FROM vkl_file"), 1) << "only the chosen folder was scanned";

  TdlgUpdate again(data(), selected);
  // A new dialog reads scan-selected back from the stored string.
  EXPECT_TRUE(again.choices().scanSelected);
}

// An automatic update of mode 2 adds nothing and asks nothing.
TEST_F(UpdateFixture, AnAutomaticUpdateRunsByItself) {
  TdlgUpdate dialog(data(), selected);
  // With VanishedFiles, exec runs the update itself and returns Accepted without waiting for any
  // input.
  dialog.startAutomatic(TCatalogUpdate::Automatic::VanishedFiles);
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_FALSE(dialog.choices().addNew);
  EXPECT_TRUE(dialog.choices().withoutConfirmation);
  // The catalog held no files and none were added, so the table stays empty.
  EXPECT_EQ(count("SELECT count(*) FROM vkl_file"), 0);
}
