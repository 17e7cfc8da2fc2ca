/*
 * Runs the slideshow and multishow over the main list's files and registers their commands, menu
 * and toolbar entries. start() copies the list into mFiles and builds mPlaylist over its rows.
 * Each step asks the playlist for the next usable row: pictures go to mLoader, come back in
 * loaded() and are handed to mView, while films and songs play in the view and end in mediaOver().
 * When a picture is in place, the view's changed signal starts mTimer, whose step signal calls
 * step() again, so the cycle is step, load, loaded, changed, timer, step. mRunning, mPaused,
 * mWaiting, mInMedia, mLoadingRow and mShownRow tie these callbacks together. mMusic plays behind
 * the show and is held while a film or song plays, and followList() re-maps the rows when the list
 * changes mid-show.
 */
#include "slideshow/TSlideshowCommands.h"

#include "TIcons.h"
#include "app/TAdvisoryNotes.h"
#include "app/TCommandTable.h"
#include "app/TMainContext.h"
#include "app/TMainState.h"
#include "app/TSettings.h"
#include "app/TdlgMusicPlaylist.h"
#include "catalog/TdmCatalogData.h"
#include "common/TPrompter.h"
#include "formats/TFormatRegistry.h"
#include "slideshow/TBackgroundMusic.h"
#include "slideshow/TSlideshowView.h"
#include "slideshow/TTransitions.h"
#include "slideshow/TdlgTransitions.h"
#include "viewer/TMediaPane.h"
#include "viewer/TPictureLoader.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QToolBar>

#include <algorithm>

namespace {

// startWhenListed() polls every 100 ms, at most 100 times, so it waits about ten seconds for the
// list to get rows.
constexpr int kListWaitMs = 100;
constexpr int kListWaits = 100;

}  // namespace

// mView gets the main window as its parent rather than this object, which is why the destructor
// deletes it explicitly.
TSlideshowCommands::TSlideshowCommands(const TMainServices& services, QMenu* menu, QToolBar* bar, QObject* parent)
    : QObject(parent),
      mServices(services),
      mView(new TSlideshowView(services.window)),
      mLoader(new TPictureLoader(this)),
      mMusic(new TBackgroundMusic(this)),
      mRandom(QRandomGenerator::global()->generate()),
      mListWait(new QTimer(this)) {
  mListWait->setInterval(kListWaitMs);
  connect(mListWait, &QTimer::timeout, this, [this] {
    // Ticks until the list has rows or the 100th tick. Example: rows that appear on the third tick
    // start the show after about 300 ms; a list still empty at the end reaches start(), which
    // reports that there is nothing to show.
    if (mServices.context->rowCount() == 0 && ++mListWaits < kListWaits) return;
    mListWait->stop();
    start(mListWaitMultishow);
  });
  // The timer's steps are automatic (manual false), so step() skips them while the show is paused.
  connect(&mTimer, &TSlideshowTimer::step, this, [this] { step(false); });
  connect(mLoader, &TPictureLoader::loaded, this, &TSlideshowCommands::loaded);
  connect(mView, &TSlideshowView::changed, this, &TSlideshowCommands::changed);
  connect(mView, &TSlideshowView::stopRequested, this, &TSlideshowCommands::stop);
  connect(mView, &TSlideshowView::stepRequested, this, [this](bool forward) {
    if (forward)
      step(true);
    else
      stepBack();
  });
  connect(mView, &TSlideshowView::delayStepRequested, this, &TSlideshowCommands::changeDelay);
  connect(mView, &TSlideshowView::pauseRequested, this, [this] { setPaused(!mPaused); });
  connect(mView, &TSlideshowView::fullScreenRequested, this, &TSlideshowCommands::toggleFullScreen);
  // Only a multishow relays out on resize. It passes false, so the cells are cleared without
  // loading a file at once and the timer keeps the pace.
  connect(mView, &TSlideshowView::resized, this, [this] {
    // The cells follow the new size; the show goes on at its pace.
    if (mRunning && mMultishow) relayout(false);
  });
  // Guarded by mInMedia, so a start signal arriving after the show has moved on does nothing. A
  // film that starts resets the run of failures.
  connect(mView, &TSlideshowView::mediaStarted, this, [this] {
    if (!mRunning || !mInMedia) return;
    mMediaFailures = 0;
    emit stepShown(mShownRow);
  });
  connect(mView, &TSlideshowView::mediaEnded, this, [this] { mediaOver(false); });
  connect(mView, &TSlideshowView::mediaFailed, this, [this] { mediaOver(true); });
  connect(mServices.context, &TMainContext::listChanged, this, &TSlideshowCommands::followList);
  // The title names the song while it plays, says "paused" only while the music is held on a song,
  // and is plain otherwise.
  connect(mMusic, &TBackgroundMusic::songChanged, this, [this](const QString& song, bool playing) {
    const QString name = QFileInfo(song).fileName();
    if (playing)
      mView->setWindowTitle(tr("Slideshow - playing %1").arg(name));
    else if (!song.isEmpty() && mMusic->held())
      mView->setWindowTitle(tr("Slideshow - %1 paused").arg(name));
    else
      mView->setWindowTitle(tr("Slideshow"));
  });
  buildCommands(menu, bar);
}

