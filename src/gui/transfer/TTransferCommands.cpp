#include "TTransferCommands.h"

#include "TdlgFileInfo.h"
#include "app/TCommandTable.h"
#include "app/TMainContext.h"
#include "app/TSettings.h"
#include "catalog/TdmCatalogData.h"
#include "common/TPrompter.h"
#include "transfer/TEntryFields.h"
#include "transfer/TEntryTransfer.h"
#include "viewer/TDisplayDispatch.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

TTransferCommands::TTransferCommands(const TMainServices& services, QMenu* fileMenu, QMenu* databaseMenu,
                                     THooks hooks, QObject* parent)
    : QObject(parent), mServices(services), mHooks(std::move(hooks)) {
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
  const auto hasCatalog = [this] { return mServices.catalog() && mServices.catalog()->active(); };
  QAction* info = add("actFileInfo", tr("File &Information..."), QKeySequence(Qt::ALT | Qt::Key_Return),
                      &TTransferCommands::showFileInformation,
                      [this] { return !mServices.context->currentFile().fullName.isEmpty(); });
  info->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)});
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
  if (file.isEmpty()) return;
  mServices.beginDialog();
  TdlgFileInfo dialog(file, catalog, mServices.formats, mServices.prompter(), mServices.window);
  dialog.setCurrentPage(mLastPage);
  dialog.exec();
  mLastPage = dialog.currentPage();
  mServices.endDialog();
}

void TTransferCommands::exportEntries() {
  TdmCatalogData* catalog = mServices.catalog();
  if (!catalog || !catalog->active()) return;
  mServices.beginDialog();
  const QString file = chooseFile(true);
  if (!file.isEmpty()) {
    const TEntryTransfer::TExportResult result =
        TEntryTransfer(*catalog).exportEntries(file, delimiter(), true);
    if (result.status.code() == TStatus::Code::Cancelled)
      mServices.prompter().information(result.status.message());
    else if (!result.status)
      mServices.prompter().warning(result.status.message());
    else if (result.entries > 0)
      mServices.prompter().information(tr("Your database has been succesfully exported!") +
                                       QStringLiteral("\n\n") + tr("Location: %1").arg(file) + u'\n' +
                                       tr("Entries: %1").arg(result.entries) + u'\n' +
                                       tr("Size: %1").arg(TDisplayDispatch::sizeText(result.bytes, 2)));
  }
  mServices.endDialog();
}

void TTransferCommands::importEntries() {
  TdmCatalogData* catalog = mServices.catalog();
  if (!catalog || !catalog->active()) return;
  mServices.beginDialog();
  const QString file = chooseFile(false);
  const QString shown = TEntryFields::delimiterText(delimiter());
  if (!file.isEmpty() && catalog->dbEditingCheck(tr("importing")) &&
      mServices.prompter().confirm(
          tr("You have identified the character '%1' as your field delimiter.  This means "
             "that Tallyframe expects to find items separated by a '%2' within a record.  "
             "Are you ready to proceed?")
              .arg(shown, shown),
          TPrompt::Ok | TPrompt::Cancel) == TModalResult::Yes) {
    runImport(*catalog, file);
  }
  mServices.endDialog();
}

void TTransferCommands::runImport(TdmCatalogData& catalog, const QString& file) {
  TEntryTransfer::TImportOptions options;
  options.delimiter = delimiter();
  const TEntryTransfer::TImportReport report = TEntryTransfer(catalog).importEntries(file, options);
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

void TTransferCommands::autoImport(const QString& file) {
  TdmCatalogData* catalog = mServices.catalog();
  if (!catalog || !catalog->active()) return;
  mServices.beginDialog();
  // The import itself checks that the catalog may be changed.
  runImport(*catalog, file);
  mServices.endDialog();
}

void TTransferCommands::backup() {
  TdmCatalogData* catalog = mServices.catalog();
  if (!catalog || !catalog->active()) return;
  mServices.beginDialog();
  TEntryTransfer transfer(*catalog);
  const TEntryTransfer::TExportResult result = transfer.backup();
  if (!result.status)
    mServices.prompter().warning(result.status.message());
  else
    mServices.statusText(tr("Backed up %1 entries to %2").arg(result.entries).arg(transfer.backupFile()));
  mServices.endDialog();
}
