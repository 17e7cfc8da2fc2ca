#include "TZoomCommands.h"

#include "TIcons.h"
#include "app/TCommandTable.h"
#include "app/TMainContext.h"
#include "app/TMainState.h"
#include "app/TSettings.h"
#include "common/TPrompter.h"
#include "imaging/TPictureDecoder.h"
#include "viewer/TPictureView.h"
#include "viewer/TViewerPage.h"
#include "viewer/TViewerPanes.h"
#include "viewer/TZoomSteps.h"
#include "viewer/TdlgCustomZoom.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>

#include <array>
#include <utility>

namespace {

// The zoom codes of a file: a positive code is a fixed percentage.
constexpr int kZoomDefault = -1;
constexpr int kZoomShrink = -3;
constexpr int kZoomStretch = -4;
constexpr int kZoomFit = -5;
// Above this the zoom label is left blank.
constexpr int kLargestShownZoom = 10000;

constexpr std::array<int, 9> kMenuZooms{10, 25, 50, 75, 100, 125, 150, 200, 300};

// One command of the zoom: its id, menu text, shortcut, icon (none when empty)
// and handler.
TCommand command(const QString& id, const QString& text, const QKeySequence& shortcut, const char* icon,
                 std::function<void()> run, bool checkable = false) {
  TCommand made;
  made.id = id;
  made.text = text;
  made.shortcut = shortcut;
  made.icon = QString::fromLatin1(icon);
  made.run = std::move(run);
  made.checkable = checkable;
  return made;
}

}  // namespace

TZoomCommands::TZoomCommands(TViewerPage& page, const TMainServices& services, TWindow window)
    : QObject(&page), mPage(page), mServices(services), mWindow(std::move(window)) {
  buildCommands();
}

