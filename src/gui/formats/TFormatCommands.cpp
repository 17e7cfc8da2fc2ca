/*
 * Registers the window's file-type commands with the command table and carries them out: editing
 * the format registry through the format dialogs, opening files in the editor set for their
 * category, and dropping the program's desktop associations. A launch runs launchSelection, then
 * launchRow or launchFile for each file, then editorFor to find or ask for the program, then start
 * to run it. Files inside an archive or kept in the catalog are opened through a copy, and
 * reloadStored can load a catalog copy back into its entry. Most hooks are tested before use, but
 * shownFile must always be set, and archiveCopy must be set whenever inArchive can return true.
 */
#include "TFormatCommands.h"

#include "TdlgFormats.h"
#include "app/TCommandTable.h"
#include "app/TMainContext.h"
#include "app/TSettings.h"
#include "app/TStoredCopy.h"
#include "catalog/TdmCatalogData.h"
#include "common/TPrompter.h"
#include "formats/TFormatRegistry.h"
#include "platform/TAssociations.h"
#include "platform/TLauncher.h"
#include "storage/TFileStorage.h"
#include "thumbs/TCatalogThumbs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>

TFormatCommands::TFormatCommands(const TMainServices& services, TFormatRegistry& formats, THooks hooks)
    : mServices(services), mFormats(formats), mHooks(std::move(hooks)) {
  TCommandTable& commands = *mServices.commands;
  commands.add(TCommand{QStringLiteral("actSupportedFormats"), tr("Supported &Formats..."), {}, {},
                        tr("Choose the file types shown, added and edited"), [this] { editFormats(); }, {}});
  // Open in Editor is enabled only while the list has a current row or the viewer shows a file of
  // its own.
  commands.add(TCommand{QStringLiteral("actLaunchFile"), tr("Open in &Editor"), QKeySequence(Qt::CTRL | Qt::Key_E),
                        QStringLiteral("document-edit"),
                        tr("Open the file in the editor specified for this file type"),
                        [this] { launchSelection(); },
                        [this] { return mServices.context->currentRow() >= 0 || !mHooks.shownFile().isEmpty(); }});
  commands.add(TCommand{QStringLiteral("actUnassociate"), tr("Unassociate All Formats"),
                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U), {}, {}, [this] { unassociate(); }, {}});
}

// Unassociate is registered, but it is left out of this list.
QStringList TFormatCommands::menuIds() {
  return {QStringLiteral("actLaunchFile"), QStringLiteral("actSupportedFormats")};
}

void TFormatCommands::editFormats() {
  // The dialog runs between beginDialog and endDialog with no early return in between, so the pair
  // always matches.
  mServices.beginDialog();
  // The simplified interface asks only which kinds of file to show and add.
  const bool accepted = mHooks.simpleUser && mHooks.simpleUser()
                            ? TdlgFormats::editSimply(mFormats, mServices.prompter(), mServices.window)
                            : TdlgFormats::edit(mFormats, mServices.prompter(), *mServices.settings, mServices.window);
  mServices.endDialog();
  // A cancelled dialog writes no settings and reports no change. After OK the settings are written
  // before formatsChanged is called.
  if (!accepted) return;
  if (mHooks.writeSettings) mHooks.writeSettings();
  if (mHooks.formatsChanged) mHooks.formatsChanged();
}

void TFormatCommands::launchSelection() {
  const TMainContext& context = *mServices.context;
  QList<int> rows = context.selectedRows(true);
  // One file or none chosen, or the viewer filling the screen: the one shown.
  if (rows.size() < 2 || (mHooks.fullScreen && mHooks.fullScreen())) {
    const int current = context.currentRow();
    if (current < 0) {
      // A file shown from outside the lists.
      if (const QString shown = mHooks.shownFile(); !shown.isEmpty()) (void)launchFile(shown, false);
      return;
    }
    rows = {current};
  }
  // More than eight files need confirmation first; eight or fewer start without asking.
  if (rows.size() > 8 &&
      mServices.prompter().confirm(tr("Are you sure you wish to launch these %1 files into your editor?").arg(rows.size()),
                                   TPrompt::Ok | TPrompt::Cancel, {}, {}, TModalResult::Cancel) != TModalResult::Yes)
    return;
  // several is true for two or more rows, so a failure asks whether to go on, and launchRow
  // returning false stops the rest. Example: with three rows, the second fails to start and the
  // user answers No, so the third is never launched.
  for (int row : rows)
    if (!launchRow(row, rows.size() > 1)) break;
}

QString TFormatCommands::editorFor(const QString& name) {
  // The category comes from the file name alone. An Unsupported file with no editor is refused
  // without a question, while any other category offers to pick a program.
  const VKLType category = mFormats.getvkltype(name);
  QString editor = mFormats.GetFormatRecordbyVKLType(category).editor;
  if (!editor.isEmpty()) return editor;
  if (category == VKLType::Unsupported ||
      mServices.prompter().confirm(tr("%1 cannot launch this file because you have not specified your editing "
                                      "application!  Do you want to do this now?")
                                       .arg(QApplication::applicationDisplayName()),
                                   TPrompt::Ok | TPrompt::Cancel, {}, {}, TModalResult::Cancel) != TModalResult::Yes)
    return {};
  mServices.beginDialog();
  editor = QFileDialog::getOpenFileName(mServices.window, tr("Select Editing Application"),
                                        QStringLiteral("/usr/bin"), tr("All Files (*)"));
  mServices.endDialog();
  if (editor.isEmpty()) return {};
  // The chosen program is stored for the whole category and the settings are written, so the next
  // file of that category opens without asking. Cancelling the file dialog returns empty and
  // stores nothing.
  mFormats.SetFormatEditor(category, editor);
  if (mHooks.writeSettings) mHooks.writeSettings();
  return editor;
}