TSlideshowCommands::~TSlideshowCommands() {
  // mRunning is cleared first, so any handler that the view's deletion reaches finds the show not
  // running and returns.
  mRunning = false;
  delete mView.data();
}

TSlideshowView* TSlideshowCommands::view() const {
  return mView;
}

void TSlideshowCommands::buildCommands(QMenu* menu, QToolBar* bar) {
  TCommandTable& table = *mServices.commands;
  const auto whenRunning = [this] { return mRunning; };
  // Builds a TCommand and registers it, returning the QAction the table made for it. An empty
  // enabled function leaves the command without a condition; whenRunning greys out the stop, pause
  // and delay commands when no show runs.
  const auto add = [&](const char* id, const QString& text, const QKeySequence& key, const char* icon,
                       const QString& hint, std::function<void()> run, bool checkable,
                       std::function<bool()> enabled = {}) {
    TCommand command;
    command.id = QLatin1String(id);
    command.text = text;
    command.shortcut = key;
    command.icon = QLatin1String(icon);
    command.hint = hint;
    command.run = std::move(run);
    command.checkable = checkable;
    command.enabled = std::move(enabled);
    return table.add(std::move(command));
  };
  // F9 stops only a running slideshow; during a multishow start(false) switches the kind and
  // leaves the show running.
  QAction* slideshow = add(
      "actSlideshow", tr("&Slideshow"), QKeySequence(Qt::Key_F9), "media-playback-start",
      tr("Show the files of the list one after another, full screen"),
      [this] { mRunning && !mMultishow ? stop() : start(false); }, true);
  QAction* multishow = add(
      "actMultishow", tr("&Multishow"), QKeySequence(Qt::SHIFT | Qt::Key_F9), "view-grid",
      tr("Fill a grid of pictures with the files of the list, one after another"),
      [this] { mRunning && mMultishow ? stop() : start(true); }, true);
  QAction* stopShow = add("actStopSlideshow", tr("St&op Slideshow"), {}, "media-playback-stop",
                          tr("End the slideshow"), [this] { stop(); }, false, whenRunning);
  QAction* pause = add("actPauseSlideshow", tr("&Pause Slideshow"), {}, "media-playback-pause",
                       tr("Hold the slideshow on the picture shown"), [this] { setPaused(!mPaused); }, true,
                       whenRunning);
  add("actSlideshowSlower", tr("Longer Slideshow Delay"), {}, "", tr("Show each picture longer"),
      [this] { changeDelay(1); }, false, whenRunning);
  add("actSlideshowFaster", tr("Shorter Slideshow Delay"), {}, "", tr("Show each picture for less time"),
      [this] { changeDelay(-1); }, false, whenRunning);

  auto* order = new QActionGroup(this);
  const struct {
    const char* id;
    QString text;
    TSlideshowOrder order;
  } orders[] = {{"actSSForward", tr("&Forward"), TSlideshowOrder::Forward},
                {"actSSBackward", tr("&Backward"), TSlideshowOrder::Backward},
                {"actSSRandom", tr("&Random"), TSlideshowOrder::Random}};
  QList<QAction*> orderActions;
  for (const auto& o : orders) {
    const TSlideshowOrder value = o.order;
    // The choice is stored in the settings as a mode, and a running show changes its order at
    // once.
    QAction* action = add(o.id, o.text, {}, "", tr("The order of the slideshow"), [this, value] {
      mServices.settings->slideshowMode = TSlideshowPlaylist::modeOf(value);
      if (mRunning) mPlaylist.setOrder(value);
    }, true);
    order->addAction(action);
    orderActions << action;
  }
  QAction* loop = add("actSSLoop", tr("&Loop Slideshow Indefinitely"), {}, "media-playlist-repeat",
                      tr("Start again after the last file"),
                      [this] { mServices.settings->loopSlideshow = !mServices.settings->loopSlideshow; }, true);
  QAction* names = add(
      "actShowSSName", tr("Show File &Name"), {}, "", tr("Show the file's name and description over the picture"),
      [this] {
        mServices.settings->showSSName = !mServices.settings->showSSName;
        // Turning names off clears the caption now; turning them on shows one from the next file
        // on.
        if (!mServices.settings->showSSName) mView->setCaption({}, {});
      },
      true);
  QAction* transitions = add(
      "btnTrans", tr("&Transition Effects"), {}, "view-refresh", tr("Change pictures with a transition effect"),
      [this] {
        // Pressed down while off: during slideshows; any other press: never.
        const bool down = mServices.commands->action(QStringLiteral("btnTrans"))->isChecked();
        // Qt has already flipped the check state when run is called. Example: transMode 0 and the
        // button now down gives 1; any nonzero transMode gives 0 whatever the button shows.
        mServices.settings->transMode = down && mServices.settings->transMode == 0 ? 1 : 0;
      },
      true);
  QAction* effects = add("actTransitionEffects", tr("Transition &Effects..."), {}, "",
                         tr("Choose the transition effects and how long a change takes"), [this] {
                           // beginDialog and endDialog bracket every modal dialog and message
                           // shown from these commands.
                           mServices.beginDialog();
                           TSettings& s = *mServices.settings;
                           const int duration = TTransitions::durationMs(s.transDuration);
                           TdlgTransitions dialog(s.transSelection, duration, mServices.window);
                           if (dialog.exec() == QDialog::Accepted) {
                             s.transSelection = dialog.selection();
                             s.transDuration = dialog.durationMs();
                           }
                           mServices.endDialog();
                         }, false);
  QAction* music = add("actBGMusic", tr("Play Background M&usic"), {}, "audio-x-generic",
                       tr("Play the background music playlist during slideshows"),
                       [this] {
                         // The setting flips at once; a running show starts or stops its music to
                         // match.
                         mServices.settings->bgMusicEnabled = !mServices.settings->bgMusicEnabled;
                         if (!mRunning) return;
                         if (mServices.settings->bgMusicEnabled)
                           startMusic();
                         else
                           mMusic->stop();
                       },
                       true);
  QAction* playlist = add("actMusicPlaylist", tr("Background Music Pla&ylist..."), {}, "",
                          tr("Choose the music played during slideshows"), [this] {
                            // The playlist edited as the favorites list on
                            // screen is saved first, and shown as written after.
                            const bool shown = musicListShown();
                            if (shown && mMusicList.save) mMusicList.save();
                            mServices.beginDialog();
                            TdlgMusicPlaylist dialog(mServices.formats->GetSoundFormatFilter(),
                                                     mServices.settings->bgMusicRandom, mServices.window);
                            const bool accepted = dialog.exec() == QDialog::Accepted;
                            if (accepted) mServices.settings->bgMusicRandom = dialog.randomOrder();
                            mServices.endDialog();
                            if (accepted && shown && mMusicList.reload) mMusicList.reload();
                          }, false);

  QMenu* sub = menu->addMenu(tr("Slideshow"));
  sub->menuAction()->setObjectName(QStringLiteral("mnuSlideshow"));
  sub->addActions({slideshow, multishow, stopShow, pause});
  sub->addSeparator();
  sub->addActions(orderActions);
  sub->addActions({loop, names, transitions, effects});
  sub->addSeparator();
  sub->addActions({music, playlist});
  // The checks are set again from the settings and run state each time the menu opens, since
  // handlers here change settings without checking their actions.
  connect(sub, &QMenu::aboutToShow, this, &TSlideshowCommands::syncChecks);
  // The toolbar is optional; the menu is not.
  if (bar) bar->addActions({slideshow, multishow, pause, stopShow, transitions, music});
  syncChecks();
}

