/*
 * Registers the picture editing commands and carries out each one on a single full-size working
 * copy of the picture the viewer shows, with an undo history, then saves it. A command first calls
 * beginEdit, which fills mPicture, mShownFile and mTarget from the viewer. It then tries
 * losslessEdit on the JPEG bytes, or falls back to pixelEdit on the pixels. Either path records
 * the previous state with pushStep, shows the result and calls setChanged. mLossless holds JPEG
 * bytes that match mPicture only after lossless steps: any pixel edit clears it, and a save writes
 * it unchanged. mStepsFromFile counts steps away from the saved file, so undoing back to it clears
 * the changed mark. leaveFile is the viewer's leave check: it offers to save, and discard then
 * resets all of this state.
 */
#include "TEditCommands.h"

#include "TEditPreview.h"
#include "TdlgColourEffects.h"
#include "TdlgCrop.h"
#include "TdlgImageAttributes.h"
#include "TdlgImageBorder.h"
#include "TdlgImageResize.h"
#include "TdlgInsertOverlay.h"
#include "TdlgJpegQuality.h"
#include "TdlgMergeImage.h"
#include "TdlgRotateFlip.h"
#include "TdlgSaveChanges.h"
#include "app/TCommandTable.h"
#include "app/TFolderKinds.h"
#include "app/TMainContext.h"
#include "app/TSettings.h"
#include "catalog/TDBRecordAction.h"
#include "catalog/TFileRecord.h"
#include "catalog/TdmCatalogData.h"
#include "common/TPrompter.h"
#include "common/TSafeFile.h"
#include "formats/TExtraFormats.h"
#include "imaging/TImageEffects.h"
#include "imaging/TImageOverlay.h"
#include "imaging/TPictureSaver.h"
#include "imaging/TRedEye.h"
#include "platform/TSettingsStore.h"
#include "viewer/TPictureView.h"
#include "viewer/TViewerPage.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QScopeGuard>
#include <QStatusBar>

namespace {

using TImageTransform::TTransform;

// The usage tips of resizing, cropping and red-eye removal.
constexpr int kNoteResize = 15;
constexpr int kNoteCropped = 31;
constexpr int kNoteRedEye = 52;

// The busy pointer while a picture is worked on.
auto busy() {
  // The override cursor stays until the returned guard is destroyed. A caller keeping it in a
  // local shows the wait cursor to the end of its scope, early returns included. Nested calls
  // stack their overrides, and each guard removes one.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  return qScopeGuard([] { QApplication::restoreOverrideCursor(); });
}

// The formats Save As offers, in its list's order, with the image writers'
// name of each; those no writer here can make are left out.
struct TSaveFormat {
  // name is the label of a Save As filter, translated when the list is built. suffix is matched
  // against a lower-cased file extension. writer is the format name asked of QImageWriter.
  const char* name;
  const char* suffix;
  const char* writer;
};
// Two suffixes can share one writer, such as jpg and jpeg or tif and tiff. Each row becomes its
// own line in the Save As filter list.
constexpr TSaveFormat kSaveFormats[] = {
    {"Compuserve GIF", "gif", "gif"},
    {"JPEG Image", "jpg", "jpeg"},
    {"JPEG Image", "jpeg", "jpeg"},
    {"Paintbrush", "pcx", "pcx"},
    {"Portable Network Graphics", "png", "png"},
    {"Targa Image", "tga", "tga"},
    {"Targa Image", "targa", "tga"},
    {"TIFF Image", "tif", "tiff"},
    {"TIFF Image", "tiff", "tiff"},
    {"Windows Bitmap", "bmp", "bmp"},
    {"WebP Image", "webp", "webp"},
};

// The writer for a file name's extension; empty when none can write it.
QByteArray writerFor(const QString& fileName) {
  // The suffix is lowered first, so "Photo.PNG" matches the png row. A row counts only when the
  // installed writers list its format, so a known suffix can still give an empty result.
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  for (const TSaveFormat& format : kSaveFormats)
    if (suffix == QLatin1String(format.suffix) &&
        QImageWriter::supportedImageFormats().contains(QByteArray(format.writer)))
      return format.writer;
  return {};
}

// Whether the clipboard offers a picture (without fetching it).
bool clipboardHasPicture() {
  // Only the MIME data is looked at, so this can serve as an enabled check without decoding the
  // picture.
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasImage();
}

// A picture on the clipboard, or null.
QImage clipboardPicture() {
  // The result is null both when no picture is offered and when fetching it fails; callers test
  // isNull.
  return clipboardHasPicture() ? QGuiApplication::clipboard()->image() : QImage();
}

}  // namespace

TEditCommands::TEditCommands(const TMainServices& services, TViewerPage& viewer, THooks hooks)
    : mServices(services), mViewer(viewer), mHooks(std::move(hooks)) {
  // The status label exists only when the window is a QMainWindow; setChanged checks mStatus
  // before writing to it.
  if (auto* window = qobject_cast<QMainWindow*>(mServices.window)) {
    mStatus = new QLabel(window);
    mStatus->setObjectName(QStringLiteral("lblEditStatus"));
    window->statusBar()->addPermanentWidget(mStatus);
  }
  buildCommands();
  // leaveFile becomes the viewer's leave check; the destructor clears it again.
  mViewer.setLeaveCheck([this] { return leaveFile(); });
  // The copy command's words follow the selection; paste follows the clipboard.
  const auto follow = [this] {
    mServices.commands->action(QStringLiteral("actImageCopy"))
        ->setText(mViewer.view()->selection().isEmpty() ? tr("Copy &Image to Clipboard")
                                                        : tr("Copy &Image Selection"));
    mServices.commands->updateStates();
  };
  // The command table is the context object, so both connections end when it is destroyed.
  QObject::connect(mViewer.view(), &TPictureView::selectionChanged, mServices.commands, follow);
  QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, mServices.commands, follow);
  // Run once now so the copy command's words and every enabled state are right before any signal
  // arrives.
  follow();
}

TEditCommands::~TEditCommands() {
  // Cleared so the viewer keeps no function that captures this object once it is gone.
  mViewer.setLeaveCheck({});
}

