/*
 * Builds the transport, loop, mute, volume, video-size and frame-capture commands in the shared
 * command table, places them in the optional menu, and adds them to the media pane's tool bar and
 * pop-up menu once that pane is made. Most commands act on media(), the pane the viewer panes
 * report as open, and beep when there is none. mediaMade keeps the checked states of Play, Pause,
 * Stop and Mute in step with the pane's signals, and applies the loop setting and video size to
 * each file it opens. The video size is kept in the settings' defaultVideoZoom, and updateChecks
 * marks the size action that matches it. Each capture pauses the pane, takes its frame, and sends
 * it to the clipboard, a file or a permanent thumbnail.
 */
#include "TMediaCommands.h"

#include "TMediaPane.h"
#include "TViewerPage.h"
#include "TViewerPanes.h"
#include "TdlgCustomZoom.h"
#include "app/TCommandTable.h"
#include "app/TMainState.h"
#include "app/TSettings.h"
#include "common/TPrompter.h"
#include "common/TSafeFile.h"
#include "preload/TPermanentThumbs.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QMenu>
#include <QStyle>
#include <QToolBar>

TMediaCommands::TMediaCommands(const TMainServices& services, TViewerPage& viewer, THooks hooks, QMenu* menu,
                               QObject* parent)
    : QObject(parent), mServices(services), mViewer(viewer), mHooks(std::move(hooks)) {
  // The save dialog is held as a member function and called by captureToFile with the suggested
  // path.
  mChooseFile = [this](const QString& suggested) {
    return QFileDialog::getSaveFileName(mServices.window, tr("Capture Video Frame to File"), suggested,
                                        tr("Pictures (*.jpg *.jpeg *.png *.bmp *.webp *.tif *.tiff)"));
  };
  // Transport commands need only an open pane; the captures also need the pane to have video.
  const auto shown = [this] { return media() != nullptr; };
  const auto framed = [this] { return media() && media()->hasVideo(); };
  // This helper captures by reference and is used only while the constructor runs; it returns the
  // action the table made.
  const auto command = [&](const char* id, const QString& text, const QKeySequence& keys, const char* icon,
                           std::function<void()> run, std::function<bool()> enabled) {
    TCommand made;
    made.id = QString::fromLatin1(id);
    made.text = text;
    made.shortcut = keys;
    made.icon = QString::fromLatin1(icon);
    made.run = std::move(run);
    made.enabled = std::move(enabled);
    return mServices.commands->add(std::move(made));
  };
  // This turns a TMediaPane member into a run function that calls it on the open pane, or beeps
  // when no pane is open.
  const auto onMedia = [this](void (TMediaPane::*step)()) {
    return [this, step] {
      if (TMediaPane* pane = media()) return (pane->*step)();
      QApplication::beep();
    };
  };
  // "Play" plays the file shown; a film or song only named (selected for
  // its pop-up menu) is opened and played.
  mPlay = command(
      "actMMPlay", tr("&Play"), QKeySequence(Qt::Key_MediaPlay), "media-playback-start",
      [this] {
        // If the pane already holds the current file it just plays. Otherwise the file is opened
        // in the viewer, and with no current file there is only a beep.
        if (TMediaPane* pane = media(); pane && pane->file() == mViewer.currentFile()) return pane->play();
        if (mViewer.currentFile().isEmpty()) return QApplication::beep();
        mViewer.showInViewer(mViewer.currentFile(), {}, static_cast<int>(TDisplayDispatch::THow::Double));
      },
      [this] { return !mViewer.currentFile().isEmpty(); });
  mPause = command("actMMPause", tr("P&ause"), QKeySequence(Qt::Key_MediaPause), "media-playback-pause",
                   onMedia(&TMediaPane::pause), shown);
  mStop = command("actMMStop", tr("&Stop"), QKeySequence(Qt::Key_MediaStop), "media-playback-stop",
                  onMedia(&TMediaPane::stop), shown);
  QAction* rewind = command("actMMRewind", tr("&Rewind"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Home),
                            "media-skip-backward", onMedia(&TMediaPane::rewind), shown);
  QAction* forward =
      command("actMMFastForward", tr("&Fast Forward"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_End),
              "media-skip-forward", onMedia(&TMediaPane::fastForward), shown);
  // These are checkable so that mediaMade's follow can mirror the pane's state on them.
  for (QAction* action : {mPlay, mPause, mStop}) action->setCheckable(true);
  // Alt+P (the window's key map, while a film or song is shown) and the
  // keyboard's play key: play when stopped or paused, else pause.
  command(
      "actMMPlayPause", tr("Play or Pause"), QKeySequence(Qt::Key_MediaTogglePlayPause), "",
      [this] {
        TMediaPane* pane = media();
        // When the pane is not playing, triggering Play goes through its logic, so a file that is
        // only selected gets opened.
        if (pane && pane->playing()) return pane->pause();
        mPlay->trigger();
      },
      [this] { return !mViewer.currentFile().isEmpty(); });

  mLoop = command(
      "actMMLoop", tr("&Loop File"), {}, "media-playlist-repeat",
      [this] {
        // The choice is saved even while a slideshow runs, but the pane gets looping only when no
        // slideshow is running.
        mServices.settings->mmLoop = mLoop->isChecked();
        if (TMediaPane* pane = media())
          pane->setLoop(mLoop->isChecked() && !mServices.flags->slideshowRunning);
      },
      [this] { return !mServices.flags->slideshowRunning; });
  mLoop->setCheckable(true);
  mLoop->setChecked(mServices.settings->mmLoop);
  mMute = command(
      "actMute", tr("&Mute"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M), "audio-volume-muted",
      [this] {
        if (TMediaPane* pane = mViewer.panes()->openMedia()) pane->setMuted(mMute->isChecked());
      },
      shown);
  mMute->setCheckable(true);
  mMute->setStatusTip(tr("Mutes the sound"));
  mMute->setToolTip(tr("Mutes the sound"));
  // The keyboard's mute key is added as a second shortcut beside Ctrl+Shift+M.
  mMute->setShortcuts({mMute->shortcut(), QKeySequence(Qt::Key_VolumeMute)});
  const auto volumeStep = [this](int step) {
    return [this, step] {
      if (TMediaPane* pane = media()) return pane->setVolume(pane->volume() + step);
      QApplication::beep();
    };
  };
  // The enabled tests keep the volume within 0 to 100: Up is disabled at 100 and Down at 0.
  QAction* louder =
      command("actVolumeUp", tr("Volume &Up"), QKeySequence(Qt::Key_VolumeUp), "audio-volume-high",
              volumeStep(TMediaPane::kVolumeStep), [this] { return media() && media()->volume() < 100; });
  QAction* softer =
      command("actVolumeDown", tr("Volume &Down"), QKeySequence(Qt::Key_VolumeDown), "audio-volume-low",
              volumeStep(-TMediaPane::kVolumeStep), [this] { return media() && media()->volume() > 0; });
  // "," and "." step the volume too while a film or song is shown (the key map).

  QAction* toClipboard = command(
      "actCopyVideoFrame", tr("&Copy Video Frame to Clipboard"), QKeySequence(Qt::CTRL | Qt::Key_C),
      "edit-copy", [this] { captureToClipboard(); }, framed);
  QAction* toFile = command(
      "actCaptureFrameToFile", tr("Capture Video Frame to F&ile..."), {}, "document-save-as",
      [this] { captureToFile(); }, framed);
  QAction* toThumb = command(
      "actCaptureFrameToThumb", tr("Capture Video Frame to &Thumbnail"), {}, "insert-image",
      [this] { captureToThumbnail(); }, framed);

  // The video size: the choice becomes the default for every film and applies at once.
  auto* sizes = new QActionGroup(this);
  // The size commands form a QActionGroup, so only one can be checked at a time. The order of
  // appends to mSizeActions is the index that updateChecks looks up through sizeChoice, so it must
  // stay in step with that.
  const auto sizeCommand = [&](const char* id, const QString& text, std::function<void()> run) {
    QAction* action = command(id, text, {}, "", std::move(run), {});
    action->setCheckable(true);
    sizes->addAction(action);
    mSizeActions << action;
  };
  sizeCommand("actVideoHalfSize", tr("&Half Size"), [this] { setVideoSize(50); });
  sizeCommand("actVideoNormalSize", tr("&Normal Size"), [this] { setVideoSize(100); });
  sizeCommand("actVideoDoubleSize", tr("&Double Size"), [this] { setVideoSize(200); });
  // Triggering Custom checks it even when the dialog is cancelled (a result of 0 or less), so
  // updateChecks afterwards puts the check back on the size in force.
  sizeCommand("actVideoCustomSize", tr("&Custom.."), [this] {
    const int percent = TdlgCustomZoom::ask(mServices.window, mServices.settings->defaultVideoZoom);
    if (percent > 0) setVideoSize(percent);
    updateChecks();
  });

  // Without the theme's transport icons the style's own are clearer than drawn letters.
  const struct {
    QAction* action;
    const char* name;
    QStyle::StandardPixmap standard;
  } icons[] = {{mPause, "media-playback-pause", QStyle::SP_MediaPause},
               {mStop, "media-playback-stop", QStyle::SP_MediaStop},
               {rewind, "media-skip-backward", QStyle::SP_MediaSkipBackward},
               {forward, "media-skip-forward", QStyle::SP_MediaSkipForward},
               {mMute, "audio-volume-muted", QStyle::SP_MediaVolumeMuted},
               {louder, "audio-volume-high", QStyle::SP_MediaVolume},
               {softer, "audio-volume-low", QStyle::SP_MediaVolume},
               {mLoop, "media-playlist-repeat", QStyle::SP_BrowserReload}};
  // A theme icon, when the theme has one, wins over the style's icon; Play and the capture
  // commands keep whatever icon the table gave them.
  for (const auto& icon : icons)
    if (!QIcon::hasThemeIcon(QLatin1String(icon.name)))
      icon.action->setIcon(QApplication::style()->standardIcon(icon.standard));

  // The menu is optional; without one the commands still exist in the table and on the pane.
  if (menu) {
    menu->addActions({mPlay, mPause, mStop, rewind, forward});
    menu->addSeparator();
    menu->addActions({mLoop, mMute, louder, softer});
    menu->addSeparator();
    QMenu* size = menu->addMenu(tr("Default &Video Size"));
    size->menuAction()->setObjectName(QStringLiteral("mnuVideoSize"));
    size->addActions(mSizeActions);
    menu->addSeparator();
    menu->addActions({toClipboard, toFile, toThumb});
    connect(menu, &QMenu::aboutToShow, mServices.commands, &TCommandTable::updateStates);
  }
  updateChecks();

  // The pane is made with the first film or song: its bar gets the
  // transport buttons and its pop-up menu the captures.
  TViewerPanes* panes = mViewer.panes();
  connect(panes, &TViewerPanes::mediaMade, this,
          [this, rewind, forward, toClipboard, toFile, toThumb](TMediaPane* pane) {
            QToolBar* bar = pane->bar();
            // On an empty tool bar, value(0) gives nullptr, and inserting before nullptr appends.
            // So the transport buttons come before any actions already on the bar.
            QAction* first = bar->actions().value(0);
            bar->insertActions(first, {mPlay, mPause, mStop, rewind, forward, mLoop});
            bar->insertSeparator(first);
            bar->addAction(mMute);
            // With this policy, the actions added to the pane become its pop-up menu.
            pane->setContextMenuPolicy(Qt::ActionsContextMenu);
            pane->addActions({mPlay, mPause, mStop});
            auto* separator = new QAction(pane);
            separator->setSeparator(true);
            pane->addAction(separator);
            // The frame commands under the names the frame panel gives them too.
            const auto alias = [pane](const QString& text, const char* name, QAction* of) {
              auto* action = new QAction(text, pane);
              action->setObjectName(QLatin1String(name));
              connect(action, &QAction::triggered, of, &QAction::trigger);
              connect(of, &QAction::enabledChanged, action, &QAction::setEnabled);
              action->setEnabled(of->isEnabled());
              pane->addAction(action);
            };
            alias(tr("Copy Frame Image"), "actCopyFrameImage", toClipboard);
            alias(tr("Save Frame Image"), "actSaveFrameImage", toFile);
            alias(tr("Use Frame as Thumb"), "actUseFrameAsThumb", toThumb);
            mediaMade(pane);
          });
}

