/*
 * Exercises the catalog dialogs against a real TdmCatalogData, built in a temporary home folder
 * with an in-memory settings store, a scripted prompter and a recording progress. It covers
 * create/open, information, manage and copy, the folder preview, and the database settings page's
 * read-only password and password sealing. Folder choosers and password askers are replaced by
 * lambdas fed from lists, so only the preview test opens a real QFileDialog.
 */
#include "catalog/TDatabaseFolderPreview.h"
#include "catalog/TDatabaseSettingsPage.h"
#include "catalog/TdlgCreateOpenDatabase.h"
#include "catalog/TdlgDatabaseInfo.h"
#include "catalog/TdlgManageDatabases.h"
#include "catalog/TCatalogCipher.h"
#include "catalog/TCatalogFile.h"
#include "catalog/TFolderChooser.h"
#include "catalog/TdmCatalogData.h"
#include "platform/TSettingsStore.h"

#include "TScriptedPrompter.h"
#include "TestFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Reply = TPrompter::Reply;

// Members are built in declaration order. home comes before paths, which use it, and data comes
// last so that everything it is given already exists.
class CatalogDialogs : public ::testing::Test {
protected:
  // Four folders: program, the build's TF_DATA_DIR with a slash added, data and state, the last
  // two under the test home.
  CatalogDialogs() : paths{home.file(QStringLiteral("program/")), QStringLiteral(TF_DATA_DIR "/"),
                           home.file(QStringLiteral("data/")), home.file(QStringLiteral("state/"))} {}
  TTestDir home;
  TCatalogPaths paths;
  TMemorySettingsStore settings;
  TScriptedPrompter prompter;
  TRecordingProgress progress;
  TdmCatalogData data{settings, prompter, progress, paths};
};

// The dialog offers "VKL Default" at the default catalog location with examples ticked. The
// lowercase "default" is refused and the dialog stays open, shown by its result still being
// Rejected.
TEST_F(CatalogDialogs, CreateOpenOffersTheDefaultAndCreatesIt) {
  TdlgCreateOpenDatabase dialog(data, true);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Create/Open Database"));
  EXPECT_EQ(dialog.nameEdit()->text(), QStringLiteral("VKL Default"));
  EXPECT_EQ(dialog.locationEdit()->text(), paths.defaultCatalog());
  EXPECT_TRUE(dialog.examplesBox()->isChecked());
  dialog.nameEdit()->setText(QStringLiteral("default"));
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);  // still open
  EXPECT_TRUE(prompter.messages().last().contains(QStringLiteral("'Default' cannot be used")));
  dialog.nameEdit()->setText(QStringLiteral("VKL Default"));
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.directory(), paths.defaultCatalog());
  EXPECT_TRUE(data.active());

  // Browsing returns the chosen folder.
  TdlgCreateOpenDatabase browse(data, true);
  // The chooser returns the folder without a trailing slash, and directory() gives it back with
  // one.
  browse.setFolderChooser([&](QWidget*, const QString&, const QString&) { return home.file(QStringLiteral("other")); });
  browse.browseButton()->setChecked(true);
  browse.accept();
  EXPECT_EQ(browse.directory(), home.file(QStringLiteral("other/")));
}

// An empty Location is named, not ignored; without a catalog open the
// folder chooser starts in the user's home.
TEST_F(CatalogDialogs, CreateOpenSaysWhatIsMissingAndBrowsesFromHome) {
  TdlgCreateOpenDatabase dialog(data, true);
  dialog.locationEdit()->clear();
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_TRUE(prompter.messages().value(0).contains(QStringLiteral("Please enter the folder")))
      << prompter.messages().join(u'\n').toStdString();

  QString start;
  TdlgCreateOpenDatabase browse(data, true);
  // The chooser records its third argument, the folder it starts in, and returns an empty string
  // as a cancel would.
  browse.setFolderChooser([&](QWidget*, const QString&, const QString& from) {
    start = from;
    return QString();
  });
  browse.browseButton()->setChecked(true);
  browse.accept();
  EXPECT_EQ(start, QDir::homePath());
}

