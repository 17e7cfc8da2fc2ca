// The main window's zoom: the fit rules and zoom steps of the shown picture,
// the zoom menu and label, the full-size reload of a picture decoded small
// for speed, and the two full-screen modes.
#include "TfrmMain.h"

#include "TIcons.h"
#include "favorites/TFavoritesPanel.h"
#include "search/TFolderListModel.h"
#include "viewer/TPictureView.h"
#include "viewer/TZoomSteps.h"
#include "viewer/TdlgCustomZoom.h"
#include "viewer/TPictureLoader.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>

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

}  // namespace

void TfrmMain::buildZoomCommands(QMenu* view) {
  view->addSeparator();
  mZoomMenu = view->addMenu(TIcons::get(QStringLiteral("zoom-original")), tr("&Zoom"));
  mZoomMenu->menuAction()->setObjectName(QStringLiteral("mnuZoom"));
  mActZoomIn = mZoomMenu->addAction(TIcons::get(QStringLiteral("zoom-in")), tr("Zoom &In"), this,
                                    [this] { zoomInOut(true); });
  mActZoomIn->setObjectName(QStringLiteral("actZoomIn"));
  mActZoomIn->setShortcuts({QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)});
  mActZoomOut = mZoomMenu->addAction(TIcons::get(QStringLiteral("zoom-out")), tr("Zoom &Out"), this,
                                     [this] { zoomInOut(false); });
  mActZoomOut->setObjectName(QStringLiteral("actZoomOut"));
  mActZoomOut->setShortcut(QKeySequence(Qt::Key_Minus));
  mZoomMenu->addSeparator();
  mZoomSteps = new QActionGroup(this);
  for (const int percent : kMenuZooms) {
    QAction* item = mZoomMenu->addAction(QString::number(percent) + QLatin1Char('%'));
    item->setObjectName(QStringLiteral("actZoom%1").arg(percent));
    item->setToolTip(tr("Zoom to %1%").arg(percent));
    item->setCheckable(true);
    item->setData(percent);
    mZoomSteps->addAction(item);
    connect(item, &QAction::triggered, this, [this, item] { zoomTo(item->data().toInt()); });
  }
  // Ctrl+0: the picture at its own size.
  mZoomSteps->actions().at(4)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
  mZoomMenu->addSeparator();
  QAction* custom = mZoomMenu->addAction(tr("&Enter a zoom value"), this, [this] {
    beginDialogDisplay();
    const int percent = TdlgCustomZoom::ask(this, 100);
    endDialogDisplay();
    if (percent > 0) zoomTo(percent);
  });
  custom->setObjectName(QStringLiteral("actCustomZoom"));

  mActStretch = view->addAction(tr("Stretch All to &Window"), this, [this] { toggleFit(true); });
  mActStretch->setObjectName(QStringLiteral("actStretchToFit"));
  mActStretch->setCheckable(true);
  mActStretch->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  mActShrink = view->addAction(tr("S&hrink All to Window"), this, [this] { toggleFit(false); });
  mActShrink->setObjectName(QStringLiteral("actShrinkToFit"));
  mActShrink->setCheckable(true);
  mActShrink->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
  mActFastLoading = view->addAction(tr("F&ast Loading"));
  mActFastLoading->setObjectName(QStringLiteral("actFastLoading"));
  mActFastLoading->setCheckable(true);
  connect(mActFastLoading, &QAction::triggered, this, [this](bool on) {
    mSettings.imageFastLoading = on;
    // Fast loading only pays while large pictures are shrunk to the window.
    if (on && !mSettings.imageShrink) requestNote(37);
  });

  view->addSeparator();
  mActFullScreen = view->addAction(TIcons::get(QStringLiteral("view-fullscreen")), tr("Display &Full Screen"), this,
                                   [this] {
                                     if (mFullScreen) setFullScreenMode(false);
                                     else if (mSettings.hideAllInFS) setHideAll(true);
                                     else setFullScreenMode(true);
                                   });
  mActFullScreen->setObjectName(QStringLiteral("actFullScreen"));
  mActFullScreen->setCheckable(true);
  mActFullScreen->setShortcuts({QKeySequence(Qt::Key_Space), QKeySequence(Qt::Key_F11)});
  // Escape leaves full screen; outside it the key is free for dialogs and lists.
  mActLeaveFullScreen = new QAction(tr("Leave Full Screen"), this);
  mActLeaveFullScreen->setObjectName(QStringLiteral("actLeaveFullScreen"));
  mActLeaveFullScreen->setShortcut(QKeySequence(Qt::Key_Escape));
  mActLeaveFullScreen->setEnabled(false);
  connect(mActLeaveFullScreen, &QAction::triggered, this, [this] { setFullScreenMode(false); });
  for (QAction* action : {mActZoomIn, mActZoomOut, mActFullScreen, mActLeaveFullScreen, mActStretch, mActShrink})
    addAction(action);
  for (QAction* action : mZoomSteps->actions()) addAction(action);
  mMainToolbar->addAction(mActZoomIn);
  mMainToolbar->addAction(mActZoomOut);
  mMainToolbar->addAction(mActFullScreen);

  mZoomMode = new QLabel(this);
  mZoomMode->setObjectName(QStringLiteral("imgZoomMode"));
  mZoomLabel = new QLabel(this);
  mZoomLabel->setObjectName(QStringLiteral("lblZoom"));
  statusBar()->addPermanentWidget(mZoomMode);
  statusBar()->addPermanentWidget(mZoomLabel);

  connect(mViewer, &TPictureView::zoomChanged, this, &TfrmMain::viewZoomChanged);
  connect(mViewer, &TPictureView::pointerBandsChanged, this, &TfrmMain::pointerBands);
  // A double click on the picture is the other way back from full screen.
  connect(mViewer, &TPictureView::doubleClicked, this, [this] {
    if (mFullScreen) setFullScreenMode(false);
  });
  updateZoomCommands();
}