TMediaPane* TMediaCommands::media() const {
  return mViewer.panes()->openMedia();
}

void TMediaCommands::mediaMade(TMediaPane* pane) {
  const auto follow = [this] {
    const TMediaPane* open = media();
    mPlay->setChecked(open && open->playing());
    mPause->setChecked(open && open->paused());
    // Stop counts as checked whenever no pane is open or it is neither playing nor paused.
    mStop->setChecked(!open || (!open->playing() && !open->paused()));
    mMute->setChecked(open && open->muted());
    mServices.commands->updateStates();
  };
  connect(pane, &TMediaPane::stateChanged, this, follow);
  connect(pane, &TMediaPane::volumeChanged, this, follow);
  connect(pane, &TMediaPane::positionChanged, this,
          [this](const QString& text) { mServices.statusText(u' ' + text + u' '); });
  connect(pane, &TMediaPane::failed, this, [this](const QString& message) {
    QApplication::beep();
    mServices.statusText(message);
  });
  // A new film takes the window's video size and loop; a frame's first
  // arrival enables the captures.
  connect(pane, &TMediaPane::firstFrameShown, mServices.commands, &TCommandTable::updateStates);
  connect(pane, &TMediaPane::opened, this, [this, pane] {
    pane->setLoop(mServices.settings->mmLoop && !mServices.flags->slideshowRunning);
    applyVideoSize();
  });
}

