#include "TFormatCommands.h"

#include "TdlgFormatEditor.h"
#include "app/TCommandTable.h"
#include "common/TPrompter.h"
#include "formats/TFormatRegistry.h"
#include "platform/TAppFolders.h"
#include "platform/TAssociations.h"
#include "platform/TLauncher.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

TFormatCommands::TFormatCommands(const TMainServices& services, TFormatRegistry& formats, THooks hooks)
    : mServices(services), mFormats(formats), mHooks(std::move(hooks)) {
  TCommandTable& commands = *mServices.commands;
  commands.add(TCommand{QStringLiteral("actSupportedFormats"), tr("Supported &Formats..."), {}, {},
                        tr("Choose the file types shown, added and edited"), [this] { editFormats(); }, {}});
  commands.add(TCommand{QStringLiteral("actLaunchFile"), tr("Open in &Editor"), QKeySequence(Qt::CTRL | Qt::Key_E),
                        QStringLiteral("document-edit"),
                        tr("Open the file in the editor specified for this file type"),
                        [this] { launchSelection(); },
                        [this] { return !mHooks.selectedFiles().isEmpty() || !mHooks.shownFile().isEmpty(); }});
  commands.add(TCommand{QStringLiteral("actUnassociate"), tr("Unassociate All Formats"),
                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U), {}, {}, [this] { unassociate(); }, {}});
}

QStringList TFormatCommands::menuIds() {
  return {QStringLiteral("actLaunchFile"), QStringLiteral("actSupportedFormats")};
}

void TFormatCommands::editFormats() {
  mServices.beginDialog();
  TdlgFormatEditor dialog(mFormats, mServices.prompter(), mServices.window,
                          TAppFolders::programData() + QStringLiteral("formats.sdl"));
  const bool accepted = dialog.exec() == QDialog::Accepted;
  mServices.endDialog();
  if (!accepted) return;
  if (mHooks.writeSettings) mHooks.writeSettings();
  if (mHooks.formatsChanged) mHooks.formatsChanged();
}

void TFormatCommands::launchSelection() {
  QStringList files = mHooks.selectedFiles();
  // One file or none chosen: the one shown.
  if (files.size() < 2) {
    const QString shown = mHooks.shownFile();
    files = shown.isEmpty() ? files : QStringList{shown};
  }
  if (files.isEmpty()) return;
  if (files.size() > 8 &&
      mServices.prompter().confirm(tr("Are you sure you wish to launch these %1 files into your editor?").arg(files.size()),
                                   TPrompt::Ok | TPrompt::Cancel, {}, {}, TModalResult::Cancel) != TModalResult::Yes)
    return;
  for (const QString& file : files)
    if (!launchFile(file, files.size() > 1)) break;
}

bool TFormatCommands::launchFile(const QString& path, bool several) {
  const VKLType category = mFormats.getvkltype(QFileInfo(path).fileName());
  QString editor = mFormats.GetFormatRecordbyVKLType(category).editor;
  const QString program = QApplication::applicationDisplayName();
  if (editor.isEmpty()) {
    if (category == VKLType::Unsupported ||
        mServices.prompter().confirm(tr("%1 cannot launch this file because you have not specified your editing "
                                        "application!  Do you want to do this now?")
                                         .arg(program),
                                     TPrompt::Ok | TPrompt::Cancel, {}, {}, TModalResult::Cancel) != TModalResult::Yes)
      return false;
    mServices.beginDialog();
    editor = QFileDialog::getOpenFileName(mServices.window, tr("Select Editing Application"),
                                          QStringLiteral("/usr/bin"), tr("All Files (*)"));
    mServices.endDialog();
    if (editor.isEmpty()) return false;
    mFormats.SetFormatEditor(category, editor);
    if (mHooks.writeSettings) mHooks.writeSettings();
  }
  const TStatus started = TLauncher::openInEditor(editor, path);
  if (started) return true;
  const QString message = tr("%1 was unable to launch the file, %2!  ").arg(program, path) + u'\n' + started.message();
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
  if (const TStatus cleared = TAssociations::clear(); !cleared) mServices.prompter().warning(cleared.message());
}
