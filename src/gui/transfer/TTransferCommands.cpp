/*
 * Registers the File Information, import, export and backup commands in the command table and
 * places them in the File menu and a Database submenu. Import, export and backup first require an
 * active catalog; File Information requires a current file. Each command brackets its work with
 * beginDialog and endDialog, collects choices through a dialog where it has one, and passes them
 * to TEntryTransfer, then reports through the prompter or the status text. The delimiter setting
 * is read before a dialog, written back after OK, and only then converted by delimiter(). The
 * entry import, from the dialog or from autoImport, reports through runImport, and mLastPage
 * carries the information dialog's tab from one opening to the next.
 */
#include "TTransferCommands.h"

#include "TDlgImport.h"
#include "TGuiProgress.h"
#include "TdlgExport.h"
#include "TdlgFileInfo.h"
#include "app/TCommandTable.h"
#include "app/TMainContext.h"
#include "app/TSettings.h"
#include "catalog/TdmCatalogData.h"
#include "common/TPrompter.h"
#include "output/TOutputCommands.h"
#include "transfer/TEntryFields.h"
#include "transfer/TEntryTransfer.h"
#include "viewer/TDisplayDispatch.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

#include <memory>

TTransferCommands::TTransferCommands(const TMainServices& services, QMenu* fileMenu, QMenu* databaseMenu,
                                     THooks hooks, QObject* parent)
    : QObject(parent), mServices(services), mHooks(std::move(hooks)) {
  // Wraps a member function as a TCommand that calls it on this through the member pointer,
  // registers the command, and returns the QAction the table hands back so it can be put into a
  // menu; enabled decides when the action is available.
  const auto add = [this](const char* id, const QString& text, const QKeySequence& keys,
                          void (TTransferCommands::*run)(), std::function<bool()> enabled) {
    TCommand command;
    command.id = QString::fromLatin1(id);
    command.text = text;
    command.shortcut = keys;
    command.run = [this, run] { (this->*run)(); };
    command.enabled = std::move(enabled);
    return mServices.commands->add(std::move(command));
  };
  // The catalog pointer may be null, so it is tested before active() is called; all three Database
  // items share this check.
  const auto hasCatalog = [this] { return mServices.catalog() && mServices.catalog()->active(); };
  QAction* info = add("actFileInfo", tr("File &Information..."), QKeySequence(Qt::ALT | Qt::Key_Return),
                      &TTransferCommands::showFileInformation,
                      [this] { return !mServices.context->currentFile().fullName.isEmpty(); });
  // Replaces the single shortcut given at registration with a list, so both Alt+Return and
  // Alt+keypad Enter open the dialog.
  info->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)});
  // The File menu's last action, or nullptr from value() when the menu is empty, in which case
  // both insertions append. Otherwise the order becomes …, File Information, separator, last
  // action.
  QAction* before = fileMenu->actions().value(fileMenu->actions().size() - 1);
  fileMenu->insertAction(before, info);
  fileMenu->insertSeparator(before);
  QMenu* transfer = databaseMenu->addMenu(tr("Import and Export..."));
  transfer->menuAction()->setObjectName(QStringLiteral("mnuImportExport"));
  transfer->addAction(
      add("mkImportDB", tr("Import Database Entries..."), {}, &TTransferCommands::importEntries, hasCatalog));
  transfer->addAction(
      add("mkExportDB", tr("Export Database Entries..."), {}, &TTransferCommands::exportEntries, hasCatalog));
  transfer->addAction(
      add("mkBackUpDB", tr("Backup Database to File"), {}, &TTransferCommands::backup, hasCatalog));
}

QChar TTransferCommands::delimiter() const {
  return TEntryFields::delimiter(mServices.settings->delimitCharacter);
}

// With the hook set, the file dialogs are never shown. When saving, a name without a suffix gets
// ".csv": "backup" becomes "backup.csv", "data.txt" is kept. A cancel stays empty.
QString TTransferCommands::chooseFile(bool save) {
  if (mHooks.chooseFile) return mHooks.chooseFile(save);
  if (!save)
    return QFileDialog::getOpenFileName(mServices.window, tr("Select file to import entries from"), {},
                                        tr("Comma-separated text files (*.csv *.txt);;All Files (*)"));
  QString file = QFileDialog::getSaveFileName(
      mServices.window, tr("Select file to save entries to"), {},
      tr("Comma-separated Text file (*.csv);;Comma-separated Text file (*.txt)"));
  if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".csv");
  return file;
}