QSize TfrmMain::pictureTarget() const { return mViewer->viewport()->size() * mViewer->devicePixelRatio(); }

TPictureDecoder::TSize TfrmMain::pictureDecodeSize() const {
  // A fast decode pays only while large pictures are shrunk to the pane;
  // otherwise the full-size reload would follow at once.
  const bool fast = mSettings.imageFastLoading && mSettings.imageShrink;
  return fast ? TPictureDecoder::TSize::Fast : TPictureDecoder::TSize::Full;
}

int TfrmMain::defaultZoomCode() const {
  const bool stretch = mSettings.imageStretch;
  const bool shrink = mSettings.imageShrink;
  if (stretch && shrink) return kZoomFit;
  if (stretch) return kZoomStretch;
  if (shrink) return kZoomShrink;
  return kZoomDefault;
}

int TfrmMain::currentDisplayZoom() const {
  if (!mShownPicture.ok()) return -1;
  return TZoomSteps::shown(mViewer->zoom(), mShownPicture.scale);
}

void TfrmMain::updateDisplaySize() {
  mViewer->setQuality(mSettings.imageZoomQuality);
  if (!mShownPicture.reduced) mFullSizeReloadOf.clear();  // the full picture is here
  if (mShownPicture.ok()) {
    const bool own = std::exchange(mZoomFromCommand, true);
    if (mZoomCode > 0) {
      mViewer->setZoom(static_cast<double>(mZoomCode) * mShownPicture.scale);
    } else {
      mViewer->setFit(mZoomCode == kZoomFit || mZoomCode == kZoomStretch,
                      mZoomCode == kZoomFit || mZoomCode == kZoomShrink);
    }
    mZoomFromCommand = own;
    (void)fastImageToOriginal(mViewer->zoom());
  }
  updateZoomCommands();
}

void TfrmMain::zoomTo(int percent) {
  if (!mShownPicture.ok() || percent < 1) return;
  mZoomCode = percent;
  const bool own = std::exchange(mZoomFromCommand, true);
  mViewer->setZoom(static_cast<double>(percent) * mShownPicture.scale);
  mZoomFromCommand = own;
  (void)fastImageToOriginal(mViewer->zoom());
  updateZoomCommands();
}

void TfrmMain::zoomInOut(bool in) {
  if (!mShownPicture.ok()) return;
  const int code = mZoomCode > 0 ? mZoomCode : currentDisplayZoom();
  if (!in && code < 6) return;
  const int next = TZoomSteps::next(code, in);
  mZoomCode = next;
  // A picture decoded small is reloaded at its own size instead; the new
  // zoom is applied to that.
  if (!fastImageToOriginal(static_cast<double>(next) * mShownPicture.scale)) zoomTo(next);
}

void TfrmMain::viewZoomChanged() {
  if (!mZoomFromCommand && mShownPicture.ok()) {
    // The view zoomed by itself: the wheel's zoom is the file's from now
    // on; a fitted picture keeps following the pane.
    if (!mViewer->autoStretch() && !mViewer->autoShrink()) mZoomCode = std::max(currentDisplayZoom(), 1);
    (void)fastImageToOriginal(mViewer->zoom());
  }
  updateZoomCommands();
}

bool TfrmMain::fastImageToOriginal(double viewZoom) {
  if (!mShownPicture.ok() || !mShownPicture.reduced || viewZoom <= 99) return false;
  if (!mFullSizeReloadOf.isEmpty()) return true;  // already on its way
  requestNote(36);
  mFullSizeReloadOf = mCurrentFile;
  mFlags.fastReloadRequested = true;  // the idle pass posts the reload
  return true;
}

