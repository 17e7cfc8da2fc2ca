/*
 * Registers the wallpaper and e-mail commands in the shared command table and carries them out.
 * The constructor puts three wallpaper commands into a submenu, each enabled only while a decoded
 * picture is shown, and adds one e-mail command that is enabled while the list has a current row.
 * setWallpaper stores a copy of the picture and applies it in the chosen style. emailFiles runs
 * filesToSend, then attachments (which may make JPEG copies behind a progress gauge), then
 * startMail, which launches the mail program as a child process and warns only if it fails to
 * start or ends with a non-zero status.
 */
#include "TDesktopCommands.h"

#include "TGuiProgress.h"
#include "TIcons.h"
#include "app/TCommandTable.h"
#include "app/TMainContext.h"
#include "app/TSettings.h"
#include "app/TStoredCopy.h"
#include "common/TPrompter.h"
#include "imaging/TPictureDecoder.h"
#include "platform/TMailClient.h"
#include "viewer/TEmailCopies.h"
#include "viewer/TViewerPage.h"
#include "viewer/TZoomCommands.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>

#include <utility>

namespace {

// The hourglass while a command works.
class TBusyCursor {
 public:
  // Each construction must be matched by exactly one restore in the destructor, so copying is
  // deleted to keep one object from restoring twice.
  TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

}  // namespace

TDesktopCommands::TDesktopCommands(const TMainServices& services, TViewerPage& viewer, THooks hooks,
                                   QObject* parent)
    : QObject(parent), mServices(services), mViewer(viewer), mHooks(std::move(hooks)) {
  TCommandTable& commands = *mServices.commands;
  using TStyle = TDesktopWallpaper::TStyle;
  // Every letter of the caption is taken in the Image menu: it has no access key.
  mWallpaperMenu = new QMenu(tr("Set Image as Wallpaper"), mServices.window);
  mWallpaperMenu->menuAction()->setObjectName(QStringLiteral("mnuWallpaper"));
  mWallpaperMenu->setIcon(TIcons::get(QStringLiteral("preferences-desktop-wallpaper")));
  // This is shared as the enabled test of all three styles: it needs a current file, the Image
  // type and a picture that decoded ok.
  const auto pictureShown = [this] {
    return !mViewer.currentFile().isEmpty() && mViewer.shownType() == VKLType::Image &&
           mViewer.shownPicture().ok();
  };
  // Each tuple gives the object name, the caption and the style of one command, which goes into
  // the table first and then into the submenu.
  for (const auto& [id, text, style] : {std::tuple{"actWallpaperCentered", tr("&Centered"), TStyle::Centered},
                                        std::tuple{"actWallpaperTiled", tr("&Tiled"), TStyle::Tiled},
                                        std::tuple{"actWallpaperStretched", tr("&Stretched"), TStyle::Stretched}}) {
    TCommand command;
    command.id = QLatin1String(id);
    command.text = text;
    command.hint = tr("Makes the picture shown the desktop's wallpaper");
    command.run = [this, style] { setWallpaper(style); };
    command.enabled = pictureShown;
    mWallpaperMenu->addAction(commands.add(std::move(command)));
  }
  // The predicate reads the viewer's state, so the states are refreshed each time the submenu
  // opens.
  connect(mWallpaperMenu, &QMenu::aboutToShow, &commands, &TCommandTable::updateStates);

  TCommand email;
  email.id = QStringLiteral("actEmailFile");
  email.text = tr("E-&mail File");
  email.shortcut = QKeySequence(Qt::ALT | Qt::Key_E);
  email.icon = QStringLiteral("mail-send");
  email.hint = tr("Sends the selected files with your e-mail program");
  email.run = [this] { emailFiles(); };
  // A current row of -1 means that nothing is chosen, so the command stays disabled.
  email.enabled = [this] { return mServices.context->currentRow() >= 0; };
  commands.add(std::move(email));
}

void TDesktopCommands::setWallpaper(TDesktopWallpaper::TStyle style) {
  const QString file = mViewer.currentFile();
  // The state is checked again when the command runs, so a call with no file or no decoded picture
  // does nothing.
  if (file.isEmpty() || !mViewer.shownPicture().ok()) return;
  // Every path past this point reaches endDialog at the end of the method.
  mServices.beginDialog();
  TStatus done;
  {
    // The cursor's scope ends with this block, so the hourglass is gone before the warning or
    // status text appears.
    const TBusyCursor busy;
    // JPEG and PNG files go as they are; anything else as the picture decoded
    // (the one shown, unless it was reduced for speed).
    QImage image;
    // For files sent as they are, image stays null and storePicture works from the file itself.
    if (!TDesktopWallpaper::copiedAsIs(file)) {
      image = mViewer.shownPicture().image;
      if (mViewer.shownPicture().reduced)
        image = TPictureDecoder::decode(file, {}, TPictureDecoder::TSize::Full).image;
    }
    QString stored;
    done = TDesktopWallpaper::storePicture(file, image, stored);
    // apply runs only after the store succeeded, so done keeps the first failure.
    if (done) done = TDesktopWallpaper::apply(stored, style);
  }
  if (done)
    mServices.statusText(tr("%1 is the desktop's wallpaper").arg(QFileInfo(file).fileName()));
  else
    mServices.prompter().warning(tr("Error encountered setting your file as wallpaper.") +
                                 QStringLiteral("\n\n") + done.message());
  mServices.endDialog();
}

QStringList TDesktopCommands::filesToSend() {
  const TMainContext& context = *mServices.context;
  QList<int> rows = context.selectedRows(true);
  // Example: with one row selected, or in full screen, only the current row is sent.
  if (rows.size() < 2 || mViewer.zoom().fullScreenMode()) rows = {context.currentRow()};
  QStringList files;
  for (int row : rows) {
    // A current row of -1 is skipped, which leaves the list empty and makes emailFiles report that
    // no file is chosen.
    if (row < 0) continue;
    const TListedFile listed = context.fileAt(row);
    QString path = listed.fullName;
    if (mHooks.inArchive && mHooks.inArchive()) {
      path = mHooks.archiveCopy(row);
      // A failed archive copy drops the whole list rather than sending only part of it.
      if (path.isEmpty()) return {};
    } else if (listed.stored()) {
      if (const TStatus made = storedCopy(mServices, listed, path); !made) {
        mServices.prompter().warning(made.message());
        return {};
      }
    }
    // Paths that are not existing regular files are dropped without a message.
    if (!path.isEmpty() && QFileInfo(path).isFile()) files.append(path);
  }
  return files;
}

QStringList TDesktopCommands::attachments(const QStringList& files) {
  const TSettings& settings = *mServices.settings;
  TEmailCopies::TOptions options;
  options.convert = settings.convertEmailFiles;
  options.limit = QSize(settings.convertEmailSizeX, settings.convertEmailSizeY);
  if (settings.defaultJPEGQuality > 0) options.quality = settings.defaultJPEGQuality;
  // A negative convert option skips conversion entirely: the note is requested and the files go
  // unchanged.
  if (options.convert < 0) {
    mServices.requestNote(41, 0);
    return files;
  }
  QStringList list;
  TGuiProgress progress(mServices.window, mHooks.gauge);
  QString folder;
  // Once this is false, every later file is attached unchanged. Example: three pictures, the
  // second fails and the user answers No, giving copy1, file2, file3.
  bool converting = true;
  for (int n = 0; n < files.size(); ++n) {
    const QString& file = files.at(n);
    if (!converting || !TEmailCopies::wanted(file, options)) {
      list.append(file);
      continue;
    }
    // A false return from update stops converting; the current file is still attached as it is.
    if (!progress.update(tr("E-mail File"), tr("Creating send file for %1").arg(QFileInfo(file).fileName()), n,
                         files.size())) {
      converting = false;
      list.append(file);
      continue;
    }
    QString copy;
    // The same folder variable is passed to every call.
    if (TEmailCopies::makeCopy(file, options, folder, copy)) {
      list.append(copy);
      continue;
    }
    list.append(file);
    converting = mServices.prompter().confirm(tr("An error was encountered converting an image to JPEG for "
                                                 "sending.  Do you want to continue converting the images?"),
                                              TPrompt::Yes | TPrompt::No) == TModalResult::Yes;
  }
  progress.hide();
  return list;
}

void TDesktopCommands::emailFiles() {
  mServices.beginDialog();
  const QStringList files = filesToSend();
  if (files.isEmpty()) {
    mServices.statusText(tr("No file is chosen to send"));
    mServices.endDialog();
    return;
  }
  const QStringList attached = attachments(files);
  // The dialog bracket ends before the mail program is launched, and the subject comes from the
  // original names, not the converted copies.
  mServices.endDialog();
  startMail(attached, TMailClient::subjectFor(files));
}

void TDesktopCommands::startMail(const QStringList& attached, const QString& subject) {
  const TMailClient::TCommand command = TMailClient::composeCommand(attached, subject);
  // The mail program may stay open as long as the user writes; the copies
  // it reads stay until the program ends.
  auto* process = new QProcess(this);
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  const auto notSent = [this](const QString& why) {
    mServices.prompter().warning(tr("Your e-mail was not sent!") +
                                 (why.isEmpty() ? QString() : QStringLiteral("\n\n") + why));
  };
  connect(process, &QProcess::errorOccurred, this, [process, notSent](QProcess::ProcessError error) {
    // Only a failure to start is reported here; crashes and exit codes are left to the finished
    // handler.
    if (error != QProcess::FailedToStart) return;
    notSent(tr("%1 cannot be started: %2").arg(process->program(), process->errorString()));
    process->deleteLater();
  });
  connect(process, &QProcess::finished, this, [process, notSent](int code, QProcess::ExitStatus status) {
    // xdg-email's status 3: no tool for mail was found on this desktop.
    if (status != QProcess::NormalExit || code != 0)
      notSent(code == 3 ? tr("No e-mail program is set up on this desktop (%1 ended with status 3).")
                              .arg(process->program())
                        : tr("%1 ended with status %2").arg(process->program()).arg(code));
    process->deleteLater();
  });
  process->start(command.program, command.arguments);
  // This status is shown as soon as start is called, before the outcome is known.
  mServices.statusText(tr("%1 handed to your e-mail program").arg(subject));
}
