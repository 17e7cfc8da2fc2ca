#include "TViewerPage.h"

#include "app/TCommandTable.h"
#include "app/TMainContext.h"
#include "app/TMainState.h"
#include "app/TSettings.h"
#include "catalog/TdmCatalogData.h"
#include "common/TPrompter.h"
#include "formats/TFormatRegistry.h"
#include "formats/TFormatSupport.h"
#include "intake/TFolderFileList.h"
#include "intake/TMountTable.h"
#include "platform/TLauncher.h"
#include "search/TModeTexts.h"
#include "storage/TFileStorage.h"
#include "viewer/TPictureLoader.h"
#include "viewer/TPictureView.h"
#include "viewer/TViewerPanes.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTimer>

#include <utility>

namespace {

// Sets the commands that follow the shown file, found by object name: a
// feature that adds one of them gives its action that name.
void applyCommandStates(const QObject* window, const TDisplayDispatch::TCommandFacts& facts) {
  const TDisplayDispatch::TCommandStates states = TDisplayDispatch::commandStates(facts);
  for (const char* name :
       {"actAdjustColours", "actImageEffects", "actNegative", "actMergeImage", "actImageAttributes"}) {
    if (auto* action = window->findChild<QAction*>(QLatin1String(name)))
      action->setEnabled(states.imageCommandsEnabled);
  }
  for (const char* name : {"actAddToDB", "actRemoveFromDB"}) {
    if (auto* action = window->findChild<QAction*>(QLatin1String(name)))
      action->setVisible(states.addToDbVisible);
  }
}

}  // namespace

TViewerPage::TViewerPage(const TMainServices& services, THooks hooks, QObject* parent)
    : QObject(parent), mServices(services), mHooks(std::move(hooks)) {
  mViewer = new TPictureView(nullptr);
  mViewer->setObjectName(QStringLiteral("pnlViewer"));
  mViewer->setMinimumSize(200, 200);
  mViewer->setFrameShape(QFrame::StyledPanel);
  mPanes = new TViewerPanes(mViewer, nullptr);
  connect(mPanes, &TViewerPanes::pageWanted, this, &TViewerPage::showPictureFilePage);

  // The viewer shows the current file of the page shown, and nothing else.
  TMainContext* context = mServices.context;
  connect(context, &TMainContext::currentChanged, this, [this, context] {
    // A page that shows its own rows does so itself (an archive member through a copy).
    if (context->page() != mHooks.ownRowsPage) showContextFile(1);
  });
  // The first file of another list or tab leaves the caption to the mode
  // (it names the list); the files picked in it then name themselves.
  const auto listChanged = [this] {
    mListJustChanged = true;
    QTimer::singleShot(0, this, [this] { mListJustChanged = false; });
  };
  connect(context, &TMainContext::listChanged, this, listChanged);
  connect(context, &TMainContext::pageChanged, this, listChanged);
  connect(context, &TMainContext::pageChanged, this, [this](int page) {
    if (page == mHooks.ownRowsPage) showContextFile(0);
  });
  mZoom = new TZoomCommands(*this, mServices, std::move(mHooks.window));
  buildCommands();
}

QWidget* TViewerPage::widget() const {
  return mPanes;
}

void TViewerPage::buildCommands() {
  TCommand reload;
  reload.id = QStringLiteral("actReload");
  reload.text = tr("Reload File");
  reload.run = [this] {
    clearViewer();
    showContextFile(1);
  };
  reload.enabled = [this] { return mServices.context->currentRow() >= 0; };
  mServices.commands->add(std::move(reload));
  TCommand cancel;
  cancel.id = QStringLiteral("actCancelLoad");
  cancel.text = tr("Cancel Loading");
  cancel.run = [this] {
    if (pictureLoading()) mPictureLoader->cancel();
  };
  mServices.commands->add(std::move(cancel));
}

