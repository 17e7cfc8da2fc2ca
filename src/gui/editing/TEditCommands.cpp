#include "TEditCommands.h"

#include "TdlgImageBorder.h"
#include "TdlgImageResize.h"
#include "TdlgJpegQuality.h"
#include "TdlgRotateFlip.h"
#include "app/TCommandTable.h"
#include "app/TMainContext.h"
#include "app/TSettings.h"
#include "common/TPrompter.h"
#include "imaging/TImageEffects.h"
#include "imaging/TPictureSaver.h"
#include "imaging/TRedEye.h"
#include "viewer/TPictureView.h"
#include "viewer/TViewerPage.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QLabel>
#include <QMainWindow>
#include <QScopeGuard>
#include <QStatusBar>

namespace {

using TImageTransform::TTransform;

// The busy pointer while a picture is worked on.
auto busy() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  return qScopeGuard([] { QApplication::restoreOverrideCursor(); });
}

}  // namespace

TEditCommands::TEditCommands(const TMainServices& services, TViewerPage& viewer, THooks hooks)
    : mServices(services), mViewer(viewer), mHooks(std::move(hooks)) {
  if (auto* window = qobject_cast<QMainWindow*>(mServices.window)) {
    mStatus = new QLabel(window);
    mStatus->setObjectName(QStringLiteral("lblEditStatus"));
    window->statusBar()->addPermanentWidget(mStatus);
  }
  buildCommands();
  mViewer.setLeaveCheck([this] { leaveFile(); });
}

TEditCommands::~TEditCommands() {
  mViewer.setLeaveCheck({});
}

QStringList TEditCommands::menuIds() {
  return {QStringLiteral("actUndo"),
          QStringLiteral("actRedo"),
          QString(),
          QStringLiteral("actRotateLeft"),
          QStringLiteral("actRotateRight"),
          QStringLiteral("actRotateFlip"),
          QStringLiteral("actFlipHorizontal"),
          QStringLiteral("actFlipVertical"),
          QStringLiteral("actCropImage"),
          QStringLiteral("actResizeImage"),
          QString(),
          QStringLiteral("mkGreyScale"),
          QStringLiteral("mkNegative"),
          QStringLiteral("mkSharp"),
          QStringLiteral("actEnhanceColor"),
          QStringLiteral("actAddBorder"),
          QStringLiteral("actRedeye"),
          QString(),
          QStringLiteral("actSaveImage")};
}

