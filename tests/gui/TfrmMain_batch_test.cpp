// "Batch Conversion..." in the real window: the chosen files of the Folders
// list converted with one recipe, a failing file's question ("skip" goes
// on, "stop" ends the run), and the output folder shown afterwards.
#include "AttachedWindow.h"

#include "archive/TZipArchive.h"
#include "folders/TFoldersPage.h"
#include "storage/TFileStorage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>

namespace {

struct BatchWindow : AttachedWindow {
  QStringList files;

  BatchWindow() {
    for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png", "f.png"})
      files << picture(QString::fromLatin1(name));
    window.foldersPage().selectFolderInTree(dir.file(QStringLiteral("pics")));
    settle();
  }
  QTableView* grid() { return window.findChild<QTableView*>(QStringLiteral("grdFolderFiles")); }
  void selectAll() {
    grid()->setFocus();
    grid()->selectAll();
    settle();
  }
  // Answers the batch dialog: PNG at half size into out/ with the prefix "Conv_".
  void answerDialog(const QString& out, bool deleteOriginals = false) {
    whenModal([out, deleteOriginals](QWidget* modal) {
      ASSERT_EQ(modal->objectName(), QStringLiteral("dlgBatchConversion"));
      modal->findChild<QRadioButton*>(QStringLiteral("rbResizePercent"))->setChecked(true);
      modal->findChild<QSpinBox*>(QStringLiteral("edtWidthPercent"))->setValue(50);
      modal->findChild<QRadioButton*>(QStringLiteral("rbFlipHorizontal"))->setChecked(true);
      auto* format = modal->findChild<QComboBox*>(QStringLiteral("cmbSaveFormat"));
      format->setCurrentIndex(format->findData(QByteArray("png")));
      modal->findChild<QLineEdit*>(QStringLiteral("edtSaveFolder"))->setText(out);
      modal->findChild<QCheckBox*>(QStringLiteral("cbDeleteOriginal"))->setChecked(deleteOriginals);
      EXPECT_EQ(modal->findChild<QLineEdit*>(QStringLiteral("edtSaveName"))->text(), QStringLiteral("Conv_"));
      static_cast<QDialog*>(modal)->accept();
    });
  }
};

// Skip: the taken name fails, is asked about, and the others are written
// at half size; the output folder is then shown in the Folders tab.
// Stop: the run ends at the failing file with nothing half-written.
TEST(TfrmMainBatch, ConvertsTheChosenFilesAsksOnAFailureAndShowsTheFolder) {
  BatchWindow w;
  const QString out = w.dir.file(QStringLiteral("out"));
  QDir().mkpath(out);
  // A taken output name: this file must fail, and keep its bytes.
  const QString taken = out + QStringLiteral("/Conv_a.png");
  QFile blocker(taken);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly) && blocker.write("mine") == 4);
  blocker.close();
  w.selectAll();
  w.window.tabs()->setCurrentIndex(TfrmMain::kTabFolders);
  ASSERT_TRUE(w.window.commands().action(QStringLiteral("actBatchConversion"))->shortcut() ==
              QKeySequence(QStringLiteral("Ctrl+Shift+B")));

  w.answerDialog(out);
  w.prompter.expect(QStringLiteral("Conv_a.png exists"), TPrompter::Reply::Yes);  // skip it
  w.prompter.expect(QStringLiteral("Show the folder"), TPrompter::Reply::Yes);
  ASSERT_TRUE(w.window.commands().run(QStringLiteral("actBatchConversion")));
  settle();
  EXPECT_EQ(w.prompter.pending(), 0);
  EXPECT_EQ(TestFiles::read(taken), QByteArray("mine"));
  for (const char* name : {"b", "c", "d", "e", "f"}) {
    const QImage image(out + QStringLiteral("/Conv_%1.png").arg(QLatin1String(name)));
    EXPECT_EQ(image.size(), QSize(4, 4)) << name;
  }
  EXPECT_TRUE(w.prompter.shown().last().contains(QStringLiteral("5 of 6 files were converted")));
  EXPECT_EQ(w.window.tabs()->currentIndex(), int(TfrmMain::kTabFolders));
  EXPECT_EQ(QDir(w.window.foldersPage().currentDirectory()), QDir(out));
  for (const QString& name : QDir(out).entryList(QDir::Files | QDir::Hidden))
    EXPECT_FALSE(name.startsWith(u'.')) << qPrintable(name);

  // Again from the pictures: every name is taken now, the first failure is
  // answered "stop" (No, the default) and the run ends.
  w.window.foldersPage().selectFolderInTree(w.dir.file(QStringLiteral("pics")));
  settle();
  w.selectAll();
  w.answerDialog(out);
  w.prompter.expect(QStringLiteral("could not be converted"), TPrompter::Reply::No);
  ASSERT_TRUE(w.window.commands().run(QStringLiteral("actBatchConversion")));
  settle();
  EXPECT_EQ(w.prompter.pending(), 0);
  EXPECT_TRUE(w.prompter.shown().last().contains(QStringLiteral("Processing was cancelled.")))
      << qPrintable(w.prompter.shown().last());
  EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 6);
  EXPECT_EQ(w.files.size(), QDir(w.dir.file(QStringLiteral("pics"))).entryList(QDir::Files).size());
}