QStringList TEditCommands::menuIds() {
  // The image menu in order; the empty entries fall between groups of commands.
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
          QStringLiteral("mkEditColours"),
          QStringLiteral("mkImageEffects"),
          QStringLiteral("actInsertText"),
          QStringLiteral("mkMergeImage"),
          QStringLiteral("mkAttributes"),
          QString(),
          QStringLiteral("actImageCut"),
          QStringLiteral("actImageCopy"),
          QStringLiteral("actImagePaste"),
          QStringLiteral("actImagePasteAsNew"),
          QStringLiteral("actNewImage"),
          QString(),
          QStringLiteral("actSaveImage"),
          QStringLiteral("actSaveImageAs")};
}

void TEditCommands::buildCommands() {
  // Each command gets a run function and an enabled predicate. Most use editable, so they are
  // offered only while canEdit holds.
  TCommandTable& commands = *mServices.commands;
  const auto editable = [this] { return canEdit(); };
  // This captures commands by reference, so it is only valid during buildCommands. The fifth field
  // of TCommand is passed empty.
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
  // Rotate left passes 90 and rotate right passes 270. rotateSelection turns that into a clockwise
  // turn of 360 minus it: 270 for left, 90 for right.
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
      [this] { crop(); }, editable);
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
      "actRotateFlip", tr("Rotate and Flip Image..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), {},
      [this] { rotateAndFlip(); }, editable);
  add(
      "actResizeImage", tr("Resi&ze Image..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R),
      "transform-scale", [this] { resizePicture(); }, editable);
  add(
      "actRedeye", tr("Remove Red E&ye"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), {},
      [this] { removeRedEye(); }, editable);
  // Undo and redo are offered only while the viewer still shows the file this history belongs to,
  // so steps are not offered over another picture.
  add(
      "actUndo", tr("&Undo Changes"), QKeySequence(Qt::CTRL | Qt::Key_Z), "edit-undo", [this] { undo(); },
      [this] { return mHistory.canUndo() && mViewer.currentFile() == mShownFile; });
  add(
      "actRedo", tr("Re&do"), QKeySequence(Qt::CTRL | Qt::Key_Y), "edit-redo", [this] { redo(); },
      [this] { return mHistory.canRedo() && mViewer.currentFile() == mShownFile; });
  // Save is offered only while mChanged is set, while Save As needs only an editable picture.
  add(
      // Ctrl+S is the window's Save, which comes here for a picture.
      "actSaveImage", tr("&Save"), {}, "document-save",
      [this] { (void)save(); }, [this] { return mChanged; });
  add(
      "actSaveImageAs", tr("Save &As..."), {}, "document-save-as", [this] { (void)saveAs(true); }, editable);
  add(
      "mkEditColours", tr("Ad&just Colours..."), {}, {}, [this] { colourDialog(false); }, editable);
  add(
      "mkImageEffects", tr("Image E&ffects..."), {}, {}, [this] { colourDialog(true); }, editable);
  add(
      "actInsertText", tr("Insert Te&xt into Image..."), {}, {}, [this] { insertOverlay(); }, editable);
  add(
      "mkMergeImage", tr("&Merge Image..."), {}, {}, [this] { mergeImage(); }, editable);
  add(
      "mkAttributes", tr("Image A&ttributes..."), {}, {}, [this] { imageAttributes(); }, editable);
  // The menu's letters are all taken: the two pastes (Ctrl+V for the first)
  // and Rotate and Flip (Ctrl+Shift+F) go without one.
  const auto selected = [this] { return canEdit() && !mViewer.view()->selection().isEmpty(); };
  // Cut needs a non-empty selection. Paste also needs a picture on the clipboard. Paste as New
  // needs only the clipboard, and New Image is always offered, since neither works on the picture
  // shown.
  add(
      "actImageCut", tr("Cut Image Selecti&on"), {}, "edit-cut", [this] { cutSelection(); }, selected);
  add(
      "actImageCopy", tr("Copy &Image to Clipboard"), {}, "edit-copy", [this] { copyPicture(); }, editable);
  add(
      "actImagePaste", tr("Paste Image to Selection"), QKeySequence(Qt::CTRL | Qt::Key_V), "edit-paste",
      [this] { pasteIntoSelection(); }, [selected] { return selected() && clipboardHasPicture(); });
  add(
      "actImagePasteAsNew", tr("Paste as New Image"), {}, {}, [this] { newPicture(true); },
      [] { return clipboardHasPicture(); });
  add(
      "actNewImage", tr("Ne&w Image File..."), {}, "document-new", [this] { newPicture(false); },
      [] { return true; });
}

bool TEditCommands::canEdit() const {
  // No decoded picture, or a file still loading, means nothing can be edited.
  if (!mViewer.shownPicture().ok() || mViewer.fileLoading()) return false;
  // A new picture has no entry in the list.
  return (mNewDocument && mViewer.currentFile() == mShownFile) || mServices.context->currentFile().valid();
}

// beginDialog and endDialog bracket every modal dialog of these commands. The result is true only
// for Accepted.
bool TEditCommands::runDialog(QDialog& dialog) {
  mServices.beginDialog();
  const bool accepted = dialog.exec() == QDialog::Accepted;
  mServices.endDialog();
  return accepted;
}

// The preview toggle starts from the ShowPreview setting, on by default. Its state when the dialog
// closes is written back whether the dialog was accepted or not. Without a settings store the
// toggle keeps its own state.
bool TEditCommands::runDialog(QDialog& dialog, TEditPreview& preview) {
  static const QString kShowPreview = QStringLiteral("ShowPreview");
  TSettingsStore* store = mHooks.store ? mHooks.store() : nullptr;
  if (store) preview.toggle()->setChecked(store->readBool({}, kShowPreview, true));
  const bool accepted = runDialog(dialog);
  if (store) store->writeBool({}, kShowPreview, preview.toggle()->isChecked());
  return accepted;
}

