/*
 * Tests the transfer commands (file information, export, import, backup and music fields) on a
 * standalone page rather than the main window. TransferPage builds two menus and catalogs
 * harbour.png with one custom field, Place, then lists it as the current row of a list page. Its
 * hook answers every file chooser with the chosen member, so a test sets chosen before pressing a
 * browse button. inDialog runs a command and works in the dialog it opens through a zero-delay
 * timer that fires inside the modal loop. It rejects the dialog afterwards if it is still open, so
 * the command always returns.
 */
#include "StandalonePage.h"
#include "TestSong.h"

#include "catalog/TCatalogKeywords.h"
#include "media/TMusicTag.h"
#include "transfer/TDlgImport.h"
#include "transfer/TTransferCommands.h"
#include "transfer/TdlgExport.h"
#include "transfer/TdlgFileInfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

namespace {

struct TransferPage : StandalonePage {
  QMenu fileMenu;
  QMenu databaseMenu;
  QString chosen;
  // Members are built in declaration order, so the menus and chosen exist before the command group
  // takes them. The hook ignores its bool argument and returns chosen at the time of the call.
  TTransferCommands commandGroup{services, &fileMenu, &databaseMenu,
                                 TTransferCommands::THooks{[this](bool) { return chosen; }}};
  QString file;
  qint64 fileID = -1;

  TransferPage() {
    // The command group is built before this body runs, so Exit comes after whatever actions the
    // group placed in the file menu.
    fileMenu.addAction(QStringLiteral("Exit"));
    file = catalogued(QStringLiteral("harbour.png"));
    fileID = catalog.fullNameToFileID(file);
    EXPECT_TRUE(catalog.addCustomField(QStringLiteral("Place")).isOk());
    addListPage({TListedFile{fileID, file, QStringLiteral("harbour.png"), 0, -1}});
    context.setPage(0);
    // Page 0 is the list holding harbour.png. Its row 0 becomes the current file that the
    // single-file commands act on.
    EXPECT_TRUE(context.setCurrentRow(0));
  }