void TViewerPage::showInViewer(const QString& fileName, const QString& shownName, int how) {
  using namespace TDisplayDispatch;
  const TSettings& settings = *mServices.settings;
  const bool slideshow = mServices.flags->slideshowRunning;
  const QFileInfo info(fileName);
  const QString file = info.absoluteFilePath();
  if (file != mCurrentFile && !mayLeave()) return;
  const auto request = static_cast<THow>(how);
  VKLType type = mServices.formats->getvkltype(info.fileName());
  TFormatRecord record = mServices.formats->GetFormatRecordbyVKLType(type);
  // A picture a decoder knows is shown even while its category is switched off.
  if (type != VKLType::Image && !info.isDir() && TFormatSupport::canDecodeImage(info.suffix())) {
    type = VKLType::Image;
    record = TFormatRecord::defaults(type);
  }
  const std::uint8_t method = displayMethod(record, type, request);
  const bool view = method == TFormatRecord::kActionView || method == TFormatRecord::kActionFullScreen;
  if (view) {
    // Opening the named document again (it is only named while selected)
    // starts its program.
    if (request == THow::Double && type == VKLType::Common && paneFor(type, file) == TPane::None &&
        file == mCurrentFile && !mLoadState.loading()) {
      launchShownFile();
      return;
    }
    switch (mLoadState.request(file, request, settings.canCancelLoading, slideshow)) {
      case TLoadState::TAction::Nothing:
      case TLoadState::TAction::RefreshStatus:
        return;
      case TLoadState::TAction::Cancel:
        mWaitingShownName = shownName;
        if (mPictureLoader) mPictureLoader->cancel();
        return;
      case TLoadState::TAction::Wait:
        mWaitingShownName = shownName;
        return;
      case TLoadState::TAction::Start:
        break;
    }
  }
  mCurrentFile = file;
  mShownName = shownName.isEmpty() ? file : shownName;
  mShownType = type;
  mServices.statusText(QDir::toNativeSeparators(mShownName));
  // The caption names the file picked, until the mode's own caption comes
  // back (another tab, folder or list).
  if (!mListJustChanged)
    mServices.window->setWindowTitle(TModeTexts::fileCaption(QFileInfo(mShownName).fileName()));
  mShownPicture = {};
  // A picture replacing one shown may change through an effect: the pane
  // keeps what it shows until the new picture is read.
  mTransition = type == VKLType::Image && mHooks.transition ? mHooks.transition(mViewer->image().width() > 1)
                                                             : TPictureView::TTransition{};
  if (mTransition.draw)
    mViewer->prepareTransition();
  else
    mViewer->abandonTransition();
  mViewer->clearPicture();
  mZoom->resetZoomForNewFile();
  mPanes->clear();
  mPanes->showPicturePage();
  mTextFacts = {};
  mFontFamily.clear();
  QString diskMessage;
  if (!info.exists() &&
      !bringBackDisk(file, !slideshow && (request == THow::Select || request == THow::Double), diskMessage)) {
    // Nothing to show or open: the label says so.
    mLoadState.unload();
    if (mPictureLoader && mLoadState.loading()) mPictureLoader->cancel();
    const QString message = !diskMessage.isEmpty()
                                ? diskMessage
                                : tr("Unable to locate the file, %1").arg(QDir::toNativeSeparators(mShownName));
    mPanes->setLabel(QStringLiteral("  ") + message, {});
    mServices.statusText(message);
    return;
  }
  if (view) {
    displayFile(type, request);
    return;
  }
  // Not shown here: the label still names the file, then its program may
  // open it. A picture still loading ends as cancelled.
  mLoadState.unload();
  if (mPictureLoader && mLoadState.loading()) mPictureLoader->cancel();
  updateViewerLabel(false);
  if (method == TFormatRecord::kActionDefaultProgram && !slideshow)
    launchShownFile();
  else if (method == TFormatRecord::kActionEditor && !slideshow) {
    const TStatus started = TLauncher::openInEditor(record.editor, file);
    if (!started) mServices.prompter().warning(started.message());
  }
}

bool TViewerPage::bringBackDisk(const QString& file, bool ask, QString& message) {
  const QString name = QDir::toNativeSeparators(mShownName);
  for (;;) {
    const TMountTable::Absence absence = TMountTable::system().absenceOf(QFileInfo(file).absolutePath());
    if (absence.kind == TMountTable::Absence::Present) {
      message.clear();
      return QFileInfo::exists(file);
    }
    const QString label = QFileInfo(absence.mountPoint).fileName();
    if (absence.network) {
      // A share is connected by the user, who then picks the file again.
      message = tr("The file, %1, is located on the network drive, %2, (%3).  Please connect to this network "
                   "drive and select the file again.")
                    .arg(name, label, absence.mountPoint);
      return false;
    }
    message = tr("The file, %1, is located on the %2, %3.  Please insert the %2 into your %4 Drive.")
                  .arg(name, tr("disk"), label, label);
    // OK looks again once the disk is in; Cancel gives up.
    if (!ask || mServices.prompter().confirm(message, TPrompt::Ok | TPrompt::Cancel) != TModalResult::Yes)
      return false;
  }
}