void TMediaCommands::applyVideoSize() {
  // The fit is derived from the settings, so a film opened after a size choice gets the default
  // saved by setVideoSize.
  mViewer.panes()->media()->setVideoFit(TMediaPane::fitOf(*mServices.settings));
}

void TMediaCommands::setVideoSize(int percent) {
  // The choice is the default for every film, and the film shown is drawn
  // at it now (its fits to the panel give way until the next film).
  mServices.settings->defaultVideoZoom = percent;
  TMediaPane* pane = mViewer.panes()->media();
  TMediaRules::TVideoFit fit = pane->videoFit();
  // Example: Double Size sets zoom and defaultZoom to 200 and turns stretch and shrink off, so
  // fitting to the panel no longer changes the size.
  fit.zoom = fit.defaultZoom = percent;
  fit.stretch = fit.shrink = false;
  pane->setVideoFit(fit);
  updateChecks();
}

void TMediaCommands::updateChecks() {
  // A stored zoom of 0 or less counts as 100%, which checks Normal Size.
  const int percent = mServices.settings->defaultVideoZoom > 0 ? mServices.settings->defaultVideoZoom : 100;
  mSizeActions.value(static_cast<int>(TMediaRules::sizeChoice(percent)))->setChecked(true);
}

QImage TMediaCommands::captureFrame() {
  TMediaPane* pane = media();
  QImage frame;
  if (pane) {
    // Pausing first keeps the captured frame the one the user sees. RGB888 drops any alpha channel
    // before the frame is copied or encoded.
    pane->pause();
    frame = pane->frame().convertToFormat(QImage::Format_RGB888);
  }
  if (frame.isNull()) mServices.prompter().warning(tr("The frame could not be captured"));
  return frame;
}