TEST_F(CatalogDialogs, InfoShowsCountsAndPreviewReadsAnotherCatalog) {
  // The catalog is created with its last argument true. The information lines then count 5 file
  // references and 1 keyword group.
  ASSERT_TRUE(data.createDatabase(home.file(QStringLiteral("cat")), QStringLiteral("Holiday"), true));
  TdlgDatabaseInfo info(data);
  EXPECT_EQ(info.windowTitle(), QStringLiteral("Current Database Information"));
  const QStringList lines = info.lines();
  EXPECT_TRUE(lines.contains(QStringLiteral("Number of File References: 5")));
  EXPECT_TRUE(lines.contains(QStringLiteral("Number of Keyword Groups: 1")));
  EXPECT_TRUE(lines.contains(QStringLiteral("Read Only: No, EditingPermitted")));
  // The catalog is saved before the preview is given only its folder.
  ASSERT_TRUE(data.saveDatabase());

  TDatabaseFolderPreview preview;
  preview.showFolder(home.file(QStringLiteral("cat")));
  EXPECT_TRUE(preview.text().startsWith(QStringLiteral("This folder contains the following database:\nHoliday")));
  // 4096 'x' bytes under the catalog file name make a database that cannot be read.
  TestFiles::write(home.file(QStringLiteral("bad/vkl_file.dat")), QByteArray(4096, 'x'));
  preview.showFolder(home.file(QStringLiteral("bad")));
  EXPECT_EQ(preview.text(), QStringLiteral("This folder contains a database which cannot be accessed"));
  (void)data.closeAll();
  TdlgDatabaseInfo closed(data);
  EXPECT_EQ(closed.lines(), QStringList{QStringLiteral("Database unavailable!")});
}

TEST_F(CatalogDialogs, ManageRefusesTheOpenCatalogAndCopiesAnother) {
  ASSERT_TRUE(data.createDatabase(home.file(QStringLiteral("other")), QStringLiteral("Other"), false));
  // The second catalog created is the open one.
  ASSERT_TRUE(data.createDatabase(home.file(QStringLiteral("open")), QStringLiteral("Open"), false));
  TdlgManageDatabases dialog(data);
  QStringList answers = {home.file(QStringLiteral("open")), home.file(QStringLiteral("empty")),
                         home.file(QStringLiteral("other")), home.file(QStringLiteral("copy"))};
  QDir().mkpath(home.file(QStringLiteral("empty")));
  // The chooser hands out the answers in order. The open catalog is refused and the empty folder
  // holds no database. "other" is then chosen, and "copy" is the destination of the copy.
  dialog.setFolderChooser([&](QWidget*, const QString&, const QString&) { return answers.takeFirst(); });
  EXPECT_FALSE(dialog.chooseCatalog());
  EXPECT_TRUE(prompter.messages().last().startsWith(QStringLiteral("You cannot alter the database")));
  EXPECT_FALSE(dialog.chooseCatalog());
  EXPECT_TRUE(prompter.messages().last().contains(QStringLiteral("could not locate any database files")));
  ASSERT_TRUE(dialog.chooseCatalog());
  prompter.expect(QStringLiteral("Are you sure you want to copy the database in the folder"), Reply::Ok);
  EXPECT_TRUE(dialog.copyTo());
  EXPECT_TRUE(TCatalogFile::databaseExistsInDirectory(home.file(QStringLiteral("copy"))));
  EXPECT_TRUE(prompter.messages().last().startsWith(QStringLiteral("It is advised that you rename")));
}

TEST_F(CatalogDialogs, FolderDialogPreviewsTheCatalogOfTheHighlightedFolder) {
  ASSERT_TRUE(data.createDatabase(home.file(QStringLiteral("cat")), QStringLiteral("Holiday"), false));
  QString shown;
  // A zero timer fires once an event loop runs, here inside the file dialog's modal loop. It emits
  // currentChanged as if the catalog folder were highlighted, reads the preview, and rejects so
  // that chooseFolderWithDialog returns an empty path.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;  // the dialog did not open: the check below fails
    if (auto* preview = dialog->findChild<TDatabaseFolderPreview*>()) {
      emit dialog->currentChanged(home.file(QStringLiteral("cat")));
      shown = preview->text();
    }
    dialog->reject();
  });
  EXPECT_TRUE(chooseFolderWithDialog(nullptr, QStringLiteral("Choose"), home.path()).isEmpty());
  EXPECT_TRUE(shown.startsWith(QStringLiteral("This folder contains the following database:\nHoliday"))) << shown.toStdString();
}

