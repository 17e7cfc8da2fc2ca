/*
 * Drives the real main window to check the File menu's file-list export. Three pictures go into
 * one folder, and that folder is shown on the Folders tab. Two selections are then made one after
 * the other, so the export must use the later one. A modal handler fills in the export dialog
 * while the command runs. The test then reads the written text file and checks its header, its
 * line count and which names it holds.
 */
#include "AttachedWindow.h"
#include "output/TdlgFileList.h"

#include "folders/TFoldersPage.h"
#include "search/TFolderListModel.h"

#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// The real window: "Print/Export File List..." from the File menu lists the
// files chosen in the list the user sees, after the selection changed.
TEST(TfrmMainOutput, FileListFromTheMenuTakesTheChosenFiles) {
  AttachedWindow w;
  for (const char* name : {"a.png", "b.png", "c.png"}) w.picture(QString::fromLatin1(name));
  w.window.foldersPage().selectFolderInTree(w.dir.file(QStringLiteral("pics")));
  settle();
  w.window.tabs()->setCurrentIndex(TfrmMain::kTabFolders);
  auto* grid = w.window.findChild<QTableView*>(QStringLiteral("grdFolderFiles"));
  ASSERT_NE(grid, nullptr);
  // Each call clears the grid's selection first, so it replaces the chosen rows instead of adding
  // to them. The row for each name comes from the Folders page's file model, and column 0 is
  // enough to select the row.
  const auto choose = [&](const QStringList& names) {
    grid->clearSelection();
    for (const QString& name : names)
      grid->selectionModel()->select(w.window.foldersPage().folderFiles()->index(
                                         w.window.foldersPage().folderFiles()->rowOfName(name), 0),
                                     QItemSelectionModel::Select);
    // Lets the window take in the selection change before the next step looks at it.
    settle();
  };
  choose({QStringLiteral("a.png")});
  // After this second choice only b.png and c.png are selected, so a.png must not appear in the
  // list.
  choose({QStringLiteral("b.png"), QStringLiteral("c.png")});

  // The command is found by object name across every top-level menu's items rather than by its
  // caption; if more than one item matched, the last one would win.
  QAction* command = nullptr;
  for (QAction* menu : w.window.menuBar()->actions())
    if (menu->menu())
      for (QAction* item : menu->menu()->actions())
        if (item->objectName() == QStringLiteral("actFileList")) command = item;
  ASSERT_NE(command, nullptr);
  const QString list = w.dir.file(QStringLiteral("chosen.txt"));
  // The handler runs once the export dialog opens inside trigger(). It picks saving to a file,
  // sets the target path and the "selected files" scope, then accepts.
  whenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<TdlgFileList*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->save->setChecked(true);
    dialog->nameEdit->setText(list);
    dialog->selectedFiles->setChecked(true);
    dialog->accept();
  });
  command->trigger();
  settle();
  const QString text = QString::fromUtf8(TestFiles::read(list));
  EXPECT_TRUE(text.startsWith(QLatin1String("Name#Description#"))) << text.toStdString();
  // Three CRLF breaks are expected: one ending the header line and one for each of the two chosen
  // files.
  EXPECT_EQ(text.count(QLatin1String("\r\n")), 3);
  EXPECT_TRUE(text.contains(QLatin1String("\r\nb.png#"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QLatin1String("\r\nc.png#"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QLatin1String("a.png")));
}

}  // namespace
