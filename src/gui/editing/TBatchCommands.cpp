/*
 * Registers the batch-conversion command and runs it. execute asks for a recipe through a dialog
 * that is kept between runs, gathers the chosen files as sources, confirms deletion of originals
 * and what becomes of catalog entries, then hands everything to TBatchConvert and reports the
 * outcome. Files stored inside the catalog are first extracted to temporary copies, and those
 * copies are removed on every path once sources have been gathered. beginDialog and endDialog
 * bracket the whole command through a scope guard.
 */
#include "TBatchCommands.h"

#include "TGuiProgress.h"
#include "TdlgBatchConversion.h"
#include "TdlgJpegQuality.h"
#include "app/TCommandTable.h"
#include "app/TFolderKinds.h"
#include "app/TMainContext.h"
#include "app/TSettings.h"
#include "catalog/TdmCatalogData.h"
#include "common/TPrompter.h"
#include "storage/TFileStorage.h"

#include <QDir>
#include <QFile>
#include <QKeySequence>

TBatchCommands::TBatchCommands(const TMainServices& services, THooks hooks, QObject* parent)
    : QObject(parent), mServices(services), mHooks(std::move(hooks)) {
  // The command is enabled only while the context has rows, and it runs execute.
  mServices.commands->add(TCommand{commandId(),
                                   // Every letter of it is taken in the Image menu: Ctrl+Shift+B reaches it.
                                   tr("Batch Conversion..."),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B),
                                   QStringLiteral("image-x-generic"),
                                   tr("Converts the chosen files with one recipe"),
                                   [this] { execute(); },
                                   [this] { return mServices.context->rowCount() > 0; }});
}

TBatchCommands::~TBatchCommands() {
  // mDialog is a QPointer, so if the dialog was already destroyed this deletes null, which does
  // nothing.
  delete mDialog;
}

void TBatchCommands::execute() {
  TMainContext& context = *mServices.context;
  // There is nothing to convert when there is neither a selection nor a current row.
  if (context.selectedCount() == 0 && context.currentRow() < 0) {
    mServices.prompter().information(tr("Please select the files you would like to convert first."));
    return;
  }
  mServices.beginDialog();
  // The destructor of TEnd calls endDialog on every return below, so each beginDialog is paired
  // with an endDialog, including on cancels.
  struct TEnd {
    std::function<void()> end;
    ~TEnd() { end(); }
  } end{mServices.endDialog};
  mServices.prompter().beginCommand();

  TBatchConvert::TOptions options;
  // A cancel here comes before any temporary copy exists, so there is nothing to clean up.
  if (!askRecipe(options)) return;
  QStringList temporaries;
  const QList<TBatchConvert::TSource> sources = chosenSources(temporaries);
  if (sources.isEmpty()) return;
  // Deletion is confirmed before entries are asked about, because askEntries picks Follow without
  // asking when originals go. Declining drops the copies and ends the command.
  if (options.deleteOriginals &&
      !mServices.prompter().confirmDeletion(
          tr("Move the %1 original files to the Trash once each is converted?").arg(sources.size()),
          tr("Batch Conversion"))) {
    for (const QString& file : temporaries) QFile::remove(file);
    return;
  }
  if (!askEntries(options, int(sources.size()))) {
    for (const QString& file : temporaries) QFile::remove(file);
    return;
  }

  TdmCatalogData* catalog = mServices.catalog();
  TGuiProgress progress(mServices.window, mHooks.gauge);
  // An inactive catalog is passed as none, so the run does not touch catalog entries.
  TBatchConvert batch(catalog && catalog->active() ? catalog : nullptr, progress);
  // No is the default answer, so a dismissed prompt stops the run instead of skipping the file.
  batch.setFailureQuestion([this](const TBatchConvert::TFileResult& failed) {
    return mServices.prompter().confirm(tr("%1 could not be converted:\n%2\n\nSkip it and go on with the other files?")
                                            .arg(failed.source, failed.message),
                                        TPrompt::Yes | TPrompt::No, {}, tr("Batch Conversion"),
                                        TModalResult::No) == TModalResult::Yes;
  });
  const TBatchConvert::TReport report = batch.run(sources, options);
  // The copies are removed after the run, whether it completed or was cancelled.
  for (const QString& file : temporaries) QFile::remove(file);
  if (mHooks.reloadLists) mHooks.reloadLists();
  tellResult(report, options.folder);
}