bool TEditCommands::beginEdit() {
  if (!canEdit()) return false;
  // When mPicture already holds the file the viewer shows, the edit goes on with the same copy and
  // history. Otherwise earlier work is dropped here, without asking.
  if (mViewer.currentFile() == mShownFile && !mPicture.isNull()) return true;
  discard();
  const TDecodedPicture& shown = mViewer.shownPicture();
  TDecodedPicture full = shown;
  if (shown.reduced) {
    // Edits and saves work on every pixel of the file, never on the copy reduced for speed.
    const auto cursor = busy();
    // A full decode that fails, or comes back reduced again, stops the edit with a warning. The
    // working state is then left cleared by discard.
    full = TPictureDecoder::decode(mViewer.currentFile(), {}, TPictureDecoder::TSize::Full);
    if (!full.ok() || full.reduced) {
      mServices.prompter().warning(tr("Error: Modifications have been made to a Fast Load Image!") +
                                   QStringLiteral("\n\n") + full.error);
      return false;
    }
  }
  mShownFile = mViewer.currentFile();
  mTarget = mServices.context->currentFile().fullName;
  // Every edit works on one pixel format, whatever the file held.
  mPicture = full.image.convertToFormat(QImage::Format_RGB32);
  // The selection made on the picture shown stays, on the same part of it.
  QRect selection = mViewer.view()->selection();
  if (shown.reduced && !selection.isEmpty()) {
    // Worked example: a reduced 1000×750 copy of a 4000×3000 file gives sx = sy = 4. A selection
    // of (10, 20, 100×50) then becomes (40, 80, 400×200).
    const double sx = double(mPicture.width()) / shown.image.width();
    const double sy = double(mPicture.height()) / shown.image.height();
    selection =
        QRectF(selection.x() * sx, selection.y() * sy, selection.width() * sx, selection.height() * sy)
            .toAlignedRect();
  }
  // The viewer now shows the full-size copy, so the selection is set again in that copy's pixels.
  mViewer.showEditedPicture(mPicture);
  mViewer.view()->select(selection);
  return true;
}

bool TEditCommands::losslessEdit(const QString& caption,
                                 const std::function<TImageTransform::TResult(const QByteArray&)>& step) {
  // Returns false whenever the JPEG route does not apply or fails, leaving mPicture untouched so
  // the caller can edit the pixels instead. The route applies only to a saved JPEG with lossless
  // support on. It also needs no pending edit, or pending edits that lossless() accepts.
  if (!mServices.settings->losslessSupport || !TImageTransform::isJpegName(mTarget) || mNewDocument ||
      (mChanged && !lossless()))
    return false;
  const auto cursor = busy();
  // Steps chain on the bytes of the previous lossless step; the first step reads the file itself.
  QByteArray base = mLossless;
  if (base.isEmpty() && !TPictureSaver(mServices.catalog()).read(mTarget, base)) return false;
  const TImageTransform::TResult result = step(base);
  // The new bytes are decoded both to show them and to check them. Undecodable output counts as a
  // failure, even when the step reported success.
  const QImage changed = result.ok() ? QImage::fromData(result.bytes, "JPEG") : QImage();
  if (changed.isNull()) return false;
  // The state before the step, with its own lossless bytes, goes on the history, so undo restores
  // both together.
  pushStep(caption, {mPicture, mLossless});
  mLossless = result.bytes;
  mPicture = changed.convertToFormat(QImage::Format_RGB32);
  mViewer.showEditedPicture(mPicture);
  setChanged(true);
  return true;
}

void TEditCommands::transform(const QString& caption, const TTransform& transform) {
  // Tries the JPEG route first. Otherwise the pixels are turned and mLossless is cleared, because
  // those bytes no longer match the picture.
  if (!beginEdit()) return;
  // A size the coded blocks do not fit turns the pixels instead.
  if (losslessEdit(caption, [&transform](const QByteArray& base) {
        return TImageTransform::jpeg(base, transform, true, 0);
      }))
    return;
  const auto cursor = busy();
  pushStep(caption, {mPicture, mLossless});
  mPicture = TImageTransform::apply(mPicture, transform);
  mLossless.clear();
  mViewer.showEditedPicture(mPicture);
  setChanged(true);
}

void TEditCommands::crop() {
  // The selection is read once the picture is at its own size.
  if (!beginEdit()) return;
  // The selection is already in the full-size copy's pixels, so it is both the area cut at once
  // and the dialog's starting area.
  QRect area = mViewer.view()->selection();
  QImage mask;
  QColor background = Qt::white;
  TSettings& settings = *mServices.settings;
  // A selection is cut at once unless the dialog is always to be shown; it
  // is then the dialog's starting area.
  if (area.isEmpty() || settings.alwaysShowDlgCrop) {
    // The dialog gets the working copy and the current crop settings, so its preview shows unsaved
    // edits.
    TdlgCrop dialog(mServices.window, mPicture,
                    {settings.defCropRatio, settings.grayCrop, settings.manuallyCrop,
                     settings.cropWindowShowFullSize},
                    area);
    const bool accepted = runDialog(dialog);
    // The settings menu's choices are kept whatever the answer.
    const TdlgCrop::TOptions chosen = dialog.options();
    settings.defCropRatio = chosen.ratio;
    settings.grayCrop = chosen.grey;
    settings.manuallyCrop = chosen.manual;
    settings.cropWindowShowFullSize = chosen.fullSize;
    if (!accepted) return;
    area = dialog.kept();
    mask = dialog.mask();
    background = dialog.background();
    // Nothing is done when the kept area is empty, or when it is the whole picture as a plain
    // rectangle.
    if (area.isEmpty() || (mask.isNull() && area == mPicture.rect())) return;
  }
  // Cleared before the size changes, so no selection in the old picture's pixels is left over the
  // cropped one.
  mViewer.view()->clearSelection();
  mServices.requestNote(kNoteCropped, 0);
  // A shaped area always goes through the pixels, since the JPEG route takes only a rectangle.
  if (!mask.isNull()) {
    // Outside the shape the background colour.
    pixelEdit(tr("Image Crop"), [&](const QImage& image) {
      return TImageEffects::cropToMask(image, mask, background);
    });
    return;
  }
  // An area whose top-left corner lies on the coded blocks is cut without loss.
  if (losslessEdit(tr("Image Crop"),
                   [&area](const QByteArray& base) { return TImageTransform::jpegCrop(base, area); }))
    return;
  // Any other rectangle, and any crop of a picture that is not a JPEG, is cut from the pixels.
  pixelEdit(tr("Image Crop"), [&area](const QImage& image) { return TImageEffects::crop(image, area); });
}

