#include "StandalonePage.h"

#include "catalog/TCatalogKeywords.h"
#include "transfer/TTransferCommands.h"
#include "transfer/TdlgFileInfo.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

namespace {

struct TransferPage : StandalonePage {
  QMenu fileMenu;
  QMenu databaseMenu;
  QString chosen;
  TTransferCommands commandGroup{services, &fileMenu, &databaseMenu,
                                 TTransferCommands::THooks{[this](bool) { return chosen; }}};
  QString file;
  qint64 fileID = -1;

  TransferPage() {
    fileMenu.addAction(QStringLiteral("Exit"));
    file = catalogued(QStringLiteral("harbour.png"));
    fileID = catalog.fullNameToFileID(file);
    EXPECT_TRUE(catalog.addCustomField(QStringLiteral("Place")).isOk());
    addListPage({TListedFile{fileID, file, QStringLiteral("harbour.png"), 0, -1}});
    context.setPage(0);
    EXPECT_TRUE(context.setCurrentRow(0));
  }

  // Runs "File Information..." and works in the dialog while it is open.
  void withDialog(const std::function<void(TdlgFileInfo&)>& work) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<TdlgFileInfo*>(QApplication::activeModalWidget());
      if (!dialog) return;
      seen = true;
      work(*dialog);
      if (dialog->isVisible()) dialog->reject();
    });
    EXPECT_TRUE(commands.run(QStringLiteral("actFileInfo")));
    EXPECT_TRUE(seen);
  }
};

}  // namespace

// OK writes the edited description and custom field of the current file;
// Cancel keeps the entry as it was.
TEST(TTransferCommands, FileInformationEditsTheCurrentEntry) {
  TransferPage page;
  EXPECT_EQ(page.fileMenu.actions().first()->objectName(), QStringLiteral("actFileInfo"));
  EXPECT_EQ(page.commands.action(QStringLiteral("actFileInfo"))->shortcut(),
            QKeySequence(Qt::ALT | Qt::Key_Return));
  for (const bool ok : {false, true}) {
    page.withDialog([&](TdlgFileInfo& dialog) {
      auto* grid = dialog.findChild<QTableWidget*>(QStringLiteral("grdFileInfo"));
      ASSERT_TRUE(grid);
      EXPECT_FALSE(grid->findItems(QStringLiteral("Referenced by current DB"), Qt::MatchExactly).isEmpty());
      dialog.findChild<QPlainTextEdit*>(QStringLiteral("memDescription"))
          ->setPlainText(QStringLiteral("Boats at dawn"));
      auto* fields = dialog.findChild<QTableWidget*>(QStringLiteral("grdCustomFields"));
      ASSERT_EQ(fields->rowCount(), 1);
      fields->setItem(0, 1, new QTableWidgetItem(QStringLiteral("Gdańsk")));
      auto* buttons = dialog.findChild<QDialogButtonBox*>();
      buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(page.catalog.getDescription(page.fileID), ok ? QStringLiteral("Boats at dawn") : QString());
    EXPECT_EQ(page.catalog.fileEntry(page.fileID)->CustomFields,
              ok ? QStringLiteral("Place=Gdańsk") : QString());
  }
  EXPECT_EQ(page.dialogsOpen, 0);
}

// Export and import report what really happened; the backup writes every
// entry without a question.
TEST(TTransferCommands, ExportImportAndBackupTellWhatHappened) {
  TransferPage page;
  ASSERT_TRUE(page.catalog.assignDescriptionToFileid(page.fileID, QStringLiteral("Quay"), false));
  page.chosen = page.dir.file(QStringLiteral("entries.csv"));
  EXPECT_TRUE(page.commands.run(QStringLiteral("mkExportDB")));
  ASSERT_FALSE(page.prompter.messages().isEmpty()) << page.prompter.shown().join(u'|').toStdString();
  EXPECT_TRUE(page.prompter.messages().last().startsWith(
      QStringLiteral("Your database has been succesfully exported!")));

  EXPECT_EQ(TestFiles::read(page.chosen), (page.file + QStringLiteral("#Description: Quay\r\n")).toUtf8());

  // A file that cannot be written: the reason, never a success.
  page.chosen = page.file + QStringLiteral("/cannot.csv");
  EXPECT_TRUE(page.commands.run(QStringLiteral("mkExportDB")));
  EXPECT_TRUE(page.prompter.messages().last().startsWith(
      QStringLiteral("Error encountered writing your export file")));

  TestFiles::write(page.dir.file(QStringLiteral("in.csv")),
                   (page.file + QStringLiteral("#Pier\r\nxy\r\n")).toUtf8());
  page.chosen = page.dir.file(QStringLiteral("in.csv"));
  page.prompter.expect(QStringLiteral("as your field delimiter"), TPrompter::Reply::Ok);
  EXPECT_TRUE(page.commands.run(QStringLiteral("mkImportDB")));
  EXPECT_EQ(
      page.prompter.messages().last(),
      QStringLiteral("Importing of files has been completed.  The following errors were encountered during "
                     "processing\n\nLine #2: Invalid Line"));
  ASSERT_EQ(TCatalogKeywords(page.catalog).fileKeywords(page.fileID).size(), 1);
  EXPECT_EQ(TCatalogKeywords(page.catalog).fileKeywords(page.fileID).first().KeywordName,
            QStringLiteral("Pier"));

  EXPECT_TRUE(page.commands.run(QStringLiteral("mkBackUpDB")));
  EXPECT_TRUE(page.status.startsWith(QStringLiteral("Backed up 1 entries to "))) << page.status.toStdString();
}