void TMediaCommands::captureToClipboard() {
  const QImage frame = captureFrame();
  if (!frame.isNull()) QApplication::clipboard()->setImage(frame);
}

void TMediaCommands::captureToFile() {
  const QImage frame = captureFrame();
  if (frame.isNull()) return;
  // The suggested name is videocap.jpg, in the listed folder when the hook gives one, otherwise in
  // the current file's folder.
  const QString folder = mHooks.listedFolder ? mHooks.listedFolder() : QString();
  const QString start = QDir(folder.isEmpty() ? QFileInfo(mViewer.currentFile()).absolutePath() : folder)
                            .filePath(QStringLiteral("videocap.jpg"));
  mServices.beginDialog();
  const QString target = mChooseFile(start);
  mServices.endDialog();
  if (target.isEmpty()) return;
  // The dialog asked before a file of that name is replaced; the picture
  // goes in whole or not at all.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The format comes from the lower-cased suffix, and a name with no suffix is written as JPEG;
  // quality 90 applies to formats that use it.
  QImageWriter writer(&buffer, QFileInfo(target).suffix().toLower().toLatin1());
  if (QFileInfo(target).suffix().isEmpty()) writer.setFormat("jpg");
  writer.setQuality(90);
  // The picture is first encoded into memory, and only a successful encoding is passed to
  // TSafeFile.
  TStatus written =
      writer.write(frame)
          ? TSafeFile::write(target, bytes)
          : TStatus::ioError(tr("The picture could not be written: %1").arg(writer.errorString()));
  if (!written) {
    mServices.prompter().error(written.message());
    return;
  }
  // Callers are told of the new file only after the write has succeeded.
  if (mHooks.fileWritten) mHooks.fileWritten(target);
}

void TMediaCommands::captureToThumbnail() {
  // The file name is read before capturing, so the thumbnail is set for the file that was current
  // when the command ran.
  const QString file = mViewer.currentFile();
  const QImage frame = captureFrame();
  if (frame.isNull() || file.isEmpty()) return;
  const TStatus made = TPermanentThumbs::set(mHooks.thumbFolder(), file, frame);
  if (!made) {
    mServices.prompter().error(made.message());
    return;
  }
  if (mHooks.thumbnailChanged) mHooks.thumbnailChanged(file);
}