void TViewerPage::displayFile(VKLType type, TDisplayDispatch::THow how) {
  using namespace TDisplayDispatch;
  const bool opened = how == THow::Double;
  const QString file = mCurrentFile;
  mLoadState.started(file);
  QString error;
  bool shown = false;
  switch (paneFor(type, file)) {
    case TPane::Animation: {
      QSize size;
      if (mPanes->showAnimation(file, size, error)) {
        mShownPicture.fullSize = size;
        mServices.requestNote(25, 0);
        shown = true;
        break;
      }
      // One frame is a still picture; a file the animation reader refuses
      // gets the picture decoder's reason.
      return startPictureLoad();
    }
    case TPane::Pages: {
      QImageReader reader(file);
      if (reader.imageCount() > 1) {
        mPanes->showPageBar(0, reader.imageCount());
        mServices.requestNote(45, 0);
        return showPictureFilePage(0);
      }
      return startPictureLoad();
    }
    case TPane::Picture:
      return startPictureLoad();
    case TPane::Text:
      shown = mPanes->showText(file, mTextFacts, error);
      break;
    case TPane::Web:
      mPanes->showWebDocument(file);
      shown = true;
      break;
    case TPane::Pdf:
      shown = mPanes->showPdf(file, error);
      break;
    case TPane::FontSample:
      shown = mPanes->showFontSample(file, mFontFamily, error);
      break;
    case TPane::Media: {
      // A film or a song starts when it is opened or a slideshow steps to
      // it, and when a selection rests on it: moving past it never starts it.
      using TMediaRules::TAsk;
      const TAsk ask = mServices.flags->slideshowRunning ? TAsk::Slideshow
                       : opened                          ? TAsk::Open
                       : how == THow::Select             ? TAsk::Select
                                                         : TAsk::Quiet;
      mPanes->showMedia(file, mShownName, TMediaRules::playbackStart(ask));
      shown = true;
      break;
    }
    case TPane::None:
      // A document no pane draws goes to its program, but only when the
      // user opens it (a double click or Enter): selecting it, or moving
      // through the list past it, only names it.
      shown = true;
      if (type == VKLType::Common && opened) launchShownFile();
      break;
  }
  if (shown) {
    mViewer->abandonTransition();
    // An animation or a PDF page follows the zoom and the fit like a picture.
    if (mPanes->documentShown()) mZoom->updateDisplaySize();
    finishDisplay(true, false, true);
    return;
  }
  // Shown like an undecodable picture: the placeholder with the reason.
  TDecodedPicture failure;
  failure.error = error;
  pictureArrived(file, failure);
}

void TViewerPage::startPictureLoad(int page) {
  if (!mPictureLoader) {
    mPictureLoader = new TPictureLoader(this);
    connect(mPictureLoader, &TPictureLoader::loaded, this, &TViewerPage::pictureArrived);
  }
  mPictureLoader->load(mCurrentFile, pictureTarget(), pictureDecodeSize(), page);
  // A large picture takes a while to read: the status bar's gauge runs until it is shown.
  const QSize declared = QImageReader(mCurrentFile).size();
  if (mHooks.decodeGauge && qint64(declared.width()) * declared.height() >= kSlowDecodePixels) {
    mDecodeGaugeShown = true;
    mHooks.decodeGauge(true);
  }
}

void TViewerPage::showPictureFilePage(int page) {
  // Another file is on its way in: the page bar goes with this one.
  if (mLoadState.cancelRequested()) return;
  // Pages are decoded one at a time on the loader's worker, like any picture;
  // a page asked for while another loads supersedes it.
  if (!mLoadState.loading()) mLoadState.started(mCurrentFile);
  startPictureLoad(page);
}

void TViewerPage::pictureArrived(const QString& fileName, const TDecodedPicture& picture) {
  if (!mLoadState.loading() || fileName != mLoadState.loadingFile()) return;
  // A file that is no longer current (one not shown here was chosen since)
  // only ends its load.
  const bool current = fileName == mCurrentFile;
  if (current) pictureLoaded(fileName, picture);
  finishDisplay(current && picture.ok(), picture.cancelled, current);
  // The picture's commands (the edits) can act now that the load is over:
  // their shortcuts work only while they are enabled.
  if (current && picture.ok()) mServices.commands->updateStates();
}

void TViewerPage::finishDisplay(bool ok, bool cancelled, bool labelled) {
  if (std::exchange(mDecodeGaugeShown, false)) mHooks.decodeGauge(false);
  const QString next = mLoadState.finished(ok, cancelled);
  if (labelled) updateViewerLabel(!ok);
  if (!next.isEmpty()) showInViewer(next, std::exchange(mWaitingShownName, {}));
}