  // Runs a command and works in its dialog while it is open.
  template <typename Dialog>
  void inDialog(const char* command, const std::function<void(Dialog&)>& work) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
      // Only a modal widget of the expected dialog type counts. Anything else leaves seen false,
      // and the check after run() fails, naming the command.
      auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      seen = true;
      work(*dialog);
      if (dialog->isVisible()) dialog->reject();
    });
    EXPECT_TRUE(commands.run(QString::fromLatin1(command)));
    EXPECT_TRUE(seen) << command;
  }
  void withDialog(const std::function<void(TdlgFileInfo&)>& work) { inDialog("actFileInfo", work); }
  void exportTo(const QString& name, const char* delimiter = "#", bool keywords = false) {
    // Picks the database or the keyword export, puts the name into that option's own edit, sets
    // the delimiter and presses OK.
    inDialog<TdlgExport>("mkExportDB", [&](TdlgExport& dialog) {
      (keywords ? dialog.rdbExpKeywords : dialog.rdbExportDB)->setChecked(true);
      (keywords ? dialog.edtKwdFileName : dialog.edtDBFilename)->setText(name);
      dialog.edtDelimit->setEditText(QString::fromLatin1(delimiter));
      ok(dialog);
    });
  }
  static void ok(QDialog& dialog) {
    // Static, so it can also press OK in dialogs handed to a lambda without a TransferPage.
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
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
  // Cancel runs first and must leave the description and custom fields empty. OK then writes both,
  // and the custom field is stored as "Place=Gdańsk".
  for (const bool ok : {false, true}) {
    page.withDialog([&](TdlgFileInfo& dialog) {
      auto* grid = dialog.findChild<QTableWidget*>(QStringLiteral("grdFileInfo"));
      ASSERT_TRUE(grid);
      EXPECT_FALSE(grid->findItems(QStringLiteral("Referenced by current DB"), Qt::MatchExactly).isEmpty());
      dialog.findChild<QPlainTextEdit*>(QStringLiteral("memDescription"))
          ->setPlainText(QStringLiteral("Boats at dawn"));
      auto* fields = dialog.findChild<QTableWidget*>(QStringLiteral("grdCustomFields"));
      ASSERT_EQ(fields->rowCount(), 1);
      // Row 0 is the only custom field, Place, and column 1 holds its value.
      fields->setItem(0, 1, new QTableWidgetItem(QStringLiteral("Gdańsk")));
      auto* buttons = dialog.findChild<QDialogButtonBox*>();
      buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(page.catalog.getDescription(page.fileID), ok ? QStringLiteral("Boats at dawn") : QString());
    EXPECT_EQ(page.catalog.fileEntry(page.fileID)->CustomFields,
              ok ? QStringLiteral("Place=Gdańsk") : QString());
  }
  // dialogsOpen must be back at 0, so no dialog from either pass is left counted as open.
  EXPECT_EQ(page.dialogsOpen, 0);
}

// The export dialog: the chosen option enables its own controls, "Tab" is
// shown as "T" and separates fields with tabs, a missing name keeps the
// dialog open, and what happened is reported (never a success after a
// failure). The keyword list goes out with its groups.
TEST(TTransferCommands, ExportThroughItsDialog) {
  TransferPage page;
  ASSERT_TRUE(page.catalog.assignDescriptionToFileid(page.fileID, QStringLiteral("Quay"), false));
  TCatalogKeywords keywords(page.catalog);
  ASSERT_TRUE(keywords.assignKeywordIDToFileID(
      page.fileID, keywords.keywordToKeywordID_CanCreate(QStringLiteral("Pier"), QStringLiteral("Places"))));
  page.chosen = page.dir.file(QStringLiteral("picked.csv"));
  // Choosing the keyword option enables its file name edit and disables the group-file box and the
  // database browse button. Browsing fills in chosen, and clearing the name makes OK refuse with a
  // message.
  page.inDialog<TdlgExport>("mkExportDB", [&](TdlgExport& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export Database Entries"));
    EXPECT_TRUE(dialog.rdbExportDB->isChecked());
    EXPECT_TRUE(dialog.chkGroupFile->isChecked());
    EXPECT_FALSE(dialog.edtKwdFileName->isEnabled());
    EXPECT_EQ(dialog.edtDelimit->currentText(), QStringLiteral("#"));
    dialog.rdbExpKeywords->setChecked(true);
    EXPECT_TRUE(dialog.edtKwdFileName->isEnabled());
    EXPECT_FALSE(dialog.chkGroupFile->isEnabled());
    EXPECT_FALSE(dialog.btnDBFilename->isEnabled());
    dialog.rdbExportDB->setChecked(true);
    dialog.btnDBFilename->click();
    EXPECT_EQ(dialog.edtDBFilename->text(), page.chosen);
    dialog.edtDBFilename->clear();
    TransferPage::ok(dialog);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(page.prompter.messages().last(), QStringLiteral("You have not specified a file name!"));
    // The activation signal is emitted directly to imitate picking "Tab" from the list. The dialog
    // then shows it as "T", and that is also what the settings keep.
    dialog.edtDelimit->textActivated(QStringLiteral("Tab"));
    EXPECT_EQ(dialog.edtDelimit->currentText(), QStringLiteral("T"));
    dialog.edtDBFilename->setText(page.dir.file(QStringLiteral("entries")));
    TransferPage::ok(dialog);
    EXPECT_FALSE(dialog.isVisible());
  });
  EXPECT_EQ(page.settings.delimitCharacter, QStringLiteral("T"));
  EXPECT_TRUE(page.prompter.messages().last().startsWith(
      QStringLiteral("Your database has been succesfully exported!")));
  // ".csv" is added to the bare name "entries". Each line holds the full path, "Description: Quay"
  // and the keyword, separated by tabs and ending in CRLF. The .kgr file lists each keyword with
  // its group under [Groups].
  EXPECT_EQ(TestFiles::read(page.dir.file(QStringLiteral("entries.csv"))),
            (page.file + QStringLiteral("\tDescription: Quay\tPier\r\n")).toUtf8());
  EXPECT_EQ(TestFiles::read(page.dir.file(QStringLiteral("entries.kgr"))),
            QByteArray("[Groups]\r\nPier=Places\r\n"));

  page.exportTo(page.dir.file(QStringLiteral("keywords.txt")), "|", true);
  // The keyword list is written one "keyword|group" line per keyword, using the chosen delimiter.
  EXPECT_EQ(TestFiles::read(page.dir.file(QStringLiteral("keywords.txt"))), QByteArray("Pier|Places\r\n"));

  // A name that cannot be written: the reason, never a success.
  page.exportTo(page.file + QStringLiteral("/cannot.csv"));
  EXPECT_EQ(page.prompter.messages().last(), QStringLiteral("The folder %1 cannot be made.").arg(page.file));
}

// The import dialog: entries with the chosen options after the delimiter is
// confirmed (Cancel stays in the dialog), and a keyword list with groups;
// each reports what happened.
TEST(TTransferCommands, ImportThroughItsDialog) {
  TransferPage page;
  ASSERT_TRUE(page.catalog.assignDescriptionToFileid(page.fileID, QStringLiteral("Quay"), false));
  // The three lines are: a valid entry for harbour.png, a line whose folder does not exist, and
  // "xy", which is not a valid line. The errors are reported by line number, 2 and 3.
  TestFiles::write(
      page.dir.file(QStringLiteral("in.csv")),
      (page.file + QStringLiteral(",Description: at dusk,Pier\r\n/nowhere/x.jpg,Sea\r\nxy\r\n")).toUtf8());
  page.chosen = page.dir.file(QStringLiteral("in.csv"));
  page.inDialog<TDlgImport>("mkImportDB", [&](TDlgImport& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Import Database Entries"));
    EXPECT_TRUE(dialog.chkfileexists->isChecked());
    EXPECT_FALSE(dialog.chkAppendDescription->isChecked());
    EXPECT_FALSE(dialog.chkKeywordImpGroups->isEnabled());
    EXPECT_TRUE(dialog.edtImport->isReadOnly());
    TransferPage::ok(dialog);
    EXPECT_EQ(page.prompter.messages().last(),
              QStringLiteral("You have not specified a file name to import from!"));
    dialog.btnImpBrowse->click();
    EXPECT_EQ(dialog.edtImport->text(), page.chosen);
    // "," is not the saved delimiter, so OK asks first. Cancel keeps the dialog open, and OK goes
    // on with the import.
    dialog.chardelim->setEditText(QStringLiteral(","));
    EXPECT_EQ(dialog.lblKeywordImpGroups->text(), QStringLiteral("Example: Keyword1,Group1"));
    dialog.chkAppendDescription->setChecked(true);
    page.prompter.expect(QStringLiteral("the character ',' as your field delimiter"),
                         TPrompter::Reply::Cancel);
    TransferPage::ok(dialog);
    EXPECT_TRUE(dialog.isVisible());
    page.prompter.expect(QStringLiteral("the character ',' as your field delimiter"), TPrompter::Reply::Ok);
    TransferPage::ok(dialog);
    EXPECT_FALSE(dialog.isVisible());
  });
  EXPECT_EQ(page.settings.delimitCharacter, QStringLiteral(","));
  EXPECT_EQ(
      page.prompter.messages().last(),
      QStringLiteral("Importing of files has been completed.  The following errors were encountered during "
                     "processing\n\nLine #2: Folder cannot be located: /nowhere/\nLine #3: Invalid Line"));
  // With Append Description checked, the imported text is added after the existing description on
  // a new line rather than replacing it.
  EXPECT_EQ(page.catalog.getDescription(page.fileID), QStringLiteral("Quay\nat dusk"));
  ASSERT_EQ(TCatalogKeywords(page.catalog).fileKeywords(page.fileID).size(), 1);
  EXPECT_EQ(TCatalogKeywords(page.catalog).fileKeywords(page.fileID).first().KeywordName,
            QStringLiteral("Pier"));

  // The keyword file has Oak in group Trees and Elm with no group. The delimiter "," is remembered
  // from the entry import before.
  TestFiles::write(page.dir.file(QStringLiteral("keywords.txt")), "Oak,Trees\r\nElm\r\n");
  page.chosen = page.dir.file(QStringLiteral("keywords.txt"));
  page.inDialog<TDlgImport>("mkImportDB", [&](TDlgImport& dialog) {
    EXPECT_EQ(dialog.chardelim->currentText(), QStringLiteral(","));
    dialog.rdbKeywordImp->setChecked(true);
    EXPECT_FALSE(dialog.edtImport->isEnabled());
    EXPECT_TRUE(dialog.chkKeywordImpGroups->isEnabled());
    dialog.chkKeywordImpGroups->setChecked(false);
    EXPECT_FALSE(dialog.chardelim->isEnabled());
    dialog.chkKeywordImpGroups->setChecked(true);
    EXPECT_TRUE(dialog.chardelim->isEnabled());
    dialog.btnKeywordImp->click();
    page.prompter.expect(QStringLiteral("as your field delimiter"), TPrompter::Reply::Ok);
    TransferPage::ok(dialog);
  });
  // The checks below require both keywords to exist, and Oak to carry the group Trees.
  EXPECT_TRUE(page.prompter.messages().last().startsWith(QStringLiteral("Importation has completed!")));
  TCatalogKeywords keywords(page.catalog);
  const qint64 oak = keywords.keywordToKeywordID(QStringLiteral("Oak"));
  ASSERT_GT(oak, 0);
  EXPECT_GT(keywords.keywordToKeywordID(QStringLiteral("Elm")), 0);
  bool grouped = false;
  for (const auto& row : keywords.keywords())
    grouped = grouped || (row.KeywordID == oak && row.KeywordGroup == QStringLiteral("Trees"));
  EXPECT_TRUE(grouped);
}

// The backup writes every entry without a question.
TEST(TTransferCommands, BackupWritesWithoutAQuestion) {
  TransferPage page;
  EXPECT_TRUE(page.commands.run(QStringLiteral("mkBackUpDB")));
  // The page holds one catalogued entry, harbour.png, so the status reports 1 entry.
  EXPECT_TRUE(page.status.startsWith(QStringLiteral("Backed up 1 entries to "))) << page.status.toStdString();
}

// Several selected files: their count, total size, one folder and the file
// that is gone; "Read-only" greyed while only some have it, then set on
// every file on disk; the description goes to every entry, and custom
// fields only after the question. Copy gives the shown page as text.
TEST(TTransferCommands, FileInformationForSeveralFiles) {
  TransferPage page;
  const QString second = page.catalogued(QStringLiteral("b.png"));
  const QString loose = page.picture(QStringLiteral("c.png"));
  // b.png is made read-only before the dialog opens, while harbour.png stays writable, so the
  // Read-only box starts partly checked.
  ASSERT_TRUE(QFile::setPermissions(second, QFile::ReadOwner | QFile::ReadUser));
  const qint64 secondID = page.catalog.fullNameToFileID(second);
  // Four rows: two catalogued files, an uncatalogued picture with id -1, and gone.png, which does
  // not exist on disk. All four share the pics folder.
  QListView* list = page.addListPage(
      {TListedFile{page.fileID, page.file, QStringLiteral("harbour.png"), 0, -1},
       TListedFile{secondID, second, QStringLiteral("b.png"), 0, -1},
       TListedFile{-1, loose, QStringLiteral("c.png"), 0, -1},
       TListedFile{-1, page.dir.file(QStringLiteral("pics/gone.png")), QStringLiteral("gone.png"), 0, -1}});
  page.context.setPage(1);
  ASSERT_TRUE(page.context.setCurrentRow(0));
  StandalonePage::choose(list, {0, 1, 2, 3});
  page.withDialog([&](TdlgFileInfo& dialog) {
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lblFileName"))->text(),
              QStringLiteral("4 Selected Files"));
    auto* grid = dialog.findChild<QTableWidget*>(QStringLiteral("grdFileInfo"));
    QStringList rows;
    for (int row = 0; row < grid->rowCount(); ++row) rows << grid->item(row, 0)->text();
    EXPECT_EQ(rows, (QStringList{"Total File Size", "Folder", "Unavailable Files"}));
    EXPECT_EQ(grid->item(1, 1)->text(),
              QStringLiteral("All files in %1").arg(page.dir.file(QStringLiteral("pics/"))));
    EXPECT_EQ(grid->item(2, 1)->text(), QStringLiteral("gone.png"));
    auto* readOnly = dialog.findChild<QCheckBox*>(QStringLiteral("chkReadOnly"));
    EXPECT_EQ(readOnly->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(dialog.findChild<QCheckBox*>(QStringLiteral("chkHidden"))->isEnabled());
    dialog.findChild<QPushButton*>(QStringLiteral("btnCopy"))->click();
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("\nUnavailable Files: gone.png\n")))
        << QApplication::clipboard()->text().toStdString();
    // Checking Read-only fully removes every write permission from the three files that exist. The
    // question about custom fields for several files is answered No, so only the description
    // reaches the two entries.
    readOnly->setCheckState(Qt::Checked);
    dialog.findChild<QPlainTextEdit*>(QStringLiteral("memDescription"))->setPlainText(QStringLiteral("Pier"));
    dialog.findChild<QTableWidget*>(QStringLiteral("grdCustomFields"))
        ->setItem(0, 1, new QTableWidgetItem(QStringLiteral("Sopot")));
    page.prompter.expect(QStringLiteral("You have multiple files selected."), TPrompter::Reply::No);
    TransferPage::ok(dialog);
  });
  for (const QString& file : {page.file, second, loose})
    EXPECT_FALSE(QFile::permissions(file) & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther))
        << file.toStdString();
  EXPECT_EQ(page.catalog.getDescription(page.fileID), QStringLiteral("Pier"));
  EXPECT_EQ(page.catalog.getDescription(secondID), QStringLiteral("Pier"));
  EXPECT_TRUE(page.catalog.fileEntry(page.fileID)->CustomFields.isEmpty());
}