void TSlideshowCommands::syncChecks() {
  const TSettings& s = *mServices.settings;
  const auto check = [this](const char* id, bool on) {
    // Ids without an action are skipped.
    if (QAction* action = mServices.commands->action(QLatin1String(id))) action->setChecked(on);
  };
  check("actSlideshow", mRunning && !mMultishow);
  check("actMultishow", mRunning && mMultishow);
  check("actPauseSlideshow", mPaused);
  const TSlideshowOrder order = TSlideshowPlaylist::orderOf(s.slideshowMode);
  check("actSSForward", order == TSlideshowOrder::Forward);
  check("actSSBackward", order == TSlideshowOrder::Backward);
  check("actSSRandom", order == TSlideshowOrder::Random);
  check("actSSLoop", s.loopSlideshow);
  check("actShowSSName", s.showSSName);
  check("btnTrans", s.transMode != 0);
  check("actBGMusic", s.bgMusicEnabled);
  // Refreshes each command's enabled state, which is what the whenRunning conditions feed.
  mServices.commands->updateStates();
}

void TSlideshowCommands::start(bool multishow) {
  if (mRunning) {
    // Asking for the kind already running does nothing; asking for the other kind switches in
    // place without rebuilding the playlist.
    if (multishow == mMultishow) return;
    // The other kind takes over where the show stands.
    mMultishow = multishow;
    // Any transition still running is ended before the layout changes, and relayout(true) loads a
    // file straight away in the new layout.
    mView->finishTransition();
    relayout(true);
    syncChecks();
    return;
  }
  TMainContext& context = *mServices.context;
  mFiles.clear();
  // mFiles is a copy taken at start; rows are indexes into it, and followList() keeps it in step
  // with the list.
  for (int row = 0; row < context.rowCount(); ++row) mFiles.append(context.fileAt(row));
  bool any = false;
  // Stops at the first usable row; only whether one exists matters here.
  for (int row = 0; row < mFiles.size() && !any; ++row) any = usable(row);
  if (!any) {
    mServices.beginDialog();
    mServices.prompter().information(multishow ? tr("There are no pictures in this list to show.")
                                               : tr("There are no pictures, films or songs in this list to show."),
                                     multishow ? tr("Multishow") : tr("Slideshow"));
    mServices.endDialog();
    // The click has already checked the action; syncChecks unchecks it again because no show
    // started.
    syncChecks();
    return;
  }
  // A changed picture or text is saved or dropped first; staying on it
  // cancels the show.
  if (mLeaveCheck && !mLeaveCheck()) {
    // The same uncheck when the user stays on unsaved changes.
    syncChecks();
    return;
  }
  // The usage tip of the kind of show, before the show covers the window.
  if (mServices.showNote)
    mServices.showNote(multishow ? TAdvisoryNotes::kMultishowNote : TAdvisoryNotes::kSlideshowNote);
  // A film or song playing in the viewer waits behind the show.
  if (QAction* pause = mServices.commands->action(QStringLiteral("actMMPause")); pause && pause->isEnabled())
    pause->trigger();
  // The state is set before the view is shown and before the first step, since step() returns at
  // once unless mRunning is true.
  const TSettings& s = *mServices.settings;
  mMultishow = multishow;
  mRunning = true;
  mPaused = false;
  mShownRow = -1;
  mServices.flags->slideshowRunning = true;
  // The playlist is built over the copied rows from the list's current row, in the order the
  // settings hold.
  mPlaylist.build(static_cast<int>(mFiles.size()), context.currentRow(), TSlideshowPlaylist::orderOf(s.slideshowMode));
  mTimer.setPosition(s.slideshowDelay);
  mGrid = TMultishowGrid(s.ssMultiHorz, s.ssMultiVert);
  mView->setCaption({}, {});
  mView->setLegacyKeys(s.legacyKeys);
  // Around the pictures and between the cells, the viewer's own background.
  mView->setBackground(s.backgroundColour);
  mView->clear();
  // The screen the window is on, whole, also where no window manager sizes it.
  if (const QScreen* screen = mServices.window->screen()) mView->setGeometry(screen->geometry());
  mView->showFullScreen();
  mView->raise();
  mView->activateWindow();
  mView->setFocus();
  // The status bar shows the current delay while the show runs; stop() clears it.
  if (mServices.statusText) mServices.statusText(TSlideshowDelay::label(mTimer.position()));
  showTray();
  // The playlist on screen as a favorites list is saved, so its changes
  // play; a show of the playlist itself plays no music behind it.
  if (musicListShown() && mMusicList.save) mMusicList.save();
  // Music starts before the first step, so the step below can hold it at once if the first file is
  // a film.
  if (s.bgMusicEnabled) startMusic();
  syncChecks();
  // A manual step loads the first file at once instead of waiting for the timer.
  step(true);
}