void TZoomCommands::buildCommands() {
  TCommandTable& commands = *mServices.commands;
  QMenu* view = mWindow.viewMenu;
  view->addSeparator();
  mZoomMenu = view->addMenu(TIcons::get(QStringLiteral("zoom-original")), tr("&Zoom"));
  mZoomMenu->menuAction()->setObjectName(QStringLiteral("mnuZoom"));
  mActZoomIn = commands.add(
      command(QStringLiteral("actZoomIn"), tr("Zoom &In"), {}, "zoom-in", [this] { zoomInOut(true); }));
  mActZoomIn->setShortcuts({QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)});
  mActZoomOut = commands.add(command(QStringLiteral("actZoomOut"), tr("Zoom &Out"),
                                     QKeySequence(Qt::Key_Minus), "zoom-out", [this] { zoomInOut(false); }));
  mZoomMenu->addActions({mActZoomIn, mActZoomOut});
  mZoomMenu->addSeparator();
  mZoomSteps = new QActionGroup(this);
  for (const int percent : kMenuZooms) {
    // Ctrl+0: the picture at its own size.
    const QKeySequence shortcut = percent == 100 ? QKeySequence(Qt::CTRL | Qt::Key_0) : QKeySequence();
    QAction* item = commands.add(command(
        QStringLiteral("actZoom%1").arg(percent), QString::number(percent) + u'%', shortcut, "",
        [this, percent] { zoomTo(percent); }, true));
    item->setToolTip(tr("Zoom to %1%").arg(percent));
    item->setData(percent);
    mZoomSteps->addAction(item);
    mZoomMenu->addAction(item);
  }
  mZoomMenu->addSeparator();
  const auto customZoom = [this] {
    mServices.beginDialog();
    const int percent = TdlgCustomZoom::ask(mServices.window, 100);
    mServices.endDialog();
    if (percent > 0) zoomTo(percent);
  };
  mZoomMenu->addAction(
      commands.add(command(QStringLiteral("actCustomZoom"), tr("&Enter a zoom value"), {}, "", customZoom)));

  mActStretch = commands.add(command(
      QStringLiteral("actStretchToFit"), tr("Stretch All to &Window"), {}, "", [this] { toggleFit(true); },
      true));
  mActStretch->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  mActShrink = commands.add(command(
      QStringLiteral("actShrinkToFit"), tr("S&hrink All to Window"), QKeySequence(Qt::CTRL | Qt::Key_Minus),
      "", [this] { toggleFit(false); }, true));
  const auto fastLoading = [this] {
    const bool on = mActFastLoading->isChecked();
    mServices.settings->imageFastLoading = on;
    // Fast loading only pays while large pictures are shrunk to the window.
    if (on && !mServices.settings->imageShrink) mServices.requestNote(37, 0);
  };
  mActFastLoading =
      commands.add(command(QStringLiteral("actFastLoading"), tr("F&ast Loading"), {}, "", fastLoading, true));
  // For text, "Wrap Text" stands where the fit commands are.
  mActWrap = commands.add(command(
      QStringLiteral("actWordWrap"), tr("Wrap Te&xt"), {}, "",
      [this] {
        mPage.panes()->setTextWrap(mActWrap->isChecked());
        updateZoomCommands();
      },
      true));
  view->addActions({mActStretch, mActShrink, mActWrap, mActFastLoading});

  view->addSeparator();
  const auto fullScreen = [this] {
    if (mFullScreen)
      setFullScreenMode(false);
    else if (mServices.settings->hideAllInFS)
      setHideAll(true);
    else
      setFullScreenMode(true);
    if (!mFullScreen) refusedFullScreen();
  };
  mActFullScreen = commands.add(command(QStringLiteral("actFullScreen"), tr("Display &Full Screen"), {},
                                        "view-fullscreen", fullScreen, true));
  mActFullScreen->setShortcuts({QKeySequence(Qt::Key_Space), QKeySequence(Qt::Key_F11)});
  view->addAction(mActFullScreen);
  // Escape leaves full screen; outside it the key is free for dialogs and lists.
  mActLeaveFullScreen =
      commands.add(command(QStringLiteral("actLeaveFullScreen"), tr("Leave Full Screen"),
                           QKeySequence(Qt::Key_Escape), "", [this] { setFullScreenMode(false); }));
  mActLeaveFullScreen->setEnabled(false);
  const auto hideAll = [this] {
    if (mFullScreen && mHideAll)
      setFullScreenMode(false);
    else if (mFullScreen || setFullScreenMode(true))
      setHideAll(true);
    else
      refusedFullScreen();
  };
  commands.add(command(QStringLiteral("actHideAll"), tr("Full Screen, &Hide All"), {}, "", hideAll));
  mWindow.mainBar->addAction(mActZoomIn);
  mWindow.mainBar->addAction(mActZoomOut);
  mWindow.mainBar->addAction(mActFullScreen);

  mZoomMode = new QLabel(mWindow.statusBar);
  mZoomMode->setObjectName(QStringLiteral("imgZoomMode"));
  mZoomLabel = new QLabel(mWindow.statusBar);
  mZoomLabel->setObjectName(QStringLiteral("lblZoom"));
  mWindow.statusBar->addPermanentWidget(mZoomMode);
  mWindow.statusBar->addPermanentWidget(mZoomLabel);

  TPictureView* viewer = mPage.view();
  connect(viewer, &TPictureView::zoomChanged, this, &TZoomCommands::viewZoomChanged);
  connect(viewer, &TPictureView::pointerBandsChanged, this, &TZoomCommands::pointerBands);
  // A double click on the picture is the other way back from full screen.
  connect(viewer, &TPictureView::doubleClicked, this, [this] {
    if (mFullScreen) setFullScreenMode(false);
  });
  updateZoomCommands();
}

int TZoomCommands::defaultZoomCode() const {
  const bool stretch = mServices.settings->imageStretch;
  const bool shrink = mServices.settings->imageShrink;
  if (stretch && shrink) return kZoomFit;
  if (stretch) return kZoomStretch;
  if (shrink) return kZoomShrink;
  // Full screen shows the whole of a picture larger than the screen.
  return mFullScreen ? kZoomShrink : kZoomDefault;
}

int TZoomCommands::currentDisplayZoom() const {
  if (!mPage.shownPicture().ok()) return mPage.panes()->documentShown() ? mPage.panes()->documentZoom() : -1;
  return TZoomSteps::shown(mPage.view()->zoom(), mPage.shownPicture().scale);
}