void TEditCommands::pixelEdit(const QString& caption, const std::function<QImage(const QImage&)>& edit) {
  // Every pixel command ends here. edit gets the current working copy and returns the new picture,
  // or null to report failure.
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
  TdlgImageBorder dialog(mServices.window, TFolderKinds::folder(TFolderKind::Program));
  if (!runDialog(dialog)) return;
  const int width = dialog.borderWidth();
  // A plain border uses the chosen colour. A textured one reads the texture file first and, if it
  // cannot be read, stops with a message before any undo step.
  if (!dialog.textured()) {
    const QColor colour = dialog.colour();
    pixelEdit(tr("Add Border"),
              [&](const QImage& image) { return TImageEffects::addBorder(image, width, colour); });
    return;
  }
  QImageReader reader(dialog.textureFile());
  const QImage texture = reader.read();
  if (texture.isNull()) {
    mServices.prompter().information(
        tr("An error was encountered while loading the file, %1.  It may be corrupted or no longer available")
            .arg(dialog.textureFile()));
    return;
  }
  pixelEdit(tr("Add Border"),
            [&](const QImage& image) { return TImageEffects::addBorder(image, width, texture); });
}

void TEditCommands::colourDialog(bool effects) {
  // effects picks the page the dialog opens on and the undo caption. Once accepted with a change,
  // dialog.apply runs again on the working copy through pixelEdit, giving one undo step.
  if (!beginEdit()) return;
  TdlgColourEffects dialog(mServices.window,
                           effects ? TdlgColourEffects::TPage::Effects : TdlgColourEffects::TPage::Colours,
                           mPicture);
  // Only a dialog that applied something changes the picture.
  if (!runDialog(dialog, *dialog.preview()) || dialog.unchanged()) return;
  pixelEdit(effects ? tr("Image Effects") : tr("Color Editing"),
            [&dialog](const QImage& image) { return dialog.apply(image); });
}

void TEditCommands::imageAttributes() {
  if (!beginEdit()) return;
  const TImageEffects::TColourDepth depth = TImageEffects::depthOf(mPicture);
  // The resolution chosen before, else the one the file records (a JPEG's
  // is not in the decoded picture), else the picture's.
  int ppi = mPixelsPerInch;
  if (ppi == 0 && !mNewDocument && TImageTransform::isJpegName(mTarget)) {
    QByteArray bytes = mLossless;
    if (bytes.isEmpty()) (void)TPictureSaver(mServices.catalog()).read(mTarget, bytes);
    ppi = TImageTransform::pixelsPerInch(bytes);
  }
  // Worked example: 3780 dots per metre × 0.0254 = 96.01, rounded to 96 pixels per inch.
  if (ppi == 0) ppi = qRound(mPicture.dotsPerMeterX() * 0.0254);
  // A picture that records no resolution is offered 96.
  if (ppi <= 0) ppi = 96;
  TdlgImageAttributes dialog(mServices.window, mPicture.size(), depth, ppi);
  if (!runDialog(dialog)) return;
  // The picture keeps its pixels on a canvas of the new size, with white given as the background;
  // it is not scaled.
  if (dialog.pictureSize() != mPicture.size()) {
    const QSize size = dialog.pictureSize();
    pixelEdit(tr("Image Resize"),
              [size](const QImage& image) { return TImageEffects::resizeCanvas(image, size, Qt::white); });
  }
  if (dialog.depth() != depth) {
    const TImageEffects::TColourDepth chosen = dialog.depth();
    // This works on mPicture as it is after any canvas change above. A failure gets its own
    // message, and pixelEdit's lambda only hands over the finished picture.
    const QImage reduced = TImageEffects::reduceColours(mPicture, chosen);
    if (reduced.isNull())
      mServices.prompter().warning(tr("An error was encountered setting the image depth for this file"));
    else
      pixelEdit(tr("Color Depth"), [&reduced](const QImage&) { return reduced; });
  }
  if (dialog.pixelsPerInch() != ppi) {
    // Written into the file when it is saved (no undo step).
    mPixelsPerInch = dialog.pixelsPerInch();
    // encodeFor writes mLossless unchanged whenever it is set. Clearing it makes the next save
    // encode the pixels with the new resolution.
    mLossless.clear();
    setChanged(true);
  }
}

void TEditCommands::insertOverlay() {
  if (!beginEdit()) return;
  TdlgInsertOverlay dialog(mServices.window);
  if (!runDialog(dialog)) return;
  TImageOverlay::TFacts facts;
  // The text can use the file's name, its date only when the file exists on disk, and its catalog
  // description.
  const QFileInfo file(mTarget);
  facts.fileName = file.fileName();
  if (file.isFile()) facts.fileDate = file.lastModified();
  TdmCatalogData* catalog = mServices.catalog();
  // -1 stands for no active catalog; only ids of 0 and up are looked up.
  if (const qint64 id = catalog && catalog->active() ? catalog->fullNameToFileID(mTarget) : -1; id >= 0)
    facts.description = catalog->getDescription(id);
  // The text is drawn before pixelEdit so that result.error can reach the user; the finished image
  // is then committed as one undo step.
  const TImageOverlay::TResult result = TImageOverlay::draw(mPicture, dialog.overlay(), facts);
  if (result.image.isNull()) {
    mServices.prompter().information(result.error);
    return;
  }
  pixelEdit(tr("Insert Text"), [&result](const QImage&) { return result.image; });
}