void TSlideshowCommands::startWhenListed(bool multishow) {
  mListWaitMultishow = multishow;
  mListWaits = 0;
  // The timer tick decides when to call start(); see the constructor.
  mListWait->start();
}

void TSlideshowCommands::startMusic() {
  // No music plays while the music playlist itself is the list on screen.
  if (musicListShown()) return;
  if (mMusic->start(mServices.settings->bgMusicRandom)) return;
  // An empty playlist turns the setting off, unchecks the action and tells the user how to fill
  // it.
  mServices.settings->bgMusicEnabled = false;
  syncChecks();
  mServices.beginDialog();
  mServices.prompter().information(
      tr("You do not have any sound file in your playback list.") + QStringLiteral("\n\n") +
          tr("To add files to your playlist click 'Select Files..' under the Slideshow tab of File|Options"),
      tr("Play Background Music"));
  mServices.endDialog();
}

void TSlideshowCommands::stop() {
  // Every flag is reset before the view is cleared, so signals the view sends while it clears find
  // nothing to act on.
  if (!mRunning) return;
  mRunning = false;
  mPaused = false;
  mWaiting = false;
  mInMedia = false;
  mTimer.stop();
  mLoader->cancel();
  mMusic->stop();
  mView->finishTransition();
  mView->clear();
  mView->hide();
  if (mTray) mTray->hide();
  mServices.flags->slideshowRunning = false;
  // The list stands on the file shown last, which the viewer now shows.
  if (mShownRow >= 0 && mShownRow < mServices.context->rowCount() &&
      mServices.context->fileAt(mShownRow).fullName == mFiles.value(mShownRow).fullName)
    mServices.context->setCurrentRow(mShownRow);
  if (mServices.statusText) mServices.statusText({});
  syncChecks();
}