TEST_F(CatalogDialogs, SettingsPageGuardsTheReadOnlyPassword) {
  ASSERT_TRUE(data.createDatabase(home.file(QStringLiteral("cat")), QStringLiteral("Holiday"), false));
  QStringList typed;
  const auto page = std::make_unique<TDatabaseSettingsPage>(data, settings);
  // Both askers take the next entry from typed, so each step queues exactly the answers it will
  // use.
  page->setPasswordAskers([&](const QString&) -> std::optional<QString> { return typed.takeFirst(); },
                          [&]() -> std::optional<QString> { return typed.takeFirst(); });
  // Ticking "Read Only" explains, asks a new password, and OK stores it.
  prompter.expect(QStringLiteral("You have specified that the current database should be read-only"), Reply::Ok);
  typed << QStringLiteral("pw1");
  // Ticking shows the explanation and takes "pw1" as the new password; apply then stores both
  // flags.
  page->readOnlyBox()->setChecked(true);
  page->descriptionEdit()->setText(QStringLiteral("Trips"));
  ASSERT_TRUE(page->apply());
  EXPECT_TRUE(data.dbRecord().readOnly);
  EXPECT_EQ(data.dbRecord().description, QStringLiteral("Trips"));

  // Changing the password while read-only needs the current one.
  typed << QStringLiteral("guess");
  // A wrong current password leaves "pw1" in force.
  page->changeReadOnlyPassword();
  EXPECT_TRUE(prompter.messages().last().startsWith(QStringLiteral("You failed to enter the correct password")));
  EXPECT_TRUE(data.checkReadOnlyPassword(QStringLiteral("pw1")));

  // Unticking with a wrong password re-ticks; with the right one it read-enables.
  typed << QStringLiteral("wrong");
  // A wrong password puts the tick back. The right one unticks, and after No to the question apply
  // clears read-only and removes the password.
  page->readOnlyBox()->setChecked(false);
  EXPECT_TRUE(page->readOnlyBox()->isChecked());
  typed << QStringLiteral("pw1");
  prompter.expect(QStringLiteral("READ-ONLY next time it is opened?"), Reply::No);
  page->readOnlyBox()->setChecked(false);
  ASSERT_TRUE(page->apply());
  EXPECT_FALSE(data.dbRecord().readOnly);
  EXPECT_FALSE(data.hasReadOnlyPassword());
}

TEST_F(CatalogDialogs, SettingsPageSealsTheCatalogAndTheViewsSaySo) {
  ASSERT_TRUE(data.createDatabase(home.file(QStringLiteral("other")), QStringLiteral("Other"), false));
  // "other" is sealed first, and "cat" then becomes the open catalog.
  ASSERT_TRUE(data.encryptDatabase(QStringLiteral("other password")));
  ASSERT_TRUE(data.createDatabase(home.file(QStringLiteral("cat")), QStringLiteral("Holiday"), false));
  const QString file = TCatalogFile::dataFilePath(home.file(QStringLiteral("cat")));
  QStringList typed;
  auto page = std::make_unique<TDatabaseSettingsPage>(data, settings);
  page->setPasswordAskers([&](const QString&) -> std::optional<QString> { return typed.takeFirst(); },
                          [&]() -> std::optional<QString> { return typed.takeFirst(); });
  EXPECT_FALSE(page->promptPasswordBox()->isChecked());

  // Ticking asks for the new password; a cancel unticks it again.
  typed << QString();
  page->promptPasswordBox()->setChecked(true);
  EXPECT_FALSE(page->promptPasswordBox()->isChecked());
  typed << QStringLiteral("s3cret");
  page->promptPasswordBox()->setChecked(true);
  EXPECT_TRUE(page->promptPasswordBox()->isChecked());
  // The file is sealed only when apply runs.
  EXPECT_FALSE(TCatalogCipher::isSealed(file)) << "nothing changes before OK";
  ASSERT_TRUE(page->apply()) << prompter.messages().join(u'\n').toStdString();
  EXPECT_TRUE(TCatalogCipher::isSealed(file));
  EXPECT_TRUE(TdlgDatabaseInfo(data).lines().contains(QStringLiteral("Password Protected: Yes")));

  // The folder preview: the open catalog shows its details; the other one,
  // whose password this session was not given, only that it has one.
  TDatabaseFolderPreview preview;
  preview.showFolder(home.file(QStringLiteral("cat")));
  EXPECT_TRUE(preview.text().startsWith(QStringLiteral("This folder contains the following database:\nHoliday")))
      << preview.text().toStdString();
  preview.showFolder(home.file(QStringLiteral("other")));
  EXPECT_EQ(preview.text(), QStringLiteral("This folder contains a database which cannot be accessed\n"
                                           "The database is protected by a password."));

  // Unticking removes the password at OK.
  page = std::make_unique<TDatabaseSettingsPage>(data, settings);
  EXPECT_TRUE(page->promptPasswordBox()->isChecked());
  page->promptPasswordBox()->setChecked(false);
  ASSERT_TRUE(page->apply());
  EXPECT_FALSE(TCatalogCipher::isSealed(file));
  EXPECT_TRUE(TdlgDatabaseInfo(data).lines().contains(QStringLiteral("Password Protected: No")));
}

}  // namespace