bool TBatchCommands::askRecipe(TBatchConvert::TOptions& options) {
  TSettings& settings = *mServices.settings;
  // The dialog is created once and reused, so its choices carry over from run to run. Only the
  // folder is preset anew each time.
  if (!mDialog) mDialog = new TdlgBatchConversion(mServices.window, TFolderKinds::folder(TFolderKind::Program));
  if (mHooks.listedFolder) mDialog->presetFolder(mHooks.listedFolder());
  // A quality from an earlier run is kept. When none is set (0 or less), the default quality from
  // the settings is used.
  mDialog->setJpegQuality(mDialog->jpegQuality() > 0 ? mDialog->jpegQuality() : settings.defaultJPEGQuality,
                          !settings.useDefaultJPEGComp);
  // Each problem below reopens the dialog so the user can correct it. Only cancelling the main
  // dialog leaves, with false.
  for (;;) {
    if (mDialog->exec() != QDialog::Accepted) return false;
    if (mDialog->jpegFormat() && !settings.useDefaultJPEGComp) {
      TdlgJpegQuality quality(mServices.window, mDialog->jpegQuality(), false);
      quality.setWindowTitle(tr("What JPEG quality setting do you want to use for these images?"));
      // Cancelling the quality dialog goes back to the main dialog rather than ending the command.
      if (quality.exec() != QDialog::Accepted) continue;
      mDialog->setJpegQuality(quality.quality(), true);
    } else if (settings.useDefaultJPEGComp) {
      mDialog->setJpegQuality(settings.defaultJPEGQuality, false);
    }
    QString error;
    options = mDialog->options(error);
    if (!error.isEmpty()) {
      mServices.prompter().information(error, tr("Batch Conversion"));
      continue;
    }
    // mkpath also succeeds when the folder already exists. If it cannot be created, the dialog
    // opens again.
    if (!QDir().mkpath(options.folder)) {
      mServices.prompter().error(tr("The folder %1 could not be created.").arg(options.folder));
      continue;
    }
    // The lossless flag always comes from the settings, overriding whatever the dialog returned.
    options.recipe.lossless = settings.losslessSupport;
    return true;
  }
}

QList<TBatchConvert::TSource> TBatchCommands::chosenSources(QStringList& temporaries) {
  TMainContext& context = *mServices.context;
  // Rows that are not files come only from the archiveCopies hook. Without the hook the list is
  // empty and execute ends. These copies are not added to temporaries.
  if (!context.rowsAreFiles()) return mHooks.archiveCopies ? mHooks.archiveCopies() : QList<TBatchConvert::TSource>{};
  QList<TBatchConvert::TSource> sources;
  TdmCatalogData* catalog = mServices.catalog();
  QStringList unreadable;
  for (const TListedFile& file : context.selectedFiles(true)) {
    // Files on disk are converted in place. A row with no full name is skipped silently.
    if (!file.stored()) {
      if (!file.fullName.isEmpty()) sources.append({file.fullName, {}, false});
      continue;
    }
    // A file kept inside the catalog is converted from a private copy.
    QString copy;
    // Without an active catalog, a stored file counts as unreadable, just like a failed
    // extraction.
    if (!catalog || !catalog->active() || !TFileStorage(*catalog).extractTemporaryBlob(file.fileID, copy)) {
      unreadable << file.name;
      continue;
    }
    temporaries << copy;
    // The copy is converted and marked as a copy, carrying the row's full name, or its bare name
    // when the full name is empty.
    sources.append({copy, file.fullName.isEmpty() ? file.name : file.fullName, true});
  }
  // Unreadable files are reported together in one warning, and the run goes on with the rest.
  if (!unreadable.isEmpty())
    mServices.prompter().warning(tr("These files kept in the catalog could not be read and are left out:\n%1")
                                     .arg(unreadable.join(u'\n')));
  return sources;
}