void TSlideshowCommands::setPaused(bool paused) {
  if (!mRunning || paused == mPaused) return;
  mPaused = paused;
  syncChecks();
  updateTray();
  // relayout(true) clears the grid and loads one file at once, whether pausing or resuming, since
  // a manual step ignores mPaused.
  if (mMultishow) relayout(true);
  if (mPaused) {
    // Pausing stops the timer, so no automatic step arrives until the show resumes.
    mTimer.stop();
    // A film or song is held too, and plays on when the show does.
    mView->holdMedia(true);
    mView->flashNote(tr("Paused"));
  } else if (mInMedia) {
    // A held film plays on, and its end moves the show on as usual.
    mView->holdMedia(false);
  } else if (!mMultishow) {
    // A single picture moves on at once when resumed instead of waiting a full delay.
    step(true);
  }
}

void TSlideshowCommands::relayout(bool stepNow) {
  // The grid learns the paused state before the view is cleared and filled again.
  mGrid.setPaused(mPaused);
  // A multishow plays no films: one playing ends here.
  mInMedia = false;
  // mInMedia was just cleared, so the held music plays on.
  mMusic->hold(false);
  mView->clear();
  if (mRunning && stepNow) step(true);
}

void TSlideshowCommands::step(bool manual) {
  // Manual steps go through even while paused; the timer's steps do not.
  if (!mRunning || (mPaused && !manual)) return;
  // A change still running ends first; its end arms no timer for this step.
  mView->finishTransition();
  // The timer is stopped so no automatic step arrives while this one loads.
  mTimer.stop();
  const TSlideshowPlaylist::TStep next =
      mPlaylist.stepForward(mServices.settings->loopSlideshow, [this](int row) { return usable(row); });
  // A negative row means no usable file is left, for example at the end of the list without
  // looping, so the show ends.
  if (next.row < 0) {
    stop();
    return;
  }
  // The last file of the list, without looping, is shown and then ends the show; changed() and
  // mediaOver() read this flag.
  mStopWhenShown = next.lastReached;
  load(next.row);
}