// Music fields for several files start empty; OK asks first, then puts only
// the fields given into every selected MP3 file and keeps the rest of each
// tag. "Add as Keywords.." gives every selected MP3 with an entry its own
// artist and album, and the genre given.
TEST(TTransferCommands, MusicFieldsForSeveralFiles) {
  // The test is skipped when no ffmpeg executable can be found on the path.
  if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) GTEST_SKIP() << "needs ffmpeg";
  TransferPage page;
  const QString first = page.dir.file(QStringLiteral("pics/one.mp3"));
  const QString second = page.dir.file(QStringLiteral("pics/two.mp3"));
  TestFiles::song(first);
  TestFiles::song(second);
  TMusicTag own;
  ASSERT_TRUE(TMusicTag::read(second, own).isOk());
  own.artist = QStringLiteral("Other Band");
  ASSERT_TRUE(TMusicTag::write(second, own).isOk());
  // Inserting an MP3 into the catalog asks a question first, which is answered No here.
  page.prompter.expect(QStringLiteral("You are adding MP3 files"), TPrompter::Reply::No);
  ASSERT_TRUE(page.catalog.insertFileIntoDB(first));
  const qint64 firstID = page.catalog.fullNameToFileID(first);
  ASSERT_GE(firstID, 0);
  QListView* list =
      page.addListPage({TListedFile{page.fileID, page.file, QStringLiteral("harbour.png"), 0, -1},
                        TListedFile{firstID, first, QStringLiteral("one.mp3"), 0, -1},
                        TListedFile{-1, second, QStringLiteral("two.mp3"), 0, -1}});
  page.context.setPage(1);
  ASSERT_TRUE(page.context.setCurrentRow(0));
  StandalonePage::choose(list, {0, 1, 2});
  // The first pass declines the question that comes at OK, so nothing is written. The second pass
  // agrees, sets the genre and adds keywords, and the tag checks below rely on that pass.
  for (const bool agree : {false, true}) {
    page.prompter.expect(QStringLiteral("modify the music fields for all your selected files"),
                         agree ? TPrompter::Reply::Yes : TPrompter::Reply::No);
    page.withDialog([&](TdlgFileInfo& dialog) {
      auto* artist = dialog.findChild<QLineEdit*>(QStringLiteral("edtArtist"));
      ASSERT_TRUE(artist);
      EXPECT_TRUE(artist->text().isEmpty());
      auto* album = dialog.findChild<QLineEdit*>(QStringLiteral("edtAlbum"));
      album->setText(QStringLiteral("Harvest"));
      // setText does not emit textEdited, so it is emitted by hand to mark the album as changed.
      // Only fields marked as changed are written to the files.
      emit album->textEdited(album->text());
      if (agree) {
        dialog.findChild<QComboBox*>(QStringLiteral("cmbGenre"))->setCurrentText(QStringLiteral("Jazz"));
        dialog.findChild<QPushButton*>(QStringLiteral("btnAddAsKeywords"))->click();
      }
      TransferPage::ok(dialog);
    });
  }
  // Both files get the new album and genre but keep their own artists: "The Testers" for one.mp3
  // and "Other Band" for two.mp3.
  for (const auto& [file, artist] : {std::pair{first, QStringLiteral("The Testers")}, {second, own.artist}}) {
    TMusicTag tag;
    ASSERT_TRUE(TMusicTag::read(file, tag).isOk());
    EXPECT_EQ(tag.album, QStringLiteral("Harvest"));
    EXPECT_EQ(tag.artist, artist);
    EXPECT_EQ(tag.genre, QStringLiteral("Jazz"));
  }
  TCatalogKeywords keywords(page.catalog);
  QStringList names;
  for (const auto& row : keywords.fileKeywords(firstID)) names << row.KeywordName;
  names.sort();
  // Only one.mp3 has an entry, so only it gets the keywords: its own artist, the album and the
  // genre. The catalogued picture harbour.png gets none.
  EXPECT_EQ(names, (QStringList{"Harvest", "Jazz", "The Testers"}));
  EXPECT_TRUE(keywords.fileKeywords(page.fileID).isEmpty());
}