bool TBatchCommands::askEntries(TBatchConvert::TOptions& options, int count) {
  TdmCatalogData* catalog = mServices.catalog();
  // Without an active catalog there are no entries to decide about.
  if (!catalog || !catalog->active()) return true;
  bool entries = false;
  // A file kept inside the catalog is an entry; a folder list may not have
  // looked its rows up in the catalog yet.
  for (const TListedFile& file : mServices.context->selectedFiles(true))
    entries = entries || file.stored() || file.fileID >= 0 ||
              (file.fileID == -5 && !file.fullName.isEmpty() && catalog->fullNameToFileID(file.fullName) >= 0);
  // When rows are not files, or none of them has an entry, the default entries option stands.
  if (!entries || !mServices.context->rowsAreFiles()) return true;
  // When originals are deleted, entries move to the new files without a question.
  if (options.deleteOriginals) {
    options.entries = TBatchConvert::Entries::Follow;
    return true;
  }
  const int choice = mServices.prompter().choose(
      tr("Some of the %1 files have catalog entries.  What do you want to do with the entries of the old files?")
          .arg(count),
      {tr("Leave them with the old files"), tr("Copy them to the new files"), tr("Move them to the new files")}, 0,
      tr("Batch Conversion"));
  // A negative choice means the prompt was dismissed, and execute then removes the copies and
  // stops.
  if (choice < 0) return false;
  // Index 0, 1 and 2 map to Leave, Copy and Follow. For example, "Move them to the new files" (2)
  // gives Follow.
  options.entries = choice == 1 ? TBatchConvert::Entries::Copy
                    : choice == 2 ? TBatchConvert::Entries::Follow
                                  : TBatchConvert::Entries::Leave;
  return true;
}

void TBatchCommands::tellResult(const TBatchConvert::TReport& report, const QString& folder) {
  using Skip = TBatchConvert::TFileResult::Skip;
  const int animated = report.skipped(Skip::AnimatedGif);
  const int nonImage = report.skipped(Skip::NonImage);
  int done = 0;
  QStringList trouble;
  for (const TBatchConvert::TFileResult& file : report.files) {
    done += file.done ? 1 : 0;
    // Only real failures with a message are listed. Cancelled and deliberately skipped files are
    // not.
    if (!file.cancelled && file.skipped == Skip::None && !file.message.isEmpty())
      trouble << file.source + QStringLiteral(": ") + file.message;
  }
  QString text = report.cancelled ? tr("Processing was cancelled.") : tr("Processing has been completed!");
  text += u'\n' + tr("%1 of %2 files were converted.").arg(done).arg(report.files.size());
  if (animated > 0 && nonImage > 0)
    text += u'\n' + tr("Some non-image and animated GIF files were encountered and were ignored!");
  else if (animated > 0)
    text += u'\n' + tr("Some animated GIF files were encountered and were ignored!");
  else if (nonImage > 0)
    text += u'\n' + tr("Some non-image files were encountered and were ignored!");
  // At most the first ten failures are shown, so a long run does not produce an oversized message.
  if (!trouble.isEmpty()) text += QStringLiteral("\n\n") + trouble.mid(0, 10).join(u'\n');
  // The offer to show the folder is made only when at least one file was converted and the hook
  // exists.
  if (done == 0 || !mHooks.showFolder) {
    mServices.prompter().information(text, tr("Batch Conversion"));
    return;
  }
  text += QStringLiteral("\n\n") + tr("Show the folder %1 in the Folders tab?").arg(QDir::toNativeSeparators(folder));
  if (mServices.prompter().confirm(text, TPrompt::Yes | TPrompt::No, {}, tr("Batch Conversion")) == TModalResult::Yes)
    mHooks.showFolder(folder);
}