void TSlideshowCommands::stepBack() {
  if (!mRunning) return;
  mView->finishTransition();
  mTimer.stop();
  // Stepping back never ends the show: with no usable row behind, nothing changes.
  const int row = mPlaylist.stepBackward([this](int r) { return usable(r); });
  mStopWhenShown = false;
  if (row >= 0) load(row);
}

QSize TSlideshowCommands::target() const {
  // In a multishow the picture is decoded for cell 0's size, which stands for every cell.
  if (mMultishow) return mGrid.cellRect(0, mView->size()).size();
  return mView->size();
}

void TSlideshowCommands::load(int row) {
  // A film still playing ends as the next file takes its place; its end
  // moves the show on no more.
  mInMedia = false;
  if (isMedia(row)) {
    playMedia(row);
    return;
  }
  mLoadingRow = row;
  mWaiting = true;
  // The result arrives in loaded(); mWaiting stays true until the view reports the picture in
  // place.
  mLoader->load(mFiles[row].fullName, target(), TPictureDecoder::TSize::Fast);
}

void TSlideshowCommands::playMedia(int row) {
  // Films and songs skip the loader, so no picture is awaited and the row counts as shown at once.
  mLoadingRow = -1;
  mWaiting = false;
  mShownRow = row;
  mInMedia = true;
  showCaption(row);
  // The background music is held while the film or song plays.
  mMusic->hold(true);
  mView->showMedia(mFiles[row].fullName, TMediaPane::fitOf(*mServices.settings));
  // The next picture is read while the film plays.
  preloadNext(row);
}

void TSlideshowCommands::mediaOver(bool failed) {
  // Ignored when the show or film has already moved on, for example after a step while the film
  // played.
  if (!mRunning || !mInMedia) return;
  mInMedia = false;
  // Films that will not play are passed over without a word; a round of
  // nothing else ends the show instead of spinning.
  if (failed && ++mMediaFailures >= mFiles.size()) {
    // mMediaFailures is reset by a film that starts and by each loaded picture, so only a run of
    // failures as long as the list ends the show. Example: five files that all fail stop it at the
    // fifth.
    stop();
    return;
  }
  // The last file of the list, without looping, ends the show once it is over.
  if (mStopWhenShown) {
    stop();
    return;
  }
  // A paused show stays on the finished film. A film that failed, or a delay setting that steps at
  // media end, moves on at once, deferred out of the player's signal; otherwise the normal delay
  // runs.
  if (mPaused) return;
  // Later: the player is still inside its own signal.
  if (failed || TSlideshowDelay::stepsAtMediaEnd(mTimer.position()))
    QTimer::singleShot(0, this, [this] {
      // The deferred step checks that nothing started loading or playing in between.
      if (!mInMedia && !mWaiting) step(false);
    });
  else
    mTimer.start();
}

void TSlideshowCommands::showCaption(int row) {
  // A multishow has no captions.
  if (!mServices.settings->showSSName || mMultishow) return;
  const TListedFile& file = mFiles[row];
  QString description;
  TdmCatalogData* catalog = mServices.catalog ? mServices.catalog() : nullptr;
  if (catalog && catalog->active()) {
    // A folder's rows may not have looked up their entries yet.
    const qint64 id = file.fileID >= 0 ? file.fileID : catalog->fullNameToFileID(file.fullName);
    if (id >= 0) description = catalog->getDescription(id);
  }
  mView->setCaption(file.name, description);
}