void TTransferCommands::showFileInformation() {
  TdmCatalogData* catalog = mServices.catalog();
  const QString file = mServices.context->currentFile().fullName;
  // Returns before beginDialog, so no endDialog is owed here.
  if (file.isEmpty()) return;
  mServices.beginDialog();
  mServices.prompter().beginCommand();
  const QList<TListedFile> selected = mServices.context->selectedFiles(false);
  std::unique_ptr<TdlgFileInfo> dialog;
  if (selected.size() > 1) {
    std::optional<TFileInformation> several;
    {
      // The progress object lives only in this block, so it is gone before the information dialog
      // opens.
      TGuiProgress progress(mServices.window);
      several = TFileInformation::readSeveral(selected, catalog, progress);
    }
    // No result from readSeveral: the dialog is ended without showing anything.
    if (!several) {
      mServices.endDialog();
      return;
    }
    dialog =
        std::make_unique<TdlgFileInfo>(std::move(*several), catalog, mServices.prompter(), mServices.window);
  } else {
    dialog = std::make_unique<TdlgFileInfo>(file, catalog, mServices.formats, mServices.prompter(),
                                            mServices.window);
  }
  // setCurrentPage ignores an index this dialog does not have, so a tab remembered from a dialog
  // with more pages is harmless.
  dialog->setCurrentPage(mLastPage);
  dialog->exec();
  mLastPage = dialog->currentPage();
  mServices.endDialog();
}

void TTransferCommands::exportEntries() {
  TdmCatalogData* catalog = mServices.catalog();
  if (!catalog || !catalog->active()) return;
  mServices.beginDialog();
  TPrompter& prompter = mServices.prompter();
  prompter.beginCommand();
  // The Save as hook ignores the box's current text. The name check is delegated to
  // TOutputCommands::checkedSaveName with the dialog's extension.
  TdlgExport dialog(mServices.settings->delimitCharacter, prompter,
                    {[this](const QString&) { return chooseFile(true); },
                     [&prompter](const QString& name, const QString& extension) {
                       return TOutputCommands::checkedSaveName(prompter, name, extension);
                     }},
                    mServices.window);
  if (dialog.exec() == QDialog::Accepted) {
    // Stored before delimiter() is called below, which reads this setting; the export therefore
    // uses the character chosen in the dialog.
    mServices.settings->delimitCharacter = dialog.delimiter();
    const QString file = dialog.fileName();
    TEntryTransfer transfer(*catalog);
    if (dialog.keywordList()) {
      if (const TStatus status = transfer.exportKeywords(file, delimiter()); !status)
        prompter.warning(status.message());
      else
        mServices.statusText(tr("Keywords exported to %1").arg(file));
    } else {
      const TEntryTransfer::TExportResult result =
          transfer.exportEntries(file, delimiter(), dialog.groupFile());
      // A cancel is reported as information, not a warning. A success with zero entries shows
      // nothing.
      if (result.status.code() == TStatus::Code::Cancelled)
        prompter.information(result.status.message());
      else if (!result.status)
        prompter.warning(result.status.message());
      else if (result.entries > 0)
        prompter.information(tr("Your database has been succesfully exported!") + QStringLiteral("\n\n") +
                             tr("Location: %1").arg(file) + u'\n' + tr("Entries: %1").arg(result.entries) +
                             u'\n' + tr("Size: %1").arg(TDisplayDispatch::sizeText(result.bytes, 2)));
    }
  }
  mServices.endDialog();
}