bool TFormatCommands::launchFile(const QString& path, bool several) {
  const QString editor = editorFor(QFileInfo(path).fileName());
  // An empty editor means the user declined, so false is returned without trying to start
  // anything.
  return !editor.isEmpty() && start(editor, path, several);
}

bool TFormatCommands::launchRow(int row, bool several) {
  const TListedFile listed = mServices.context->fileAt(row);
  // An invalid row returns true so that a loop over several rows goes on to the next one.
  if (!listed.valid()) return true;
  const bool member = mHooks.inArchive && mHooks.inArchive();
  // Archive members and catalog entries need a copy on disk; any other file is opened where it
  // lies.
  if (!member && !listed.stored()) return launchFile(listed.fullName, several);
  // The editor is settled before any copy is made, so declining it creates no copy.
  const QString editor = editorFor(listed.name);
  if (editor.isEmpty()) return false;
  QString copy;
  if (member) {
    copy = mHooks.archiveCopy(row);
    // An empty copy path fails without a message here.
    return !copy.isEmpty() && start(editor, copy, several);
  }
  // storedCopy fills copy with the path of the written file; a failure is reported and stops a
  // loop.
  if (const TStatus made = storedCopy(mServices, listed, copy); !made) {
    mServices.prompter().warning(made.message());
    return false;
  }
  if (!start(editor, copy, several)) return false;
  // With waitForBlobEditing set, a prompt for each stored file blocks before the next row is
  // launched.
  if (mServices.settings->waitForBlobEditing) reloadStored(listed.fileID, listed.fullName, copy);
  return true;
}

void TFormatCommands::reloadStored(qint64 fileID, const QString& fullName, const QString& copy) {
  // Without a person to answer, the stored content stays as it was.
  mServices.beginDialog();
  const bool finished =
      mServices.prompter().confirm(tr("When you have finished editing this image, please press OK to reload the image "
                                      "into your database (ensure you have closed the editing application)."),
                                   TPrompt::Ok | TPrompt::Cancel, {}, {}, TModalResult::Cancel) == TModalResult::Yes;
  mServices.endDialog();
  TdmCatalogData* catalog = mServices.catalog();
  // Declining, or having no active catalog, leaves the edited copy on disk and the entry
  // unchanged.
  if (!finished || !catalog || !catalog->active()) return;
  TFileStorage storage(*catalog);
  storage.setCollectMessages(true);
  // On failure the copy is kept and its path is named in the warning, so the edits are not lost.
  if (const TStatus loaded = storage.loadBlobFromFile(fileID, copy); !loaded) {
    mServices.prompter().warning(tr("An error was encountered saving your changed file to the database.  It still "
                                    "remains as the file, %1.")
                                     .arg(copy) +
                                 QStringLiteral("\n\n") + loaded.message());
    return;
  }
  // The copy is removed only after a successful load. The catalog thumbnail of the entry is then
  // dropped, and the window is told through thumbnailChanged with the entry's full name.
  QFile::remove(copy);
  (void)TCatalogThumbs(*catalog).deleteDBThumb(fileID, false);
  if (mHooks.thumbnailChanged) mHooks.thumbnailChanged(fullName);
}

bool TFormatCommands::start(const QString& editor, const QString& path, bool several) {
  const TStatus started = TLauncher::openInEditor(editor, path);
  if (started) return true;
  const QString message = tr("%1 was unable to launch the file, %2!  ").arg(QApplication::applicationDisplayName(), path) +
                          u'\n' + started.message();
  // For a single file the failure is only reported. For several files the user decides: Yes
  // returns true so the loop goes on, and No is the default answer.
  if (!several) {
    mServices.prompter().warning(message);
    return false;
  }
  return mServices.prompter().confirm(message + QStringLiteral("\n\n") + tr("Do you want to continue launching files?"),
                                      TPrompt::Yes | TPrompt::No, {}, {}, TModalResult::No) == TModalResult::Yes;
}

void TFormatCommands::unassociate() {
  const QString program = QApplication::applicationDisplayName();
  if (mServices.prompter().confirm(tr("Do you want to unassociate all formats from %1?  This will mean that when "
                                      "you open them from your desktop then %1 will not be used to display them.")
                                       .arg(program),
                                   TPrompt::Yes | TPrompt::No, {}, {}, TModalResult::No) != TModalResult::Yes)
    return;
  // clear() with no argument covers every type; a failure is only reported.
  if (const TStatus cleared = TAssociations::clear(); !cleared) mServices.prompter().warning(cleared.message());
}