void TSlideshowCommands::preloadNext(int row) {
  // The next picture is read while this file is shown.
  const int next = mPlaylist.nextRow(mServices.settings->loopSlideshow, [this](int r) { return usable(r); });
  // Nothing is preloaded when the next row is this row (a list with one usable file), when the
  // show has stopped, or when the next file is a film or song.
  if (next >= 0 && next != row && mRunning && !isMedia(next))
    mLoader->preload(mFiles[next].fullName, target(), TPictureDecoder::TSize::Fast);
}

void TSlideshowCommands::loaded(const QString& fileName, const TDecodedPicture& picture) {
  // Results that do not belong to the file being waited for are dropped: the show stopped, nothing
  // was loading, the load was cancelled, or the name differs.
  if (!mRunning || mLoadingRow < 0 || picture.cancelled || fileName != mFiles[mLoadingRow].fullName) return;
  const int row = mLoadingRow;
  const TListedFile& file = mFiles[row];
  mShownRow = row;
  mLoadingRow = -1;
  showCaption(row);
  // A picture ends any hold left by a film, so the music plays on.
  mMusic->hold(false);
  mMediaFailures = 0;
  if (!picture.ok()) {
    // A picture that fails to decode shows its error in its place instead of ending the show.
    mView->showMessage(tr("Load Error!") + QLatin1Char('\n') + file.name + QLatin1Char('\n') + picture.error);
  } else if (mMultishow) {
    // The grid hands out the cell for this picture, and the view places it in that cell's
    // rectangle. Positions are shown only when the setting asks and the show is not paused.
    const int cell = mGrid.takeCell();
    mView->showInCell(picture.image, mGrid.cellRect(cell, mView->size()),
                      mServices.settings->showPositionInMultiShow && !mPaused);
  } else {
    // Effect 0 is used when transitions are off or a multishow runs.
    const int effect = usingTransitions() ? TTransitions::choose(mServices.settings->transSelection, mRandom) : 0;
    // The animation is also given the timer's interval, so the show can wait for its frames.
    const int duration = TTransitions::durationMs(mServices.settings->transDuration);
    // An animation plays its frames; the show waits for them.
    if (isAnimation(row))
      mView->showAnimation(file.fullName, picture.image, effect, duration, mTimer.intervalMs());
    else
      mView->showPicture(picture.image, effect, duration);
  }
  preloadNext(row);
}

void TSlideshowCommands::changed() {
  // Only the picture being waited for counts; other view changes do nothing.
  if (!mRunning || !mWaiting) return;
  mWaiting = false;
  emit stepShown(mShownRow);
  if (mStopWhenShown) {
    stop();
    return;
  }
  // The delay runs from the moment the picture is in place.
  if (!mPaused) mTimer.start();
}

void TSlideshowCommands::changeDelay(int positions) {
  // The position is stored back as the timer holds it, so the saved setting is whatever
  // setPosition kept.
  mTimer.setPosition(mTimer.position() + positions);
  mServices.settings->slideshowDelay = mTimer.position();
  const QString label = TSlideshowDelay::label(mTimer.position());
  mView->flashNote(label);
  if (mServices.statusText) mServices.statusText(label);
}

void TSlideshowCommands::toggleFullScreen() {
  const QScreen* screen = mView->screen();
  const QRect whole = screen ? screen->geometry() : mView->geometry();
  if (mView->isFullScreen()) {
    mView->showNormal();
    // A window of three quarters of the screen, in its middle.
    mView->setGeometry(QRect(whole.topLeft() + QPoint(whole.width() / 8, whole.height() / 8), whole.size() * 3 / 4));
  } else {
    mView->setGeometry(whole);
    mView->showFullScreen();
  }
}

bool TSlideshowCommands::usable(int row) const {
  // Rows outside the copy never count.
  if (row < 0 || row >= mFiles.size()) return false;
  const TListedFile& file = mFiles[row];
  // Files stored inside the database, and rows without a full name, are not shown.
  if (file.stored() || file.fullName.isEmpty()) return false;
  // Pictures always count. A film or song counts only in a slideshow; a multishow takes pictures
  // only.
  if (mServices.formats->getvkltype(file.name) != VKLType::Image && (mMultishow || !isMedia(row))) return false;
  // The file must exist on disk now, so a file on a drive that is not plugged in is passed over.
  return QFileInfo(file.fullName).isFile();
}