// A single file without an entry is offered for insertion at its first
// edit: a refusal empties and disables the description, an agreement keeps
// it for the new entry.
TEST(TTransferCommands, FileInformationOffersAFileWithoutAnEntry) {
  TransferPage page;
  const QString loose = page.picture(QStringLiteral("loose.png"));
  page.addListPage({TListedFile{-1, loose, QStringLiteral("loose.png"), 0, -1}});
  page.context.setPage(1);
  ASSERT_TRUE(page.context.setCurrentRow(0));
  // The question comes at the first edit. No clears and disables the description and adds no
  // entry, while Yes keeps the text for the entry that is created.
  for (const bool agree : {false, true}) {
    page.prompter.expect(QStringLiteral("is not referenced by your database"),
                         agree ? TPrompter::Reply::Yes : TPrompter::Reply::No);
    page.withDialog([&](TdlgFileInfo& dialog) {
      auto* description = dialog.findChild<QPlainTextEdit*>(QStringLiteral("memDescription"));
      EXPECT_TRUE(description->isEnabled());
      description->setPlainText(QStringLiteral("Loose"));
      EXPECT_EQ(description->isEnabled(), agree);
      EXPECT_EQ(description->toPlainText(), agree ? QStringLiteral("Loose") : QString());
      TransferPage::ok(dialog);
    });
    const qint64 id = page.catalog.fullNameToFileID(loose);
    // The file has an id only after the Yes pass, and only then does it carry the description
    // "Loose".
    EXPECT_EQ(id >= 0, agree);
    EXPECT_EQ(page.catalog.getDescription(id), agree ? QStringLiteral("Loose") : QString());
  }
}