void TViewerPage::updateViewerLabel(bool failed) {
  TDisplayDispatch::TLabelFacts facts;
  facts.name = mShownName;
  facts.type = mShownType;
  facts.failed = failed;
  const QString name = QFileInfo(mShownName).fileName();
  facts.message = mLoadState.cancelled() ? tr("File loading was cancelled for: %1").arg(name)
                                         : tr("Error encountered loading the file, %1").arg(name);
  facts.pictureSize = mShownPicture.fullSize;
  const QImage& image = mShownPicture.image;
  // Decoded pictures are held in 32 bits; without alpha they carry 24.
  facts.bitsPerPixel = image.isNull()                                    ? 8
                       : image.depth() == 32 && !image.hasAlphaChannel() ? 24
                                                                         : image.depth();
  facts.scale = mShownPicture.ok() ? mShownPicture.scale : 1;
  facts.chars = mTextFacts.chars;
  facts.lines = mTextFacts.lines;
  facts.fontFamily = mFontFamily;
  const QFileInfo info(mCurrentFile);
  if (info.isFile()) facts.size = info.size();
  // A catalogued file says so (", DB)"), and its description joins the hint.
  if (TdmCatalogData* catalog = mServices.catalog(); catalog && catalog->active() && !failed) {
    const qint64 id = catalog->fullNameToFileID(mShownName);
    facts.inCatalog = id >= 0;
    if (facts.inCatalog) facts.description = catalog->getDescription(id);
  }
  const TDisplayDispatch::TLabel label =
      TDisplayDispatch::label(facts, mServices.settings->fileSizeDetailLevel);
  mPanes->setLabel(label.text, label.hint);

  TDisplayDispatch::TCommandFacts commands;
  commands.type = mShownType;
  commands.current = !mCurrentFile.isEmpty();
  commands.failed = failed;
  commands.loading = mLoadState.loading();
  commands.inArchive = mHooks.inArchive();
  commands.listed = mServices.context->rowCount() > 0;
  commands.animating = mPanes->animating();
  applyCommandStates(mServices.window, commands);
  mZoom->updateZoomCommands();
}

void TViewerPage::launchShownFile() {
  // Folders and archives open in the file list.
  const QFileInfo info(mCurrentFile);
  if (info.isDir() || (mServices.settings->zipSupport && TFolderFileList::isArchive(mCurrentFile))) {
    mHooks.openFolder(mCurrentFile);
    return;
  }
  const TStatus opened = TLauncher::openDocument(mCurrentFile);
  if (opened) return;
  mServices.statusText(opened.message());
  mServices.prompter().warning(opened.message());
}

bool TViewerPage::pictureLoading() const {
  return mPictureLoader && mPictureLoader->isLoading();
}

void TViewerPage::pictureLoaded(const QString& fileName, const TDecodedPicture& picture) {
  if (fileName != mCurrentFile) return;
  mShownPicture = picture;
  if (picture.ok()) {
    fitShownPicture();
    if (mViewer->transitionPrepared()) mViewer->runTransition(std::exchange(mTransition, {}));
    return;
  }
  mViewer->abandonTransition();
  const QString name = QFileInfo(fileName).fileName();
  QString message = picture.cancelled ? tr("File loading was cancelled for: %1").arg(name)
                                      : tr("Error encountered loading the file, %1").arg(name);
  mServices.statusText(message);
  if (!picture.cancelled)
    message = tr("Load Error!") + QStringLiteral("\n\n") + message + QStringLiteral("\n") + picture.error;
  mViewer->setMessage(message);
  mZoom->updateDisplaySize();
}

void TViewerPage::fitShownPicture() {
  if (!mShownPicture.ok()) return;
  mViewer->setImage(mShownPicture.image);
  mZoom->updateDisplaySize();
  QString status = QDir::toNativeSeparators(mShownName);
  const QSize full = mShownPicture.fullSize;
  if (static_cast<qint64>(full.width()) * full.height() > TPictureDecoder::kFastDecodeBudgetPixels &&
      mShownPicture.reduced)
    status += QStringLiteral("    ") + tr("(reduced to save memory: Ctrl+0 offers its own size)");
  else if (mShownPicture.reduced)
    status += QStringLiteral("    ") + tr("(reduced for speed)");
  mServices.statusText(status);
}