void TfrmMain::reloadFullSize() {
  const QString file = mFullSizeReloadOf;
  if (file.isEmpty() || file != mCurrentFile || !mShownPicture.reduced || !mPictureLoader) {
    mFullSizeReloadOf.clear();
    return;
  }
  if (!mFlags.displayReady || mPictureLoader->isLoading()) {
    // Asked again when the zoom is next applied (the running load ends with that).
    mFullSizeReloadOf.clear();
    return;
  }
  // The reduced picture stays on screen until the full one arrives; the
  // user's zoom is applied to that.
  mLoadState.started(file);
  mPictureLoader->load(file, pictureTarget(), TPictureDecoder::TSize::Full);
}

void TfrmMain::toggleFit(bool stretch) {
  bool& setting = stretch ? mSettings.imageStretch : mSettings.imageShrink;
  setting = !setting;
  mZoomCode = defaultZoomCode();
  updateDisplaySize();
}

void TfrmMain::resetZoomForNewFile() {
  mZoomCode = defaultZoomCode();
  mFullSizeReloadOf.clear();
  updateZoomCommands();
}

void TfrmMain::updateZoomCommands() {
  const bool shown = mShownPicture.ok();
  const int zoom = currentDisplayZoom();
  mZoomMenu->setEnabled(shown);
  mActZoomIn->setEnabled(shown);
  mActZoomOut->setEnabled(shown);
  for (QAction* item : mZoomSteps->actions()) {
    item->setEnabled(shown);
    item->setChecked(shown && item->data().toInt() == zoom);
  }
  mZoomLabel->setText(shown && zoom <= kLargestShownZoom ? tr("Zoom: %1%").arg(zoom) : QString());
  {
    const QSignalBlocker quietStretch(mActStretch);
    const QSignalBlocker quietShrink(mActShrink);
    const QSignalBlocker quietFast(mActFastLoading);
    mActStretch->setChecked(mSettings.imageStretch);
    mActShrink->setChecked(mSettings.imageShrink);
    mActFastLoading->setChecked(mSettings.imageFastLoading);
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

int TfrmMain::listedFileCount() const { return mContext.rowCount(); }

bool TfrmMain::setFullScreenMode(bool on) {
  if (on == mFullScreen) return true;
  if (on && listedFileCount() == 0) {
    mHideAll = false;
    return false;
  }
  mFlags.displayReady = false;
  mViewer->setFilterEnabled(false);
  mFullScreen = on;
  if (on) {
    mWasMaximized = isMaximized();
    // The bars as they are now come back on leaving.
    mBarsBeforeFullScreen.clear();
    for (QWidget* bar : fullScreenBars()) mBarsBeforeFullScreen.insert(bar, bar->isVisible());
    // The keyword window makes room too, and comes back with the bars.
    if (QDockWidget* dock = keywordDock()) {
      mBarsBeforeFullScreen.insert(dock, dock->isVisible());
      dock->hide();
    }
    mTabs->hide();
    menuBar()->hide();
    mViewer->setFrameShape(QFrame::NoFrame);
    showFullScreen();
    if (mHideAll) pointerBands(false, false);
  } else {
    mHideAll = false;
    if (mWasMaximized) showMaximized();
    else showNormal();
    mTabs->show();
    mViewer->setFrameShape(QFrame::StyledPanel);
    for (auto bar = mBarsBeforeFullScreen.cbegin(); bar != mBarsBeforeFullScreen.cend(); ++bar)
      bar.key()->setVisible(bar.value());
  }
  {
    const QSignalBlocker quiet(mActFullScreen);
    mActFullScreen->setChecked(on);
  }
  mActLeaveFullScreen->setEnabled(on);
  mFlags.displayReady = true;
  mViewer->setFilterEnabled(true);
  if (on) {
    // Nothing shown yet: the list's current file, else its first.
    if (mCurrentFile.isEmpty()) {
      if (mContext.currentRow() < 0) mContext.setCurrentRow(0);
      showContextFile(1);
    }
    mViewer->hidePointerUntilMoved();
    requestNote(mHideAll ? 19 : 18);
  }
  return true;
}

void TfrmMain::setHideAll(bool on) {
  if (on == mHideAll) return;
  if (!on) {
    // Leaving hide-all leaves full screen too.
    setFullScreenMode(false);
    return;
  }
  mHideAll = true;
  if (mFullScreen) pointerBands(false, false);
  else (void)setFullScreenMode(true);
}

QList<QWidget*> TfrmMain::fullScreenBars() const {
  QList<QWidget*> bars{menuBar(), statusBar()};
  for (QToolBar* bar : mToolbars)
    if (bar) bars.append(bar);
  return bars;
}

void TfrmMain::pointerBands(bool top, bool bottom) {
  if (!mHideAll) return;
  // The bars shown before full screen come back while the pointer is at
  // that edge: tool bars at the top, the status bar at the bottom.
  for (auto bar = mBarsBeforeFullScreen.cbegin(); bar != mBarsBeforeFullScreen.cend(); ++bar) {
    if (bar.key() == menuBar()) continue;
    const bool edge = bar.key() == statusBar() ? bottom : top;
    bar.key()->setVisible(edge && bar.value());
  }
}