bool TSlideshowCommands::isAnimation(int row) const {
  QImageReader reader(mFiles.value(row).fullName);
  // A file that can animate but has only one frame is shown as a still picture.
  return reader.supportsAnimation() && reader.imageCount() > 1;
}

bool TSlideshowCommands::isMedia(int row) const {
  const VKLType type = mServices.formats->getvkltype(mFiles.value(row).name);
  return type == VKLType::Sound || type == VKLType::Video;
}

void TSlideshowCommands::followList() {
  // Only a running show follows the list.
  if (!mRunning) return;
  const TMainContext& context = *mServices.context;
  QList<TListedFile> files;
  files.reserve(context.rowCount());
  for (int row = 0; row < context.rowCount(); ++row) files.append(context.fileAt(row));
  const auto sameFiles = [&] {
    if (files.size() != mFiles.size()) return false;
    for (qsizetype n = 0; n < files.size(); ++n)
      if (files[n].fullName != mFiles[n].fullName) return false;
    return true;
  };
  // A list emptied while it is read again keeps the show on the rows it had.
  if (files.isEmpty() || sameFiles()) return;
  // Finds a file's row in the new list by full name; an empty name matches nothing.
  const auto rowOf = [&files](const QString& name) {
    if (name.isEmpty()) return -1;
    for (qsizetype n = 0; n < files.size(); ++n)
      if (files[n].fullName == name) return static_cast<int>(n);
    return -1;
  };
  // The shown and loading files are found by name before mFiles is replaced, since their old rows
  // index the old list.
  const int shown = rowOf(mFiles.value(mShownRow).fullName);
  const QString loading = mFiles.value(mLoadingRow).fullName;
  const int oldShown = mShownRow;
  mFiles = files;
  mShownRow = shown;
  mLoadingRow = rowOf(loading);
  // The file being loaded has left the list: the load is cancelled and the timer takes over, so
  // the show is not stuck waiting for a picture that never comes.
  if (!loading.isEmpty() && mLoadingRow < 0 && mWaiting) {
    // The file on its way left the list: the next one follows after the delay.
    mLoader->cancel();
    mWaiting = false;
    if (!mPaused) mTimer.start();
  }
  // The show goes on after the file shown; when that left the list, with
  // the file that took its place.
  const int from = shown >= 0 ? shown : std::clamp(oldShown, 0, static_cast<int>(mFiles.size()) - 1);
  mPlaylist.build(static_cast<int>(mFiles.size()), from, mPlaylist.order());
  // When the shown file is still listed, the playlist is set to stand on it.
  if (shown >= 0) mPlaylist.syncTo(shown);
}

void TSlideshowCommands::showTray() {
  if (!mServices.settings->showSSTrayIcon) return;
  // The tray icon is made only when first needed. Its menu holds the pause and stop actions, and a
  // click on the icon toggles the pause.
  if (!mTray) {
    mTray = new QSystemTrayIcon(TIcons::application(), this);
    mTray->setObjectName(QStringLiteral("trySlideshow"));
    auto* menu = new QMenu(mServices.window);
    menu->addActions({mServices.commands->action(QStringLiteral("actPauseSlideshow")),
                      mServices.commands->action(QStringLiteral("actStopSlideshow"))});
    mTray->setContextMenu(menu);
    connect(mTray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
      if (reason == QSystemTrayIcon::Trigger) setPaused(!mPaused);
    });
  }
  updateTray();
  // A desktop without a notification area shows none.
  if (QSystemTrayIcon::isSystemTrayAvailable()) mTray->show();
}

void TSlideshowCommands::updateTray() {
  // The tooltip follows the pause state; setPaused() calls this on each change.
  if (mTray) mTray->setToolTip(mPaused ? tr("Slideshow paused") : tr("Slideshow running"));
}

bool TSlideshowCommands::usingTransitions() const {
  // Multishows never use transitions, whatever the setting.
  return !mMultishow && mServices.settings->transMode != 0;
}