void TEditCommands::buildCommands() {
  TCommandTable& commands = *mServices.commands;
  const auto editable = [this] { return canEdit(); };
  const auto add = [&](const char* id, const QString& text, const QKeySequence& key, const char* icon,
                       std::function<void()> run, std::function<bool()> enabled) {
    commands.add(TCommand{QString::fromLatin1(id),
                          text,
                          key,
                          QString::fromLatin1(icon),
                          {},
                          std::move(run),
                          std::move(enabled)});
  };
  add(
      "actRotateLeft", tr("Rotate Image &Left"), {}, "object-rotate-left", [this] { rotateSelection(90); },
      editable);
  add(
      "actRotateRight", tr("Rotate Image &Right"), {}, "object-rotate-right",
      [this] { rotateSelection(270); }, editable);
  add(
      "actFlipHorizontal", tr("Flip &Horizontally"), {}, "object-flip-horizontal",
      [this] { transform(tr("Flip Image"), TTransform::horizontalFlip()); }, editable);
  add(
      "actFlipVertical", tr("Flip &Vertically"), {}, "object-flip-vertical",
      [this] { transform(tr("Flip Image"), TTransform::verticalFlip()); }, editable);
  add(
      "actCropImage", tr("&Crop Image"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), "transform-crop",
      [this] {
        const QRect selection = mViewer.view()->selection();
        pixelEdit(tr("Image Crop"),
                  [selection](const QImage& image) { return TImageEffects::crop(image, selection); });
        mViewer.view()->clearSelection();
      },
      [this] { return canEdit() && !mViewer.view()->selection().isEmpty(); });
  add(
      "mkGreyScale", tr("&Grey Scale"), {}, {},
      [this] { pixelEdit(tr("Grey Scale"), TImageEffects::greyScale); }, editable);
  add(
      "mkNegative", tr("&Negative"), {}, {}, [this] { pixelEdit(tr("Negative"), TImageEffects::negative); },
      editable);
  add(
      "mkSharp", tr("Shar&pen Image"), {}, {},
      [this] { pixelEdit(tr("Image Sharpen"), TImageEffects::sharpen); }, editable);
  add(
      "actEnhanceColor", tr("Auto Color &Enhance"), {}, {},
      [this] { pixelEdit(tr("Enhance Contrast"), TImageEffects::enhanceColours); }, editable);
  add(
      "actAddBorder", tr("Add an Image &Border..."), {}, {}, [this] { addBorder(); }, editable);
  add(
      "actRotateFlip", tr("Rotate &and Flip Image..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), {},
      [this] { rotateAndFlip(); }, editable);
  add(
      "actResizeImage", tr("Resi&ze Image..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R),
      "transform-scale", [this] { resizePicture(); }, editable);
  add(
      "actRedeye", tr("Remove Red E&ye"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), {},
      [this] { removeRedEye(); }, editable);
  add(
      "actUndo", tr("&Undo Changes"), QKeySequence(Qt::CTRL | Qt::Key_Z), "edit-undo", [this] { undo(); },
      [this] { return mHistory.canUndo() && mViewer.currentFile() == mShownFile; });
  add(
      "actRedo", tr("Re&do"), QKeySequence(Qt::CTRL | Qt::Key_Y), "edit-redo", [this] { redo(); },
      [this] { return mHistory.canRedo() && mViewer.currentFile() == mShownFile; });
  add(
      "actSaveImage", tr("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S), "document-save",
      [this] { (void)save(); }, [this] { return mChanged; });
}

bool TEditCommands::canEdit() const {
  return mViewer.shownPicture().ok() && !mViewer.fileLoading() && mServices.context->currentFile().valid();
}

bool TEditCommands::beginEdit() {
  if (!canEdit()) return false;
  if (mViewer.currentFile() == mShownFile && !mPicture.isNull()) return true;
  discard();
  const TDecodedPicture& shown = mViewer.shownPicture();
  TDecodedPicture full = shown;
  if (shown.reduced) {
    // Edits and saves work on every pixel of the file, never on the copy reduced for speed.
    const auto cursor = busy();
    full = TPictureDecoder::decode(mViewer.currentFile(), {}, TPictureDecoder::TSize::Full);
    if (!full.ok() || full.reduced) {
      mServices.prompter().warning(tr("Error: Modifications have been made to a Fast Load Image!") +
                                   QStringLiteral("\n\n") + full.error);
      return false;
    }
  }
  mShownFile = mViewer.currentFile();
  mTarget = mServices.context->currentFile().fullName;
  mPicture = full.image.convertToFormat(QImage::Format_RGB32);
  mViewer.showEditedPicture(mPicture);
  return true;
}

void TEditCommands::transform(const QString& caption, const TTransform& transform) {
  if (!beginEdit()) return;
  const auto cursor = busy();
  const TEditHistory::TState before{mPicture, mLossless};
  const TSettings& settings = *mServices.settings;
  if (settings.losslessSupport && TImageTransform::isJpegName(mTarget) && (!mChanged || lossless())) {
    QByteArray base = mLossless;
    if (base.isEmpty() && !TPictureSaver(mServices.catalog()).read(mTarget, base)) base.clear();
    // A size the coded blocks do not fit turns the pixels instead.
    const TImageTransform::TResult result =
        base.isEmpty() ? TImageTransform::TResult{} : TImageTransform::jpeg(base, transform, true, 0);
    const QImage turned = result.ok() ? QImage::fromData(result.bytes, "JPEG") : QImage();
    if (!turned.isNull()) {
      pushStep(caption, before);
      mLossless = result.bytes;
      mPicture = turned.convertToFormat(QImage::Format_RGB32);
      mViewer.showEditedPicture(mPicture);
      setChanged(true);
      return;
    }
  }
  pushStep(caption, before);
  mPicture = TImageTransform::apply(mPicture, transform);
  mLossless.clear();
  mViewer.showEditedPicture(mPicture);
  setChanged(true);
}

void TEditCommands::pixelEdit(const QString& caption, const std::function<QImage(const QImage&)>& edit) {
  if (!beginEdit()) return;
  const auto cursor = busy();
  const QImage result = edit(mPicture);
  if (result.isNull()) {
    // Nothing changed: no undo step, no changed mark.
    mServices.prompter().warning(tr("The picture could not be changed (%1).").arg(caption));
    return;
  }
  pushStep(caption, {mPicture, mLossless});
  mPicture = result;
  // The lossless file no longer holds this picture: a save encodes the pixels.
  mLossless.clear();
  mViewer.showEditedPicture(mPicture);
  setChanged(true);
}

void TEditCommands::addBorder() {
  if (!beginEdit()) return;
  mServices.beginDialog();
  TdlgImageBorder dialog(mServices.window);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  mServices.endDialog();
  if (!accepted) return;
  const int width = dialog.borderWidth();
  const QColor colour = dialog.colour();
  pixelEdit(tr("Add Border"),
            [&](const QImage& image) { return TImageEffects::addBorder(image, width, colour); });
}

void TEditCommands::rotateSelection(int anticlockwise) {
  const TTransform turn = TTransform::rotateClockwise(360 - anticlockwise);
  const QList<TListedFile> chosen = mServices.context->selectedFiles(false);
  // The files chosen besides the one shown are turned on disk, when asked.
  if (chosen.size() > 1 && mServices.settings->losslessSupport && mServices.context->rowsAreFiles() &&
      mServices.prompter().confirm(
          tr("You have %1 files selected. Do you want to rotate all the selected files?").arg(chosen.size()),
          TPrompt::Yes | TPrompt::No, {}, {}, TModalResult::No, true) == TModalResult::Yes) {
    const QString shown = mServices.context->currentFile().fullName;
    const int quality = qBound(1, mServices.settings->defaultJPEGQuality, 100);
    TPictureSaver saver(mServices.catalog());
    for (const TListedFile& file : chosen) {
      if (file.fullName == shown) continue;
      QByteArray before;
      TStatus status = saver.read(file.fullName, before);
      if (status) {
        const TImageTransform::TResult result =
            TImageTransform::isJpegName(file.fullName)
                ? TImageTransform::jpeg(before, turn, true, quality)
                : TImageTransform::encoded(before, QFileInfo(file.fullName).suffix().toLower().toLatin1(),
                                           turn, quality);
        status =
            result.ok() ? saver.replace(file.fullName, before, result.bytes) : TStatus::failed(result.error);
      }
      if (status) {
        if (mHooks.thumbnailChanged) mHooks.thumbnailChanged(file.fullName);
        continue;
      }
      if (mServices.prompter().confirm(
              tr("An error was encountered rotating the file, %1.  Do you want to continue?")
                      .arg(file.fullName) +
                  QStringLiteral("\n\n") + status.message(),
              TPrompt::Ok | TPrompt::Cancel, {}, {}, TModalResult::Cancel) != TModalResult::Yes)
        break;
    }
  }
  transform(tr("Rotate Image %1").arg(360 - anticlockwise), turn);
}

void TEditCommands::rotateAndFlip() {
  if (!beginEdit()) return;
  mServices.beginDialog();
  TdlgRotateFlip dialog(mServices.window);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  mServices.endDialog();
  if (!accepted) return;
  const int degrees = dialog.degrees();
  // Quarter turns take the same road as the menu's (lossless on a JPEG).
  if (degrees % 90 == 0 && degrees != 0)
    transform(tr("Rotate Image %1").arg(360 - degrees), TTransform::rotateClockwise(degrees));
  else if (degrees != 0)
    pixelEdit(tr("Rotate Image %1").arg(360 - degrees), [&](const QImage& image) {
      return TImageEffects::rotate(image, degrees, dialog.background());
    });
  if (dialog.flipHorizontally()) transform(tr("Flip Image"), TTransform::horizontalFlip());
  if (dialog.flipVertically()) transform(tr("Flip Image"), TTransform::verticalFlip());
}

void TEditCommands::resizePicture() {
  if (!beginEdit()) return;
  mServices.beginDialog();
  TdlgImageResize dialog(mServices.window, mPicture.size());
  const bool accepted = dialog.exec() == QDialog::Accepted;
  mServices.endDialog();
  // The same size is no edit and no undo step.
  if (!accepted || dialog.unchanged()) return;
  const QSize size = dialog.newSize();
  const bool high = dialog.highQuality();
  pixelEdit(tr("Image Resize"),
            [&](const QImage& image) { return TImageEffects::resize(image, size, high); });
}

void TEditCommands::removeRedEye() {
  const QRect selection = mViewer.view()->selection();
  if (selection.isEmpty()) {
    mServices.prompter().information(
        tr("Draw a rectangle around the eyes on the picture, then choose Remove Red Eye again."),
        tr("Remove Red Eye"));
    return;
  }
  if (!beginEdit()) return;
  const auto cursor = busy();
  // The picture as shown, with any unsaved edits: the file on disk may be older.
  const QImage corrected = TRedEye::correct(mPicture, selection);
  if (corrected.isNull()) {
    mServices.prompter().information(
        tr("No red eyes were found inside the selection; the picture is unchanged."), tr("Remove Red Eye"));
    return;
  }
  pixelEdit(tr("Red Eye Removal"), [&corrected](const QImage&) { return corrected; });
  mViewer.view()->clearSelection();
}

void TEditCommands::undo() {
  if (!mHistory.canUndo()) return;
  const auto cursor = busy();
  show(mHistory.undo({mPicture, mLossless}), -1);
}

void TEditCommands::redo() {
  if (!mHistory.canRedo()) return;
  const auto cursor = busy();
  show(mHistory.redo({mPicture, mLossless}), 1);
}

void TEditCommands::pushStep(const QString& caption, const TEditHistory::TState& before) {
  mHistory.push(caption, before);
  // An edit after undoing past the saved picture leaves it behind for good.
  mStepsFromFile = mStepsFromFile < 0 ? kFileUnreachable : mStepsFromFile + 1;
}

void TEditCommands::show(const TEditHistory::TState& state, int step) {
  mStepsFromFile += step;
  if (state.image.isNull()) {
    mServices.prompter().warning(tr("The step could not be read back from the temporary folder."));
    return;
  }
  mPicture = state.image;
  mLossless = state.lossless;
  mViewer.showEditedPicture(mPicture);
  // Undone back to the picture of the file: nothing is left to save.
  setChanged(mStepsFromFile != 0);
}

int TEditCommands::jpegQuality() {
  TSettings& settings = *mServices.settings;
  if (settings.useDefaultJPEGComp) return qBound(1, settings.defaultJPEGQuality, 100);
  mServices.beginDialog();
  TdlgJpegQuality dialog(mServices.window, settings.defaultJPEGQuality, true);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  mServices.endDialog();
  if (!accepted) return 0;
  settings.defaultJPEGQuality = dialog.quality();
  if (dialog.useAsDefault()) settings.useDefaultJPEGComp = true;
  return dialog.quality();
}

bool TEditCommands::save() {
  if (!mChanged) return true;
  TPictureSaver saver(mServices.catalog());
  QByteArray original;
  if (const TStatus read = saver.read(mTarget, original); !read) {
    mServices.prompter().warning(read.message(), tr("Save Error"));
    return false;
  }
  QByteArray bytes = mLossless;
  if (bytes.isEmpty()) {
    const QString suffix = QFileInfo(mTarget).suffix().toLower();
    if (TImageTransform::isJpegName(mTarget)) {
      const int quality = jpegQuality();
      if (quality == 0) return false;
      const auto cursor = busy();
      const TImageTransform::TResult result = TImageTransform::encodeJpeg(mPicture, quality, original);
      if (!result.ok()) {
        mServices.prompter().warning(result.error, tr("Save Error"));
        return false;
      }
      bytes = result.bytes;
    } else {
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      QImageWriter writer(&buffer, suffix.toLatin1());
      if (!writer.write(mPicture)) {
        mServices.prompter().warning(writer.errorString(), tr("Save Error"));
        return false;
      }
    }
  }
  const auto cursor = busy();
  if (const TStatus status = saver.replace(mTarget, original, bytes); !status) {
    mServices.prompter().warning(
        tr("An error was encountered saving the file, %1.  Please ensure you have sufficient "
           "disk space and write access to this folder!")
                .arg(mTarget) +
            QStringLiteral("\n\n") + status.message(),
        tr("Save Error"));
    return false;
  }
  mLossless.clear();
  mStepsFromFile = 0;
  setChanged(false);
  mViewer.forgetStoredCopy(mTarget);
  if (mHooks.thumbnailChanged) mHooks.thumbnailChanged(mTarget);
  mServices.statusText(tr("Saved %1").arg(mTarget));
  return true;
}

void TEditCommands::leaveFile() {
  if (mChanged) {
    const TModalResult answer = mServices.prompter().confirm(
        tr("The following file has changed:") + QStringLiteral("\n") + mTarget + QStringLiteral("\n\n") +
            tr("Do you want to save your changes?"),
        TPrompt::Yes | TPrompt::No, {}, tr("Save Changes?"), TModalResult::No, true);
    if (answer == TModalResult::Yes) (void)save();
  }
  discard();
}

void TEditCommands::discard() {
  mHistory.clear();
  mPicture = QImage();
  mLossless.clear();
  mShownFile.clear();
  mTarget.clear();
  mStepsFromFile = 0;
  setChanged(false);
}

void TEditCommands::setChanged(bool changed) {
  mChanged = changed;
  if (mStatus) mStatus->setText(changed ? tr("Modified") : QString());
  TCommandTable& commands = *mServices.commands;
  commands.action(QStringLiteral("actUndo"))->setText(tr("&Undo %1").arg(mHistory.undoCaption()).trimmed());
  commands.action(QStringLiteral("actRedo"))->setText(tr("Re&do %1").arg(mHistory.redoCaption()).trimmed());
  commands.updateStates();
}