void TTransferCommands::importEntries() {
  TdmCatalogData* catalog = mServices.catalog();
  if (!catalog || !catalog->active()) return;
  mServices.beginDialog();
  mServices.prompter().beginCommand();
  TDlgImport dialog(
      mServices.settings->delimitCharacter, mServices.prompter(),
      {[this] { return chooseFile(false); }, [catalog] { return catalog->dbEditingCheck(tr("importing")); }},
      mServices.window);
  if (dialog.exec() == QDialog::Accepted) {
    mServices.settings->delimitCharacter = dialog.delimiter();
    TEntryTransfer::TImportOptions options;
    // All three check boxes are copied whichever mode was chosen.
    options.delimiter = delimiter();
    options.skipMissing = dialog.chkfileexists->isChecked();
    options.appendDescription = dialog.chkAppendDescription->isChecked();
    options.keywordGroups = dialog.chkKeywordImpGroups->isChecked();
    if (dialog.keywordList()) {
      runKeywordImport(*catalog, dialog.fileName(), options);
    } else {
      // The advisory note is requested only for the entry import, not for a keyword list.
      mServices.requestNote(kImportNote, 0);
      runImport(*catalog, dialog.fileName(), options);
    }
  }
  mServices.endDialog();
}

void TTransferCommands::runKeywordImport(TdmCatalogData& catalog, const QString& file,
                                         const TEntryTransfer::TImportOptions& options) {
  const TEntryTransfer::TImportReport report = TEntryTransfer(catalog).importKeywords(file, options);
  // When lines were refused, only the list of refused lines is shown, not the added and merged
  // counts.
  if (!report.status)
    mServices.prompter().warning(report.status.message());
  else if (report.errors.isEmpty())
    mServices.prompter().information(
        tr("Importation has completed!") + QStringLiteral("\n\n") +
        tr("New keywords: %1, keywords already there: %2").arg(report.added).arg(report.merged));
  else
    mServices.prompter().information(tr("Importation has completed, but some lines were refused:") +
                                         QStringLiteral("\n\n") + report.errors.join(u'\n'),
                                     tr("Error List"));
}

void TTransferCommands::runImport(TdmCatalogData& catalog, const QString& file,
                                  const TEntryTransfer::TImportOptions& options) {
  const TEntryTransfer::TImportReport report = TEntryTransfer(catalog).importEntries(file, options);
  // A cancel is never shown as a warning, even though its status is not a success. With no errors
  // it still takes the last branch: the "halted" heading followed by an empty list.
  const bool cancelled = report.status.code() == TStatus::Code::Cancelled;
  if (!report.status && !cancelled) {
    mServices.prompter().warning(report.status.message());
  } else if (report.errors.isEmpty() && !cancelled) {
    mServices.prompter().information(
        tr("Importing of files has been completed.  No errors were encountered") + QStringLiteral("\n\n") +
        tr("New entries: %1, existing entries updated: %2").arg(report.added).arg(report.merged));
  } else {
    const QString heading = cancelled ? tr("Importing of files has been halted.  The following errors were "
                                           "encountered during processing")
                                      : tr("Importing of files has been completed.  The following errors "
                                           "were encountered during processing");
    mServices.prompter().information(heading + QStringLiteral("\n\n") + report.errors.join(u'\n'),
                                     tr("Error List"));
  }
}

// Works without the dialog, without beginCommand and without the advisory note; only the delimiter
// is set, from the stored setting.
void TTransferCommands::autoImport(const QString& file) {
  TdmCatalogData* catalog = mServices.catalog();
  if (!catalog || !catalog->active()) return;
  mServices.beginDialog();
  // The import itself checks that the catalog may be changed. The dialog's
  // defaults: files and folders that cannot be found are skipped,
  // descriptions replaced.
  TEntryTransfer::TImportOptions options;
  options.delimiter = delimiter();
  runImport(*catalog, file, options);
  mServices.endDialog();
}

void TTransferCommands::backup() {
  TdmCatalogData* catalog = mServices.catalog();
  if (!catalog || !catalog->active()) return;
  mServices.beginDialog();
  TEntryTransfer transfer(*catalog);
  // The status text names transfer.backupFile(), so the target file is decided inside
  // TEntryTransfer.
  const TEntryTransfer::TExportResult result = transfer.backup();
  if (!result.status)
    mServices.prompter().warning(result.status.message());
  else
    mServices.statusText(tr("Backed up %1 entries to %2").arg(result.entries).arg(transfer.backupFile()));
  mServices.endDialog();
}