void TEditCommands::mergeImage() {
  if (!beginEdit()) return;
  // The dialog gets the working copy for its preview. pixelEdit runs before this function returns,
  // so the lambda's reference to dialog is still valid.
  TdlgMergeImage dialog(mServices.window, mPicture);
  if (!runDialog(dialog, *dialog.preview())) return;
  if (dialog.other().isNull()) {
    mServices.prompter().information(
        tr("An error was encountered while loading the file, %1.  It may be corrupted or no longer available")
            .arg(dialog.fileName()));
    return;
  }
  const int percent = dialog.percent();
  pixelEdit(tr("Image Merge"),
            [&](const QImage& image) { return TImageEffects::merge(image, dialog.other(), percent); });
}

void TEditCommands::copyPicture() {
  // beginEdit first, so the clipboard gets full-size pixels with any unsaved edits. With no
  // selection, the whole picture is copied.
  if (!beginEdit()) return;
  const QRect selection = mViewer.view()->selection();
  QGuiApplication::clipboard()->setImage(selection.isEmpty() ? mPicture
                                                             : TImageEffects::crop(mPicture, selection));
}

void TEditCommands::cutSelection() {
  if (!beginEdit()) return;
  const QRect selection = mViewer.view()->selection();
  if (selection.isEmpty()) return;
  // The cut part goes to the clipboard before the erase, so it holds the pixels as they were. The
  // selection is cleared only after pixelEdit has used it.
  QGuiApplication::clipboard()->setImage(TImageEffects::crop(mPicture, selection));
  pixelEdit(tr("Image Cut"),
            [&](const QImage& image) { return TImageEffects::erase(image, selection, Qt::white); });
  mViewer.view()->clearSelection();
}

void TEditCommands::pasteIntoSelection() {
  if (!beginEdit()) return;
  const QRect selection = mViewer.view()->selection();
  // The clipboard is read after beginEdit. An empty selection or no picture on the clipboard
  // changes nothing and adds no undo step.
  const QImage clip = clipboardPicture();
  if (selection.isEmpty() || clip.isNull()) return;
  pixelEdit(tr("Image Paste"),
            [&](const QImage& image) { return TImageEffects::pasteInto(image, clip, selection); });
  mViewer.view()->clearSelection();
}

void TEditCommands::newPicture(bool fromClipboard) {
  QImage picture;
  // Stays 0 for a clipboard picture, so encodeFor then records no resolution of its own.
  int pixelsPerInch = 0;
  if (fromClipboard) {
    picture = clipboardPicture();
    if (picture.isNull()) {
      mServices.prompter().warning(tr("An error was encountered pasting the image from the clipboard!"));
      return;
    }
  } else {
    // The dialog starts at 50×50, true colour and 96 pixels per inch.
    TdlgImageAttributes dialog(mServices.window, QSize(50, 50), TImageEffects::TColourDepth::TrueColour, 96);
    if (!runDialog(dialog)) return;
    pixelsPerInch = dialog.pixelsPerInch();
    // The blank picture is a canvas of the chosen size made from a 1×1 picture, with Qt::white
    // given as its colour, then reduced to the chosen depth.
    picture = TImageEffects::reduceColours(
        TImageEffects::resizeCanvas(QImage(1, 1, QImage::Format_RGB32), dialog.pictureSize(), Qt::white),
        dialog.depth());
    if (picture.isNull()) {
      mServices.prompter().warning(tr("An error was encountered setting the image depth for this file"));
      return;
    }
  }
  // Asked only once the new picture exists. A refused leave drops the new picture and keeps the
  // current file with its edits.
  if (!leaveFile()) return;
  // The new picture belongs in the folder of the file shown, else the working folder.
  const TListedFile current = mServices.context->currentFile();
  const QString folder = current.valid() && QFileInfo(current.fullName).isFile()
                             ? QFileInfo(current.fullName).absolutePath()
                             : TFolderKinds::folder(TFolderKind::Working);
  mTarget = QDir(folder).filePath(QStringLiteral("NewImage.jpg"));
  // mShownFile matching the new name is what lets canEdit accept a picture that has no list entry.
  mShownFile = mTarget;
  mViewer.nameNewPicture(mTarget);
  // Mono, 8-bit indexed and RGB32 pictures are kept as they are, so a depth chosen in the dialog
  // survives; other formats become RGB32.
  mPicture = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_Indexed8 ||
                     picture.format() == QImage::Format_Mono
                 ? picture
                 : picture.convertToFormat(QImage::Format_RGB32);
  // A new document sends save to saveAs, keeps losslessEdit off, and keeps the changed mark
  // through any undo.
  mNewDocument = true;
  mPixelsPerInch = pixelsPerInch;
  mViewer.showEditedPicture(mPicture);
  setChanged(true);
}