void TZoomCommands::updateDisplaySize() {
  TPictureView* viewer = mPage.view();
  const TDecodedPicture& shown = mPage.shownPicture();
  viewer->setQuality(mServices.settings->imageZoomQuality);
  if (!shown.reduced) mFullSizeReloadOf.clear();  // the full picture is here
  if (shown.ok()) {
    const bool own = std::exchange(mZoomFromCommand, true);
    if (mZoomCode > 0) {
      viewer->setZoom(static_cast<double>(mZoomCode) * shown.scale);
    } else {
      viewer->setFit(mZoomCode == kZoomFit || mZoomCode == kZoomStretch,
                     mZoomCode == kZoomFit || mZoomCode == kZoomShrink);
    }
    mZoomFromCommand = own;
    (void)fastImageToOriginal(viewer->zoom(), false);
  } else if (mPage.panes()->documentShown()) {
    applyDocumentZoom();
  }
  updateZoomCommands();
}

void TZoomCommands::applyDocumentZoom() {
  const bool stretch = mZoomCode == kZoomFit || mZoomCode == kZoomStretch;
  const bool shrink = mZoomCode == kZoomFit || mZoomCode == kZoomShrink;
  mPage.panes()->setDocumentZoom(mZoomCode > 0 ? mZoomCode : 0, stretch, shrink);
}

void TZoomCommands::zoomTo(int percent) {
  if (percent < 1) return;
  if (!mPage.shownPicture().ok()) {
    // An animation or a PDF page takes the zoom itself.
    if (!mPage.panes()->documentShown()) return;
    mZoomCode = percent;
    applyDocumentZoom();
    updateZoomCommands();
    return;
  }
  mZoomCode = percent;
  const bool own = std::exchange(mZoomFromCommand, true);
  mPage.view()->setZoom(static_cast<double>(percent) * mPage.shownPicture().scale);
  mZoomFromCommand = own;
  (void)fastImageToOriginal(mPage.view()->zoom(), true);
  updateZoomCommands();
}

void TZoomCommands::zoomInOut(bool in) {
  const bool document = !mPage.shownPicture().ok() && mPage.panes()->documentShown();
  if (!mPage.shownPicture().ok() && !document) return;
  const int code = mZoomCode > 0 ? mZoomCode : currentDisplayZoom();
  if (!in && code < 6) return;
  const int next = TZoomSteps::next(code, in);
  if (document) return zoomTo(next);
  mZoomCode = next;
  // A picture decoded small is reloaded at its own size instead; the new
  // zoom is applied to that.
  if (!fastImageToOriginal(static_cast<double>(next) * mPage.shownPicture().scale, true)) zoomTo(next);
}

void TZoomCommands::viewZoomChanged() {
  if (!mZoomFromCommand && mPage.shownPicture().ok()) {
    // The view zoomed by itself: the wheel's zoom is the file's from now
    // on; a fitted picture keeps following the pane.
    const TPictureView* viewer = mPage.view();
    if (!viewer->autoStretch() && !viewer->autoShrink()) mZoomCode = std::max(currentDisplayZoom(), 1);
    (void)fastImageToOriginal(viewer->zoom(), false);
  }
  updateZoomCommands();
}

bool TZoomCommands::fastImageToOriginal(double viewZoom, bool command) {
  const TDecodedPicture& shown = mPage.shownPicture();
  if (!shown.ok() || !shown.reduced || viewZoom <= 99) return false;
  if (!mFullSizeReloadOf.isEmpty()) return true;  // already on its way
  if (!fullSizeAllowed(command)) return false;
  mServices.requestNote(36, 0);
  mFullSizeReloadOf = mPage.currentFile();
  mServices.flags->fastReloadRequested = true;  // the idle pass posts the reload
  return true;
}

