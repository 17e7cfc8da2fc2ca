// Leaving an edited picture in the real window: "Save Changes?" saves,
// saves as another file, drops the changes or keeps the user on the
// picture; nothing is written unless a person says so.
#include "AttachedWindow.h"
#include "FileDialogAnswer.h"

#include "folders/TFoldersPage.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QFileDialog>
#include <QLabel>
#include <QTableView>

namespace {

// Three pictures a.png, b.png, c.png in a folder the Folders tab lists.
struct EditingWindow : AttachedWindow {
  QStringList files;

  EditingWindow() {
    for (const char* name : {"a.png", "b.png", "c.png"}) files << picture(QString::fromLatin1(name));
    window.foldersPage().selectFolderInTree(dir.file(QStringLiteral("pics")));
    settle();
  }
  QTableView* grid() { return window.findChild<QTableView*>(QStringLiteral("grdFolderFiles")); }
  QString currentName() {
    const QModelIndex current = grid()->selectionModel()->currentIndex();
    return current.siblingAtColumn(0).data(TListedFile::NameRole).toString();
  }
  // Makes the row of that name current, as a click does.
  void pick(const QString& name) {
    for (int row = 0; row < grid()->model()->rowCount(); ++row)
      if (grid()->model()->index(row, 0).data(TListedFile::NameRole).toString() == name) {
        grid()->setFocus();
        grid()->selectionModel()->setCurrentIndex(
            grid()->model()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        settle();
        return;
      }
    ADD_FAILURE() << "not listed: " << name.toStdString();
  }
  bool run(const char* id) { return window.commands().run(QString::fromLatin1(id)); }
  bool modified() {
    return window.findChild<QLabel*>(QStringLiteral("lblEditStatus"))->text() == QStringLiteral("Modified");
  }
};

// Runs step on the next modal dialog of that object name once it is up.
void whenDialog(const QString& name, std::function<void(QWidget*)> step) {
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, name, step = std::move(step)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal->objectName() != name) return;
    poll->deleteLater();
    poll->stop();
    step(modal);
  });
  poll->start(20);
}

// Answers "Save Changes?" with the button of that object name.
void answerSaveChanges(const char* button) {
  whenDialog(QStringLiteral("dlgSaveChanges"), [button](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save Changes?"));
    dialog->findChild<QAbstractButton*>(QString::fromLatin1(button))->click();
  });
}

