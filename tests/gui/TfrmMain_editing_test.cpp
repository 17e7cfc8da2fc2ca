// Leaving an edited picture in the real window: "Save Changes?" saves,
// saves as another file, drops the changes or keeps the user on the
// picture; nothing is written unless a person says so.
#include "AdvisoryNotes.h"
#include "AttachedWindow.h"
#include "FileDialogAnswer.h"

#include "favorites/TFavoritesPanel.h"
#include "folders/TFoldersPage.h"
#include "search/TWorkingTableModel.h"
#include "viewer/TPictureView.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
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
        // The picture is decoded on a worker; the Image commands act once it is shown.
        QElapsedTimer waited;
        waited.start();
        while ((window.pictureLoading() || !window.shownPicture().ok() ||
                !window.findChild<QLabel*>(QStringLiteral("lblFileName"))->text().contains(name)) &&
               waited.elapsed() < 20000) {
          QTimer::singleShot(5, qApp, [] {});
          QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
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

// Crop Image (Ctrl+Shift+C) with a selection opens the crop dialog on it
// ("AlwaysShowDlgCrop" is on at first); OK cuts the picture to it and the
// usage tip follows. The dialog's settings menu choices are kept for the
// next time.
TEST(TfrmMainEditing, CropImageOpensTheDialogOnTheSelection) {
  EditingWindow w;
  TAdvisoryNoteCloser notes;
  w.pick(QStringLiteral("a.png"));
  w.window.findChild<TPictureView*>()->select(QRect(2, 1, 4, 5));
  bool asked = false;
  whenDialog(QStringLiteral("dlgCrop"), [&asked](QWidget* dialog) {
    asked = true;
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Crop Image"));
    const auto value = [dialog](const char* name) {
      return dialog->findChild<QSpinBox*>(QString::fromLatin1(name))->value();
    };
    EXPECT_EQ(value("edtCropLeft"), 2);
    EXPECT_EQ(value("edtCropTop"), 1);
    EXPECT_EQ(value("edtCropRight"), 2);
    EXPECT_EQ(value("edtCropBottom"), 2);
    EXPECT_FALSE(dialog->findChild<QSpinBox*>(QStringLiteral("edtCropLeft"))->isVisibleTo(dialog))
        << "manual values only when asked for";
    dialog->findChild<QAction*>(QStringLiteral("actCropManual"))->trigger();
    EXPECT_TRUE(dialog->findChild<QSpinBox*>(QStringLiteral("edtCropLeft"))->isVisibleTo(dialog));
    static_cast<QDialog*>(dialog)->accept();
  });
  // Ctrl+Shift+C works as soon as the picture is shown (no menu opened first).
  QTest::keyClick(w.grid(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(asked);
  EXPECT_EQ(w.window.shownPicture().image.size(), QSize(4, 5));
  EXPECT_TRUE(w.modified());
  const auto tipShown = [&notes] { return notes.shown.join(u'\n').contains(QStringLiteral("cut to the area")); };
  for (int round = 0; round < 20 && !tipShown(); ++round) settle();
  EXPECT_TRUE(tipShown()) << "the usage tip on cropping";
  EXPECT_TRUE(w.window.settings().manuallyCrop);

  // Without a selection the dialog starts on the whole picture, now with the manual values.
  whenDialog(QStringLiteral("dlgCrop"), [](QWidget* dialog) {
    auto* left = dialog->findChild<QSpinBox*>(QStringLiteral("edtCropLeft"));
    EXPECT_TRUE(left->isVisibleTo(dialog));
    EXPECT_EQ(left->value(), 0);
    EXPECT_EQ(dialog->findChild<QSpinBox*>(QStringLiteral("edtCropRight"))->value(), 0);
    static_cast<QDialog*>(dialog)->reject();
  });
  ASSERT_TRUE(w.run("actCropImage"));
  EXPECT_EQ(w.window.shownPicture().image.size(), QSize(4, 5)) << "Cancel cuts nothing";
}

// The colour dialog's "Show Preview" is remembered from one opening to the next.
TEST(TfrmMainEditing, ShowPreviewIsRemembered) {
  EditingWindow w;
  w.pick(QStringLiteral("a.png"));
  for (const bool shown : {true, false}) {
    whenDialog(QStringLiteral("dlgAdjustColours"), [shown](QWidget* dialog) {
      auto* toggle = dialog->findChild<QCheckBox*>(QStringLiteral("chkShowPreview"));
      EXPECT_EQ(toggle->isChecked(), shown);
      toggle->setChecked(false);
      static_cast<QDialog*>(dialog)->reject();
    });
    ASSERT_TRUE(w.run("mkEditColours"));
  }
  EXPECT_FALSE(w.store.readBool({}, QStringLiteral("ShowPreview"), true));
}

// A data folder of the test's own: the favorites lists are kept there.
struct OwnDataFolder {
  TTestDir data;
  TScopedEnvironment environment{"XDG_DATA_HOME", data.path()};
};

struct FavoritesEditingWindow : OwnDataFolder, EditingWindow {};

// A new picture saved while the Favorites list is shown joins it; one saved
// from the catalog's list is offered to the catalog; Save As of a picture
// on the Favorites list adds the new file there as the current one.
TEST(TfrmMainEditing, SavedNewPicturesJoinTheListShown) {
  FavoritesEditingWindow w;
  (void)w.catalog.insertpath(w.dir.file(QStringLiteral("pics/")));
  const auto saveNewPicture = [&w](const QString& name) {
    whenDialog(QStringLiteral("dlgImageAttributes"), [](QWidget* dialog) {
      static_cast<QDialog*>(dialog)->accept();
    });
    ASSERT_TRUE(w.run("actNewImage"));
    whenDialog(QStringLiteral("dlgSaveImageAs"), [name](QWidget* dialog) {
      typeFileName(static_cast<QFileDialog*>(dialog), name);
      static_cast<QDialog*>(dialog)->accept();
    });
    ASSERT_TRUE(w.run("actSaveImage"));
    settle();
    EXPECT_EQ(QImage(name).size(), QSize(50, 50));
  };
  const auto favorites = [&w] {
    QStringList names;
    for (const TWorkingEntry& entry : w.window.favoritesPanel()->list().entries())
      names << entry.Path + entry.Filename;
    return names;
  };

  w.pick(QStringLiteral("a.png"));
  w.window.tabs()->setCurrentIndex(TfrmMain::kTabFavorites);
  settle();
  const QString first = w.dir.file(QStringLiteral("pics/new1.jpg"));
  saveNewPicture(first);
  EXPECT_EQ(favorites(), QStringList{first});
  EXPECT_LT(w.catalog.fullNameToFileID(first), 0) << "the Favorites list is not the catalog";

  w.window.tabs()->setCurrentIndex(TfrmMain::kTabDatabase);
  settle();
  const QString second = w.dir.file(QStringLiteral("pics/new2.jpg"));
  w.prompter.expect(QStringLiteral("Do you want to add the new file"), TPrompter::Reply::Yes);
  saveNewPicture(second);
  EXPECT_GE(w.catalog.fullNameToFileID(second), 0);
  EXPECT_EQ(favorites(), QStringList{first});

  // Save As of the picture on the Favorites list: the new file is listed and current.
  w.window.tabs()->setCurrentIndex(TfrmMain::kTabFavorites);
  settle();
  ASSERT_TRUE(QTest::qWaitFor([&w, &first] { return w.window.currentFile() == first; }, 5000));
  ASSERT_TRUE(w.run("mkNegative"));
  const QString third = w.dir.file(QStringLiteral("pics/new3.jpg"));
  whenDialog(QStringLiteral("dlgSaveImageAs"), [third](QWidget* dialog) {
    typeFileName(static_cast<QFileDialog*>(dialog), third);
    static_cast<QDialog*>(dialog)->accept();
  });
  ASSERT_TRUE(w.run("actSaveImageAs"));
  settle();
  EXPECT_EQ(favorites(), (QStringList{first, third}));
  EXPECT_TRUE(QTest::qWaitFor([&w, &third] { return w.window.currentFile() == third; }, 5000));
  EXPECT_EQ(w.prompter.pending(), 0);
}

}  // namespace