bool TZoomCommands::fullSizeAllowed(bool command) {
  const TDecodedPicture& shown = mPage.shownPicture();
  const qint64 pixels = static_cast<qint64>(shown.fullSize.width()) * shown.fullSize.height();
  if (pixels <= TPictureDecoder::kFastDecodeBudgetPixels) return true;
  // Past the memory budget the reduced picture stays, enlarged to the zoom,
  // until a person agrees to the memory its own size takes; asked once for
  // each showing of the file, and never for a zoom that came by itself.
  const QString file = mPage.currentFile();
  if (!command || mFullSizeAnswered == file) return false;
  mFullSizeAnswered = file;
  const QLocale locale;
  mServices.beginDialog();
  const TModalResult answer = mServices.prompter().confirm(
      tr("This picture is %1 x %2 pixels. Shown at its own size it takes about %3 of memory, which may slow "
         "down or stop this computer.\n\nLoad it at its own size?")
          .arg(locale.toString(shown.fullSize.width()), locale.toString(shown.fullSize.height()),
               locale.formattedDataSize(pixels * 4)),
      TPrompt::Yes | TPrompt::No, {}, {}, TModalResult::No);
  mServices.endDialog();
  return answer == TModalResult::Yes;
}

void TZoomCommands::reloadFullSize() {
  const QString file = mFullSizeReloadOf;
  if (file.isEmpty() || file != mPage.currentFile() || !mPage.shownPicture().reduced) {
    mFullSizeReloadOf.clear();
    return;
  }
  // Asked again when the zoom is next applied (a running load ends with
  // that). The reduced picture stays on screen until the full one arrives;
  // the user's zoom is applied to that.
  if (!mServices.flags->displayReady || !mPage.loadFullSize(file)) mFullSizeReloadOf.clear();
}

void TZoomCommands::toggleFit(bool stretch) {
  bool& setting = stretch ? mServices.settings->imageStretch : mServices.settings->imageShrink;
  setting = !setting;
  mZoomCode = defaultZoomCode();
  updateDisplaySize();
}

void TZoomCommands::resetZoomForNewFile() {
  mZoomCode = defaultZoomCode();
  mFullSizeReloadOf.clear();
  mFullSizeAnswered.clear();
  updateZoomCommands();
}

void TZoomCommands::updateZoomCommands() {
  const bool shown = mPage.shownPicture().ok() || mPage.panes()->documentShown();
  const int zoom = currentDisplayZoom();
  mZoomMenu->setEnabled(shown);
  mActZoomIn->setEnabled(shown);
  mActZoomOut->setEnabled(shown);
  for (QAction* item : mZoomSteps->actions()) {
    item->setEnabled(shown);
    item->setChecked(shown && item->data().toInt() == zoom);
  }
  mZoomLabel->setText(shown && zoom <= kLargestShownZoom ? tr("Zoom: %1%").arg(zoom) : QString());
  const bool text = mPage.shownType() == VKLType::Text;
  mActWrap->setVisible(text);
  mActStretch->setVisible(!text);
  mActShrink->setVisible(!text);
  if (text) mZoomLabel->setText(mPage.panes()->textWraps() ? tr("Wrap: On") : tr("Wrap: Off"));
  {
    const QSignalBlocker quietStretch(mActStretch);
    const QSignalBlocker quietShrink(mActShrink);
    const QSignalBlocker quietFast(mActFastLoading);
    mActStretch->setChecked(mServices.settings->imageStretch);
    mActShrink->setChecked(mServices.settings->imageShrink);
    mActFastLoading->setChecked(mServices.settings->imageFastLoading);
    const QSignalBlocker quietWrap(mActWrap);
    mActWrap->setChecked(mPage.panes()->textWraps());
  }
  // The fit mode in force, as a small picture beside the zoom.
  QString icon;
  QString hint;
  if (shown && mZoomCode == kZoomFit) {
    icon = QStringLiteral("zoom-fit-best");
    hint = tr("Stretch and shrink to the window");
  } else if (shown && mZoomCode == kZoomStretch) {
    icon = QStringLiteral("zoom-in");
    hint = tr("Stretch small pictures to the window");
  } else if (shown && mZoomCode == kZoomShrink) {
    icon = QStringLiteral("zoom-out");
    hint = tr("Shrink large pictures to the window");
  }
  const int side = mZoomLabel->fontMetrics().height();
  mZoomMode->setPixmap(icon.isEmpty() ? QPixmap() : TIcons::get(icon).pixmap(side, side));
  mZoomMode->setToolTip(hint);
}