// A file kept inside the catalog, chosen in the Database list: converted
// from the catalog's copy, its entry moved to the new file as answered, the
// stored picture written back to its folder first.
TEST(TfrmMainBatch, AStoredFilesEntryMovesToTheConvertedFile) {
  BatchWindow w;
  const QString source = w.files.first();
  const QByteArray bytes = TestFiles::read(source);
  ASSERT_GE(w.catalog.insertpath(w.dir.file(QStringLiteral("pics/"))), 0);
  ASSERT_TRUE(w.catalog.insertFileIntoDB(source));
  const qint64 fileID = w.catalog.fullNameToFileID(source);
  ASSERT_TRUE(TFileStorage(w.catalog).changeStorageMethod(fileID, TFileStorage::kStored).isOk());
  QFile::remove(source);
  w.window.displayAllDBFiles();
  settle();
  auto* database = w.window.findChild<QTableView*>(QStringLiteral("grdSearch"));
  ASSERT_NE(database, nullptr);
  database->setFocus();
  database->selectAll();
  settle();

  const QString out = w.dir.file(QStringLiteral("out"));
  w.answerDialog(out);
  w.prompter.expectChoice(QStringLiteral("What do you want to do with the entries of the old files?"), 2);
  w.prompter.expect(QStringLiteral("Show the folder"), TPrompter::Reply::No);
  ASSERT_TRUE(w.window.commands().run(QStringLiteral("actBatchConversion")));
  settle();
  EXPECT_EQ(w.prompter.pending(), 0);
  const QString output = out + QStringLiteral("/Conv_a.png");
  EXPECT_EQ(QImage(output).size(), QSize(4, 4));
  int method = -1;
  EXPECT_EQ(w.catalog.fullNameToFileID(output, &method), fileID);
  EXPECT_EQ(method, TFileStorage::kLinked);
  EXPECT_EQ(TestFiles::read(source), bytes);
  EXPECT_LT(w.catalog.fullNameToFileID(source), 0);
}

// Members of a ZIP archive listed in the Folders tab: converted from copies,
// named after the members; with "Delete Original Image" the archive keeps
// them and the end says so; they have no entries, so none is asked about.
TEST(TfrmMainBatch, ConvertsTheMembersOfAZipArchiveAndKeepsThem) {
  BatchWindow w;
  ASSERT_GE(w.catalog.insertpath(w.dir.file(QStringLiteral("pics/"))), 0);
  const QString zip = w.dir.file(QStringLiteral("pics/holiday.zip"));
  TNullProgress progress;
  ASSERT_TRUE(TZipArchive(zip).add({w.files[0], w.files[1]}, progress, w.prompter, TZipArchive::Overwrite::Skip).status);
  const QByteArray archive = TestFiles::read(zip);
  w.window.foldersPage().selectFolderInTree(zip);
  settle();
  w.selectAll();

  const QString out = w.dir.file(QStringLiteral("out"));
  w.answerDialog(out, true);
  w.prompter.expect(QStringLiteral("Move the 2 original files to the Trash"), TPrompter::Reply::Yes);
  w.prompter.expect(QStringLiteral("Show the folder"), TPrompter::Reply::No);
  ASSERT_TRUE(w.window.commands().run(QStringLiteral("actBatchConversion")));
  settle();
  EXPECT_EQ(w.prompter.pending(), 0);
  for (const char* name : {"a", "b"}) {
    EXPECT_EQ(QImage(out + QStringLiteral("/Conv_%1.png").arg(QLatin1String(name))).size(), QSize(4, 4)) << name;
    EXPECT_LT(w.catalog.fullNameToFileID(out + QStringLiteral("/Conv_%1.png").arg(QLatin1String(name))), 0);
  }
  EXPECT_TRUE(w.prompter.shown().last().contains(QStringLiteral("2 of 2 files were converted")))
      << qPrintable(w.prompter.shown().last());
  EXPECT_TRUE(w.prompter.shown().last().contains(QStringLiteral("holiday.zip/a.png is kept")))
      << qPrintable(w.prompter.shown().last());
  EXPECT_EQ(TestFiles::read(zip), archive);
}

}  // namespace