void TViewerPage::showContextFile(int how) {
  const TMainContext& context = *mServices.context;
  const int row = context.currentRow();
  if (row < 0) {
    clearViewer();
    return;
  }
  if (context.page() == mHooks.ownRowsPage) {
    mHooks.showOwnRow(row, how);
    return;
  }
  const TListedFile file = context.fileAt(row);
  if (!file.stored()) {
    showInViewer(file.fullName, {}, how);
    return;
  }
  // A file kept inside the catalog is viewed from a private copy, made once
  // per run; a favorite kept in another catalog has nothing here to show.
  TdmCatalogData* catalog = mServices.catalog();
  const auto entry = catalog && catalog->active() ? catalog->fileEntry(file.fileID) : std::nullopt;
  if (!entry || entry->Filename != file.name || entry->StorageMethod != 1) {
    clearViewer();
    mServices.statusText(tr("Unable to locate the file, %1").arg(file.name));
    return;
  }
  QString copy = mStoredCopies.value(file.fileID);
  if (copy.isEmpty() || !QFileInfo::exists(copy)) {
    if (const TStatus made = TFileStorage(*catalog).extractTemporaryBlob(file.fileID, copy); !made) {
      clearViewer();
      mServices.statusText(made.message());
      return;
    }
    mStoredCopies.insert(file.fileID, copy);
  }
  showInViewer(copy, tr("%1 (kept in the catalog)").arg(file.name), how);
}

void TViewerPage::showEditedPicture(const QImage& image) {
  mShownPicture.image = image;
  mShownPicture.fullSize = image.size();
  mShownPicture.scale = 1;
  mShownPicture.reduced = false;
  fitShownPicture();
  // The label's size and depth describe the picture as edited.
  updateViewerLabel(false);
}

void TViewerPage::forgetStoredCopy(const QString& fullName) {
  TdmCatalogData* catalog = mServices.catalog();
  const qint64 fileID = catalog && catalog->active() ? catalog->fullNameToFileID(fullName) : -1;
  const QString copy = mStoredCopies.take(fileID);
  if (!copy.isEmpty() && copy != mCurrentFile) QFile::remove(copy);
}

void TViewerPage::showNewText(const QString& name) {
  mLoadState.unload();
  if (mPictureLoader && mLoadState.loading()) mPictureLoader->cancel();
  mPanes->clear();
  mShownPicture = {};
  mCurrentFile = name;
  mShownName = name;
  mShownType = VKLType::Text;
  mTextFacts = {};
  mPanes->showNewText();
  updateViewerLabel(false);
}

bool TViewerPage::mayLeave() {
  if (leaveChecksPass()) return true;
  // The user stays on the edited picture: its row becomes the current one
  // again once the list has finished moving (a click is still being handled).
  QTimer::singleShot(0, this, [this] {
    TMainContext& context = *mServices.context;
    if (context.currentFile().fullName == mCurrentFile) return;
    for (int row = 0; row < context.rowCount(); ++row)
      if (context.fileAt(row).fullName == mCurrentFile) {
        context.setCurrentRow(row);
        return;
      }
  });
  return false;
}

void TViewerPage::clearViewer() {
  if (!mayLeave()) return;
  mLoadState.unload();
  if (pictureLoading()) mPictureLoader->cancel();
  mCurrentFile.clear();
  mShownName.clear();
  mShownType = VKLType::Unsupported;
  mShownPicture = {};
  mViewer->clearPicture();
  mPanes->clear();
  mPanes->showPicturePage();
  // Nothing shown is named or zoomed.
  mPanes->setLabel({}, {});
  mTextFacts = {};
  mFontFamily.clear();
  mServices.statusText({});
  if (mZoom) mZoom->updateZoomCommands();
}

QSize TViewerPage::pictureTarget() const {
  return mViewer->viewport()->size() * mViewer->devicePixelRatio();
}

TPictureDecoder::TSize TViewerPage::pictureDecodeSize() const {
  // A fast decode pays only while large pictures are shrunk to the pane;
  // otherwise the full-size reload would follow at once. A picture past the
  // memory budget comes reduced all the same: its own size is loaded only
  // when the user asks for it (TZoomCommands).
  const bool fast = mServices.settings->imageFastLoading && mServices.settings->imageShrink;
  return fast ? TPictureDecoder::TSize::Fast : TPictureDecoder::TSize::Budget;
}

void TViewerPage::preload(const QString& file) {
  if (mPictureLoader) mPictureLoader->preload(file, pictureTarget(), pictureDecodeSize());
}

bool TViewerPage::loadFullSize(const QString& file) {
  if (!mPictureLoader || mPictureLoader->isLoading()) return false;
  mLoadState.started(file);
  mPictureLoader->load(file, pictureTarget(), TPictureDecoder::TSize::Full);
  return true;
}