bool TZoomCommands::setFullScreenMode(bool on) {
  if (on == mFullScreen) return true;
  TMainContext& context = *mServices.context;
  if (on && context.rowCount() == 0) {
    mHideAll = false;
    return false;
  }
  TPictureView* viewer = mPage.view();
  mServices.flags->displayReady = false;
  viewer->setFilterEnabled(false);
  // A picture at the default size of the old mode takes that of the new one;
  // a zoom the user chose stays.
  const bool defaultSize = mZoomCode == defaultZoomCode();
  mFullScreen = on;
  if (on) {
    // The bars as they are now come back on leaving.
    mBarsBeforeFullScreen.clear();
    for (QWidget* bar : fullScreenBars()) mBarsBeforeFullScreen.insert(bar, bar->isVisible());
    // The keyword window makes room too, and comes back with the bars.
    if (QWidget* side = mWindow.sideWindow()) {
      mBarsBeforeFullScreen.insert(side, side->isVisible());
      side->hide();
    }
    mWindow.menuBar->hide();
    viewer->setFrameShape(QFrame::NoFrame);
    mWindow.windowFullScreen(true);
    if (mHideAll) pointerBands(false, false);
  } else {
    mHideAll = false;
    mWindow.windowFullScreen(false);
    viewer->setFrameShape(QFrame::StyledPanel);
    for (auto bar = mBarsBeforeFullScreen.cbegin(); bar != mBarsBeforeFullScreen.cend(); ++bar)
      bar.key()->setVisible(bar.value());
  }
  {
    const QSignalBlocker quiet(mActFullScreen);
    mActFullScreen->setChecked(on);
  }
  mActLeaveFullScreen->setEnabled(on);
  mServices.flags->displayReady = true;
  viewer->setFilterEnabled(true);
  if (defaultSize && mZoomCode != defaultZoomCode()) {
    mZoomCode = defaultZoomCode();
    if (mPage.shownPicture().ok()) updateDisplaySize();
  }
  if (on) {
    // Nothing shown yet: the list's current file, else its first.
    if (mPage.currentFile().isEmpty()) {
      if (context.currentRow() < 0) context.setCurrentRow(0);
      mPage.showContextFile(1);
    }
    viewer->hidePointerUntilMoved();
    mServices.requestNote(mHideAll ? 19 : 18, 0);
  }
  return true;
}

void TZoomCommands::refusedFullScreen() {
  // The command's check mark follows the window, not the key press.
  mActFullScreen->setChecked(false);
  if (mServices.context->rowCount() == 0)
    mServices.prompter().information(tr("There are no files to display."));
}

void TZoomCommands::setHideAll(bool on) {
  if (on == mHideAll) return;
  if (!on) {
    // Leaving hide-all leaves full screen too.
    setFullScreenMode(false);
    return;
  }
  mHideAll = true;
  if (mFullScreen)
    pointerBands(false, false);
  else
    (void)setFullScreenMode(true);
}

QList<QWidget*> TZoomCommands::fullScreenBars() const {
  return QList<QWidget*>{mWindow.menuBar, mWindow.statusBar} + mWindow.toolBars();
}

void TZoomCommands::pointerBands(bool top, bool bottom) {
  if (!mHideAll) return;
  // The bars shown before full screen come back while the pointer is at
  // that edge: tool bars at the top, the status bar at the bottom.
  for (auto bar = mBarsBeforeFullScreen.cbegin(); bar != mBarsBeforeFullScreen.cend(); ++bar) {
    // Only the tool bars and the status bar; the menu bar and the keyword
    // window stay away.
    if (bar.key() != mWindow.statusBar && !qobject_cast<QToolBar*>(bar.key())) continue;
    const bool edge = bar.key() == mWindow.statusBar ? bottom : top;
    bar.key()->setVisible(edge && bar.value());
  }
}