void TEditCommands::rotateSelection(int anticlockwise) {
  // anticlockwise is in degrees. For example, 90 gives a clockwise turn of 270.
  const TTransform turn = TTransform::rotateClockwise(360 - anticlockwise);
  const QList<TListedFile> chosen = mServices.context->selectedFiles(false);
  // The files chosen besides the one shown are turned on disk, when asked.
  if (chosen.size() > 1 && mServices.settings->losslessSupport && mServices.context->rowsAreFiles() &&
      mServices.prompter().confirm(
          tr("You have %1 files selected. Do you want to rotate all the selected files?").arg(chosen.size()),
          TPrompt::Yes | TPrompt::No, {}, {}, TModalResult::No, true) == TModalResult::Yes) {
    const QString shown = mServices.context->currentFile().fullName;
    // The stored quality is held to 1..100 before use.
    const int quality = qBound(1, mServices.settings->defaultJPEGQuality, 100);
    TPictureSaver saver(mServices.catalog());
    for (const TListedFile& file : chosen) {
      // The shown file is skipped here, because transform below turns it in memory as an undoable
      // edit.
      if (file.fullName == shown) continue;
      QByteArray before;
      TStatus status = saver.read(file.fullName, before);
      if (status) {
        // JPEG files are transformed on their coded data. Others go through
        // TImageTransform::encoded, with their lower-case suffix as the format.
        const TImageTransform::TResult result =
            TImageTransform::isJpegName(file.fullName)
                ? TImageTransform::jpeg(before, turn, true, quality)
                : TImageTransform::encoded(before, QFileInfo(file.fullName).suffix().toLower().toLatin1(),
                                           turn, quality);
        status =
            result.ok() ? saver.replace(file.fullName, before, result.bytes) : TStatus::failed(result.error);
      }
      if (status) {
        // The thumbnailChanged hook is called for each file turned on disk.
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
  // The picture shown is turned last, whether or not other files were turned.
  transform(tr("Rotate Image %1").arg(360 - anticlockwise), turn);
}

void TEditCommands::rotateAndFlip() {
  if (!beginEdit()) return;
  TdlgRotateFlip dialog(mServices.window, mPicture);
  const bool accepted = runDialog(dialog, *dialog.preview());
  if (!accepted) return;
  // Rotation comes before the flips, and each is its own undo step. An angle of 0 skips the
  // rotation.
  const int degrees = dialog.degrees();
  // Quarter turns take the same road as the menu's (lossless on a JPEG).
  if (degrees % 90 == 0 && degrees != 0)
    transform(tr("Rotate Image %1").arg(360 - degrees), TTransform::rotateClockwise(degrees));
  else if (degrees != 0)
    pixelEdit(tr("Rotate Image %1").arg(360 - degrees), [&](const QImage& image) {
      return TImageEffects::rotate(image, degrees, dialog.background());
    });
  // The flips use transform, so a JPEG can be flipped without loss even after a quarter turn.
  if (dialog.flipHorizontally()) transform(tr("Flip Image"), TTransform::horizontalFlip());
  if (dialog.flipVertically()) transform(tr("Flip Image"), TTransform::verticalFlip());
}

void TEditCommands::resizePicture() {
  if (!beginEdit()) return;
  // The usage tip is requested before the dialog opens.
  mServices.requestNote(kNoteResize, 0);
  TdlgImageResize dialog(mServices.window, mPicture.size());
  const bool accepted = runDialog(dialog);
  // The same size is no edit and no undo step.
  if (!accepted || dialog.unchanged()) return;
  const QSize size = dialog.newSize();
  const bool high = dialog.highQuality();
  pixelEdit(tr("Image Resize"),
            [&](const QImage& image) { return TImageEffects::resize(image, size, high); });
}

void TEditCommands::removeRedEye() {
  // With no selection nothing is edited. This first call only places a rectangle for the user to
  // move and then run the command again.
  if (mViewer.view()->selection().isEmpty()) {
    // A rectangle to start from, where a fitted picture shows its middle,
    // and the usage tip: draw it around the eyes and run the command again.
    const QSize size = mViewer.view()->image().size();
    // Worked example: a 900×600 picture gets (300, 200, 300×200). std::max keeps a 2-pixel side
    // from giving a width of 0.
    mViewer.view()->select(QRect(size.width() / 3, size.height() / 3, std::max(1, size.width() / 3),
                                 std::max(1, size.height() / 3)));
    mServices.requestNote(kNoteRedEye, 0);
    return;
  }
  if (!beginEdit()) return;
  const auto cursor = busy();
  // The picture as shown, with any unsaved edits: the file on disk may be older.
  const QImage corrected = TRedEye::correct(mPicture, mViewer.view()->selection());
  // A null result means no red eye was found. The user is told, and no undo step or changed mark
  // follows.
  if (corrected.isNull()) {
    mServices.prompter().information(
        tr("No red eyes were found inside the selection; the picture is unchanged."), tr("Remove Red Eye"));
    return;
  }
  pixelEdit(tr("Red Eye Removal"), [&corrected](const QImage&) { return corrected; });
  mViewer.view()->clearSelection();
}

void TEditCommands::undo() {
  // The history is given the current state and returns the one to show. show then moves
  // mStepsFromFile one step back for undo, or forward for redo.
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
  // Worked example: right after a save the count is 0, and two edits make it 2. An edit made at
  // -1, after undoing past the save, sets kFileUnreachable instead of counting on.
  mHistory.push(caption, before);
  // An edit after undoing past the saved picture leaves it behind for good.
  mStepsFromFile = mStepsFromFile < 0 ? kFileUnreachable : mStepsFromFile + 1;
}

void TEditCommands::show(const TEditHistory::TState& state, int step) {
  // The count moves even when the state cannot be read back; mPicture is then left as it was.
  mStepsFromFile += step;
  if (state.image.isNull()) {
    mServices.prompter().warning(tr("The step could not be read back from the temporary folder."));
    return;
  }
  mPicture = state.image;
  mLossless = state.lossless;
  mViewer.showEditedPicture(mPicture);
  // Undone back to the picture of the file: nothing is left to save (a
  // new picture has no file yet).
  setChanged(mNewDocument || mStepsFromFile != 0);
}

int TEditCommands::jpegQuality() {
  TSettings& settings = *mServices.settings;
  // When the default is to be used, no dialog appears and the stored quality, held to 1..100, is
  // returned.
  if (settings.useDefaultJPEGComp) return qBound(1, settings.defaultJPEGQuality, 100);
  TdlgJpegQuality dialog(mServices.window, settings.defaultJPEGQuality, true);
  const bool accepted = runDialog(dialog);
  // 0 means cancelled, and encodeFor then writes nothing.
  if (!accepted) return 0;
  // The chosen quality is kept as the stored value even when it is not made the default.
  settings.defaultJPEGQuality = dialog.quality();
  if (dialog.useAsDefault()) settings.useDefaultJPEGComp = true;
  return dialog.quality();
}

bool TEditCommands::firstFrameOnlyAgreed() {
  // Only an existing GIF or TIFF with more than one frame asks; every other case agrees at once.
  const QString suffix = QFileInfo(mTarget).suffix().toLower();
  const bool gif = suffix == QLatin1String("gif");
  if (mNewDocument || (!gif && suffix != QLatin1String("tif") && suffix != QLatin1String("tiff")))
    return true;
  // Only the frame count is read, not the frames themselves.
  if (QImageReader(mTarget).imageCount() <= 1) return true;
  return mServices.prompter().confirm(
             tr("This file has multiple pages or frames!") + QStringLiteral("\n\n") +
                 tr("If you re-save it then only the first frame will be kept.  To edit this image you need "
                    "to "
                    "use the function, %1.  Are you sure you want to continue?")
                     .arg(gif ? tr("Image|Edit Animated GIF") : tr("Image|Edit TIFF Pages")),
             TPrompt::Yes | TPrompt::No, {}, {}, TModalResult::No, true) == TModalResult::Yes;
}

QByteArray TEditCommands::encodeFor(const QString& fileName, const QByteArray& source) {
  // The formats that are only read: refused before anything is written.
  if (const QString refusal = TExtraFormats::saveRefusal(QFileInfo(fileName).suffix()); !refusal.isEmpty()) {
    mServices.prompter().warning(refusal, tr("Save Error"));
    return {};
  }
  // A JPEG name is encoded here. Every other format goes through writerFor and QImageWriter below.
  if (TImageTransform::isJpegName(fileName)) {
    // The lossless file is the picture as it is, coded blocks untouched.
    if (!mLossless.isEmpty()) return mLossless;
    // Without lossless bytes the pixels are encoded at a quality from jpegQuality, which may ask
    // the user.
    const int quality = jpegQuality();
    if (quality == 0) return {};
    const auto cursor = busy();
    // source is the file's former bytes, empty for a new picture. mPixelsPerInch is 0 unless a
    // resolution was chosen.
    const TImageTransform::TResult result = TImageTransform::encodeJpeg(mPicture, quality, source, mPixelsPerInch);
    if (!result.ok()) mServices.prompter().warning(result.error, tr("Save Error"));
    return result.bytes;
  }
  // Without a writer for the extension, the user is warned and nothing is written.
  const QByteArray format = writerFor(fileName);
  if (format.isEmpty()) {
    mServices.prompter().warning(tr("Pictures cannot be saved as .%1 files here; choose another file type.")
                                     .arg(QFileInfo(fileName).suffix()),
                                 tr("Save Error"));
    return {};
  }
  const auto cursor = busy();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // The picture is encoded into memory, so a writer failure leaves the file on disk untouched.
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  QImage picture = mPicture;
  if (mPixelsPerInch > 0) {
    // The writers record it (PNG's pHYs, TIFF's and BMP's resolution).
    const int dotsPerMeter = qRound(mPixelsPerInch / 0.0254);
    picture.setDotsPerMeterX(dotsPerMeter);
    picture.setDotsPerMeterY(dotsPerMeter);
  }
  if (!writer.write(picture)) {
    mServices.prompter().warning(writer.errorString(), tr("Save Error"));
    return {};
  }
  return bytes;
}

bool TEditCommands::save() {
  // With nothing changed, there is nothing to save, and the result is true.
  if (!mChanged) return true;
  // A new picture has no file: its name is chosen first.
  if (mNewDocument) return saveAs(true);
  // A multi-frame GIF or TIFF is saved only if the user agrees to lose the other frames.
  if (!firstFrameOnlyAgreed()) return false;
  TPictureSaver saver(mServices.catalog());
  QByteArray original;
  // The file's current bytes are read first. They go to encodeFor as source and to replace beside
  // the new bytes.
  if (const TStatus read = saver.read(mTarget, original); !read) {
    mServices.prompter().warning(read.message(), tr("Save Error"));
    return false;
  }
  const QByteArray bytes = encodeFor(mTarget, original);
  // Empty bytes mean encodeFor has already told the user why, or the quality question was
  // cancelled.
  if (bytes.isEmpty()) return false;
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
  // The saved file is now the base: lossless bytes are cleared, the step count is zeroed, and the
  // viewer's stored copy and the thumbnail are refreshed.
  mLossless.clear();
  mStepsFromFile = 0;
  setChanged(false);
  mViewer.forgetStoredCopy(mTarget);
  if (mHooks.thumbnailChanged) mHooks.thumbnailChanged(mTarget);
  mServices.statusText(tr("Saved %1").arg(mTarget));
  return true;
}

bool TEditCommands::saveAs(bool makeCurrent) {
  // A new picture skips beginEdit, because it is already in mPicture and has no list entry to
  // check.
  if (!mNewDocument && !beginEdit()) return false;
  if (!firstFrameOnlyAgreed()) return false;
  QFileDialog dialog(mServices.window, tr("Please choose a filename"));
  dialog.setObjectName(QStringLiteral("dlgSaveImageAs"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // The overwrite question is ours: its safe answer is No.
  dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
  QStringList filters;
  QString preset;
  const QString suffix = QFileInfo(mTarget).suffix().toLower();
  // Only formats with a writer get a filter line, and the one matching the current suffix is
  // preselected.
  for (const TSaveFormat& format : kSaveFormats) {
    const QString name = QString::fromLatin1(format.suffix);
    if (writerFor(QStringLiteral("x.") + name).isEmpty()) continue;
    // Worked example: the jpg row gives "JPEG Image (*.JPG *.jpg)".
    filters << QStringLiteral("%1 (*.%2 *.%3)").arg(tr(format.name), name.toUpper(), name);
    if (name == suffix) preset = filters.last();
  }
  dialog.setNameFilters(filters);
  if (!preset.isEmpty()) dialog.selectNameFilter(preset);
  const QFileInfo current(mTarget);
  dialog.setDirectory(current.absolutePath());
  dialog.selectFile(current.fileName());
  if (!runDialog(dialog) || dialog.selectedFiles().isEmpty()) return false;
  QString name = dialog.selectedFiles().constFirst();
  if (QFileInfo(name).suffix().isEmpty()) {
    // No extension typed: the one of the file type chosen.
    const QString filter = dialog.selectedNameFilter();
    const qsizetype dot = filter.lastIndexOf(QStringLiteral("*."));
    // Worked example: from "JPEG Image (*.JPG *.jpg)", the last "*." gives ".jpg)", and chopped(1)
    // leaves ".jpg" to append.
    if (dot >= 0) name += filter.mid(dot + 1).chopped(1);
  }
  // The same name as the file being edited is a plain save, with no overwrite question.
  if (name == mTarget && !mNewDocument) return save();
  const bool exists = QFileInfo::exists(name);
  if (exists &&
      mServices.prompter().confirm(
          tr("A file already exists by the name of %1.  Are you sure you want to overwrite it?").arg(name),
          TPrompt::Yes | TPrompt::No, {}, {}, TModalResult::No, true) != TModalResult::Yes)
    return false;
  // The edited file's metadata goes with the picture to its new name.
  TPictureSaver saver(mServices.catalog());
  QByteArray source;
  // The source is read only for an existing file; a failed read leaves it empty.
  if (!mNewDocument) (void)saver.read(mTarget, source);
  // The lossless file is a JPEG: another format encodes the pixels.
  if (!TImageTransform::isJpegName(name)) mLossless.clear();
  const QByteArray bytes = encodeFor(name, source);
  if (bytes.isEmpty()) return false;
  // The old file's catalog entry goes to the new file, is copied to it, stays
  // or goes, as the user says (a file replaced keeps its own entry).
  TdmCatalogData* catalog = mServices.catalog();
  std::optional<TDBRecordAction> entryAction;
  TFileRecord record;
  // The catalog is consulted only for an existing file, an active catalog, and a target name that
  // has no entry of its own.
  if (!mNewDocument && catalog && catalog->active() && catalog->fullNameToFileID(name) < 0) {
    record.FileID = catalog->fullNameToFileID(mTarget);
    const auto entry = record.FileID >= 0 ? catalog->fileEntry(record.FileID) : std::nullopt;
    // An entry whose StorageMethod is 1 is left alone, and nothing is asked about it.
    if (entry && entry->StorageMethod != 1) {
      record.FullName = mTarget;
      record.FileName = QFileInfo(mTarget).fileName();
      record.InDatabase = true;
      entryAction = catalog->getActionForExistingDBRecord(record, name);
      // An empty answer from the catalog cancels the save before anything is written.
      if (!entryAction) return false;
    }
  }
  const auto cursor = busy();
  QByteArray replaced;
  TStatus status = exists ? saver.read(name, replaced) : TStatus::ok();
  // A file replaced keeps its catalog entry in step; a new one is written beside and renamed.
  if (status) status = exists ? saver.replace(name, replaced, bytes) : TSafeFile::write(name, bytes);
  // On a write failure the edit state is kept, so the picture is not lost and can be saved again.
  if (!status) {
    mServices.prompter().warning(
        tr("An error was encountered saving the file, %1.  Please ensure you have sufficient "
           "disk space and write access to this folder!")
                .arg(name) +
            QStringLiteral("\n\n") + status.message(),
        tr("Save Error"));
    return false;
  }
  // The catalog action runs only once the file is written. A failed action is reported, but the
  // save still counts as done.
  if (entryAction) {
    // A moved entry describes the new picture; an inserted one was made from it.
    const bool done = catalog->doActionForExistingDBRecord(record, name, *entryAction);
    if (!done)
      mServices.prompter().warning(tr("The catalog entry of %1 could not be changed.").arg(record.FullName));
    if (done && *entryAction == TDBRecordAction::Move)
      if (const TStatus followed = saver.follow(name); !followed)
        mServices.prompter().warning(followed.message());
  }
  // Further saves go to the new file.
  const bool newPicture = mNewDocument;
  mTarget = name;
  mNewDocument = false;
  mLossless.clear();
  mStepsFromFile = 0;
  setChanged(false);
  // The thumbnail and savedAs hooks run after the state points at the new file. makeCurrent is
  // passed on to savedAs unchanged.
  if (mHooks.thumbnailChanged) mHooks.thumbnailChanged(name);
  if (mHooks.savedAs) mHooks.savedAs(name, makeCurrent, newPicture);
  mServices.statusText(tr("Saved %1").arg(name));
  return true;
}

bool TEditCommands::leaveFile() {
  // A new picture has no file to keep, so the question is a plain Yes, No or Cancel, and Yes goes
  // to saveAs.
  if (mChanged && mNewDocument) {
    const TModalResult answer = mServices.prompter().confirm(
        tr("The file, %1, has changed.  Do you want to save it?").arg(QFileInfo(mTarget).fileName()),
        TPrompt::Yes | TPrompt::No | TPrompt::Cancel, {}, {}, TModalResult::Cancel);
    if (answer == TModalResult::Cancel || (answer == TModalResult::Yes && !saveAs(false))) return false;
  } else if (mChanged) {
    TdlgSaveChanges dialog(mServices.window, mTarget);
    (void)runDialog(dialog);
    // Save or Save As that fails, and Cancel, keep the file and its edits; Discard goes straight
    // on.
    switch (dialog.answer()) {
      case TdlgSaveChanges::TAnswer::Save:
        if (!save()) return false;
        break;
      case TdlgSaveChanges::TAnswer::SaveAs:
        if (!saveAs(false)) return false;
        break;
      case TdlgSaveChanges::TAnswer::Discard:
        break;
      case TdlgSaveChanges::TAnswer::Cancel:
        return false;
    }
  }
  // Reached after a save, a discard, or with nothing changed; the working copy and its history are
  // dropped in every case.
  discard();
  return true;
}

void TEditCommands::discard() {
  // Every piece of editing state is reset, so the next beginEdit starts again from the viewer's
  // picture.
  mHistory.clear();
  mPicture = QImage();
  mLossless.clear();
  mShownFile.clear();
  mTarget.clear();
  mStepsFromFile = 0;
  mNewDocument = false;
  mPixelsPerInch = 0;
  setChanged(false);
}

void TEditCommands::setChanged(bool changed) {
  mChanged = changed;
  // The mark reads "Modified" only while there are unsaved changes.
  if (mStatus) mStatus->setText(changed ? tr("Modified") : QString());
  TCommandTable& commands = *mServices.commands;
  // Worked example: with no step to undo the caption is empty. "&Undo " is then trimmed to
  // "&Undo".
  commands.action(QStringLiteral("actUndo"))->setText(tr("&Undo %1").arg(mHistory.undoCaption()).trimmed());
  commands.action(QStringLiteral("actRedo"))->setText(tr("Re&do %1").arg(mHistory.redoCaption()).trimmed());
  // The enabled states are checked again, since Save, Undo and Redo depend on what just changed.
  commands.updateStates();
}