// Cancel keeps the edited picture and its row; Esc (nobody there to
// answer) does the same and writes nothing; "Save as.." writes another
// file, leaves the edited one and goes on to the file chosen; No drops the
// changes; Yes writes them over the file.
TEST(TfrmMainEditing, SaveChangesCancelSaveAsNoAndYes) {
  EditingWindow w;
  w.pick(QStringLiteral("a.png"));
  const QByteArray original = TestFiles::read(w.files[0]);
  ASSERT_TRUE(w.run("mkNegative"));
  ASSERT_TRUE(w.modified());

  for (const char* refusal : {"btnSaveChangesCancel", ""}) {
    SCOPED_TRACE(refusal);
    if (*refusal)
      answerSaveChanges(refusal);
    else
      whenDialog(QStringLiteral("dlgSaveChanges"),
                 [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    w.pick(QStringLiteral("b.png"));
    EXPECT_EQ(w.window.currentFile(), w.files[0]);
    EXPECT_EQ(w.currentName(), QStringLiteral("a.png")) << "the list went back to the edited file";
    EXPECT_TRUE(w.modified());
    EXPECT_EQ(w.window.shownPicture().image.pixel(0, 0), qRgb(255, 127, 255));
    EXPECT_EQ(TestFiles::read(w.files[0]), original);
  }

  // "Save as..": the new file holds the edit, the old one stays as it was.
  const QString copy = w.dir.file(QStringLiteral("pics/a-negative.png"));
  answerSaveChanges("btnSaveChangesAs");
  whenDialog(QStringLiteral("dlgSaveImageAs"), [copy](QWidget* dialog) {
    typeFileName(static_cast<QFileDialog*>(dialog), copy);
    static_cast<QDialog*>(dialog)->accept();
  });
  w.pick(QStringLiteral("b.png"));
  EXPECT_EQ(w.window.currentFile(), w.files[1]);
  EXPECT_EQ(TestFiles::read(w.files[0]), original);
  EXPECT_EQ(QImage(copy).pixel(0, 0), qRgb(255, 127, 255));
  EXPECT_FALSE(w.modified());

  // No drops the changes; Yes writes them.
  ASSERT_TRUE(w.run("mkNegative"));
  const QByteArray b = TestFiles::read(w.files[1]);
  answerSaveChanges("btnSaveChangesNo");
  w.pick(QStringLiteral("c.png"));
  EXPECT_EQ(w.window.currentFile(), w.files[2]);
  EXPECT_EQ(TestFiles::read(w.files[1]), b);
  ASSERT_TRUE(w.run("mkNegative"));
  answerSaveChanges("btnSaveChangesYes");
  w.pick(QStringLiteral("a.png"));
  EXPECT_EQ(w.window.currentFile(), w.files[0]);
  EXPECT_EQ(QImage(w.files[2]).pixel(0, 0), qRgb(255, 127, 255));
  EXPECT_EQ(w.prompter.pending(), 0);
}

// Closing the window with unsaved edits: Cancel keeps it open and the
// picture changed.
TEST(TfrmMainEditing, CancelKeepsTheWindowOpen) {
  EditingWindow w;
  w.pick(QStringLiteral("b.png"));
  const QByteArray original = TestFiles::read(w.files[1]);
  ASSERT_TRUE(w.run("mkNegative"));
  answerSaveChanges("btnSaveChangesCancel");
  QCloseEvent close;
  QApplication::sendEvent(&w.window, &close);
  EXPECT_FALSE(close.isAccepted());
  EXPECT_TRUE(w.modified());
  EXPECT_EQ(TestFiles::read(w.files[1]), original);
}

// Save As of a catalogued file asks what becomes of its entry, and the
// folder list shows the new file at once.
TEST(TfrmMainEditing, SaveAsAsksAboutTheEntryAndListsTheNewFile) {
  EditingWindow w;
  const QString a = w.files[0];
  (void)w.catalog.insertpath(QFileInfo(a).path() + u'/');
  ASSERT_TRUE(w.catalog.insertFileIntoDB(a));
  const QByteArray original = TestFiles::read(a);
  struct Case {
    int choice;  // move, insert, keep, remove
    bool oldKept;
    bool newListed;
  };
  for (const Case& c :
       {Case{1, true, true}, Case{2, true, false}, Case{3, false, false}, Case{0, false, true}}) {
    SCOPED_TRACE(c.choice);
    w.pick(QStringLiteral("a.png"));
    ASSERT_EQ(w.window.currentFile(), a);
    const qint64 id = w.catalog.fullNameToFileID(a);
    ASSERT_TRUE(w.run("mkNegative"));
    const QString copy = w.dir.file(QStringLiteral("pics/copy%1.png").arg(c.choice));
    whenDialog(QStringLiteral("dlgSaveImageAs"), [copy](QWidget* dialog) {
      typeFileName(static_cast<QFileDialog*>(dialog), copy);
      static_cast<QDialog*>(dialog)->accept();
    });
    w.prompter.expectChoice(QStringLiteral("What would you like to do with the database record"), c.choice);
    ASSERT_TRUE(w.run("actSaveImageAs"));
    settle();
    EXPECT_EQ(TestFiles::read(a), original);
    EXPECT_EQ(QImage(copy).pixel(0, 0), qRgb(255, 127, 255));
    EXPECT_EQ(w.catalog.fullNameToFileID(a) >= 0, c.oldKept);
    EXPECT_EQ(w.catalog.fullNameToFileID(copy) >= 0, c.newListed);
    if (c.choice == 0) {
      EXPECT_EQ(w.catalog.fullNameToFileID(copy), id) << "the entry moved with its keywords and all";
      EXPECT_EQ(w.catalog.fileEntry(id)->FileSize, QFileInfo(copy).size());
    }
    bool listed = false;
    for (int row = 0; row < w.grid()->model()->rowCount(); ++row)
      listed |= w.grid()->model()->index(row, 0).data(TListedFile::NameRole).toString() ==
                QFileInfo(copy).fileName();
    EXPECT_TRUE(listed) << "the folder list shows the new file";
    EXPECT_EQ(w.window.currentFile(), copy) << "the new file is the current one";
    // The removed entry comes back for the next case.
    if (!c.oldKept && c.choice != 0) {
      ASSERT_TRUE(w.catalog.insertFileIntoDB(a));
    }
  }
  EXPECT_EQ(w.prompter.pending(), 0);
}

}  // namespace
