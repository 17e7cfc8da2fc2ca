/*
 * Drives the export and import dialogs from the Import and Export submenu of the menu bar.
 * transferItem finds a submenu item by object name, and inDialog triggers it and works in the
 * modal dialog from a zero-delay timer. The test exports a described catalog entry to a file,
 * changes the description, imports the file back and checks that the old description returns.
 */
#include "AdvisoryNotes.h"
#include "AttachedWindow.h"

#include "transfer/TDlgImport.h"
#include "transfer/TdlgExport.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

// The item of Database › Import and Export... with this object name.
QAction* transferItem(TfrmMain& window, const char* name) {
  // This walks each top-level menu, finds the item named mnuImportExport, and searches its
  // submenu; it returns null when no item has that name.
  for (QAction* top : window.menuBar()->actions()) {
    if (!top->menu()) continue;
    for (QAction* item : top->menu()->actions())
      if (item->objectName() == QStringLiteral("mnuImportExport"))
        for (QAction* inner : item->menu()->actions())
          if (inner->objectName() == QString::fromLatin1(name)) return inner;
  }
  return nullptr;
}

// Triggers the item and works in its dialog while it is open.
template <typename Dialog>
bool inDialog(TfrmMain& window, const char* item, const std::function<void(Dialog&)>& work) {
  QAction* action = transferItem(window, item);
  if (!action) return false;
  bool seen = false;
  // trigger blocks inside the dialog's own loop, so the work is queued to run there, while the
  // dialog is the active modal widget.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    seen = true;
    work(*dialog);
    // A dialog still open after the work is rejected, so that trigger returns and the test cannot
    // hang.
    if (dialog->isVisible()) dialog->reject();
  });
  action->trigger();
  settle();
  // seen stays false if no modal dialog of the expected type opened.
  return seen;
}

void ok(QDialog& dialog) {
  dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

}  // namespace

// Database › Import and Export... opens the export and import dialogs; an
// export from the window's catalog reads back into it as the same entry.
TEST(TfrmMainTransfer, ImportAndExportMenuOpensTheDialogs) {
  AttachedWindow w;
  const QString picture = w.picture(QStringLiteral("quay.png"));
  ASSERT_GE(w.catalog.insertpath(w.dir.file(QStringLiteral("pics/"))), 0);
  ASSERT_TRUE(w.catalog.insertFileIntoDB(picture));
  const qint64 id = w.catalog.fullNameToFileID(picture);
  ASSERT_TRUE(w.catalog.assignDescriptionToFileid(id, QStringLiteral("Quay"), false));
  const QString file = w.dir.file(QStringLiteral("out/entries.csv"));
  ASSERT_TRUE(inDialog<TdlgExport>(w.window, "mkExportDB", [&](TdlgExport& dialog) {
    dialog.edtDBFilename->setText(file);
    ok(dialog);
  }));
  // The exported line is the full path, then "#Description: " and the text, ended by CRLF.
  EXPECT_EQ(TestFiles::read(file), (picture + QStringLiteral("#Description: Quay\r\n")).toUtf8());
  EXPECT_TRUE(w.prompter.messages().last().startsWith(
      QStringLiteral("Your database has been succesfully exported!")));

  // The description is changed so that the import's effect can be seen.
  ASSERT_TRUE(w.catalog.assignDescriptionToFileid(id, QStringLiteral("Changed"), false));
  // The import brings its usage tip.
  TAdvisoryNoteCloser tips;
  w.prompter.expect(QStringLiteral("as your field delimiter"), TPrompter::Reply::Ok);
  ASSERT_TRUE(inDialog<TDlgImport>(w.window, "mkImportDB", [&](TDlgImport& dialog) {
    dialog.edtImport->setText(file);
    ok(dialog);
  }));
  EXPECT_TRUE(w.prompter.messages().last().startsWith(
      QStringLiteral("Importing of files has been completed.  No errors were encountered")));
  // The import restores the exported description over the changed one.
  EXPECT_EQ(w.catalog.getDescription(id), QStringLiteral("Quay"));
  EXPECT_EQ(tips.shown.size(), 1);
  EXPECT_NE(transferItem(w.window, "mkBackUpDB"), nullptr);
}
