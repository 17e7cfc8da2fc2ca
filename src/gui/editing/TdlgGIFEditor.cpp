/*
 * Edits the frames of a multi-frame file in one of three modes chosen from its suffix: an AVI film
 * viewer, a GIF animation editor and a TIFF page editor. The film viewer shows read-only stills
 * with its own button row and no save row. The GIF mode offers per-frame delays and playback, and
 * the TIFF mode can open a chosen page. loadFile must run first to set the file name, mode and
 * frames. mFrames is the model: every edit changes it and then calls refill(), which rebuilds the
 * list view's icons from scratch. mCell, the cell size, comes from the first frame's size and the
 * zoom percentage. Outside services arrive through mHooks: the prompter, catalog, file chooser,
 * film stills, thumbnail and saved callbacks. Close, Save, Save As and Display Page set
 * mRequestedPage before accepting.
 */
#include "TdlgGIFEditor.h"

#include "common/TPrompter.h"
#include "common/TSafeFile.h"
#include "imaging/TPictureDecoder.h"
#include "imaging/TPictureSaver.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kUpperGap = 13;   // room for the caption above the frame
constexpr int kBottomGap = 6;
constexpr int kBorder = 6;
constexpr int kMinCell = 20;
// These texts are parsed back into numbers by percentOf, so each must end in "%".
const char* const kZoomSteps[] = {"5%", "10%", "25%", "50%", "75%", "100%", "200%", "300%", "400%", "500%"};
// How many stills a film shows.
constexpr int kFilmStills = 12;

// Both the edit panel and the film panel get a list with the same steps.
QComboBox* zoomList(QWidget* parent, const QString& name) {
  auto* list = new QComboBox(parent);
  list->setObjectName(name);
  for (const char* step : kZoomSteps) list->addItem(QString::fromLatin1(step));
  return list;
}

// The percentage of a zoom item: its text without the "%" (100 when unreadable).
int percentOf(const QString& text) {
  // For example, "25%" gives 25, while "0%" and a text with no number both give 100.
  bool ok = false;
  const int percent = text.chopped(1).toInt(&ok);
  return ok && percent > 0 ? percent : 100;
}

}  // namespace

TdlgGIFEditor::TdlgGIFEditor(QWidget* parent, THooks hooks) : QDialog(parent), mHooks(std::move(hooks)) {
  setObjectName(QStringLiteral("dlgGIFEditor"));
  resize(760, 520);
  auto* layout = new QVBoxLayout(this);

  mEditPanel = new QWidget(this);
  auto* edit = new QHBoxLayout(mEditPanel);
  edit->setContentsMargins(0, 0, 0, 0);
  // autoDefault is off so a focused button does not take over Enter; the Close and Save buttons
  // are made default explicitly.
  const auto button = [&](QWidget* panel, QBoxLayout* row, const QString& name, const QString& text,
                          const QString& hint, auto run) {
    auto* b = new QPushButton(text, panel);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, run);
    row->addWidget(b);
    return b;
  };
  auto* editColumn = new QVBoxLayout;
  auto* editRow1 = new QHBoxLayout;
  auto* editRow2 = new QHBoxLayout;
  editColumn->addLayout(editRow1);
  editColumn->addLayout(editRow2);
  edit->addLayout(editColumn);
  mSettings = button(mEditPanel, editRow1, QStringLiteral("btnFrameSettings"), tr("Frame Settings"),
                     tr("Allows you to change settings for the frame"), [this] { frameSettings(); });
  // Every button in mFrameButtons is disabled while the animation plays; Animate and Display Page
  // are kept out of the list.
  mFrameButtons << mSettings;
  mFrameButtons << button(mEditPanel, editRow1, QStringLiteral("btnInsertFrame"), tr("Insert Frame"),
                          tr("Inserts a new frame at the current position"), [this] { insertFrame(false); });
  mFrameButtons << button(mEditPanel, editRow1, QStringLiteral("btnAppendFrame"), tr("Append Frame"),
                          tr("Adds a new frame at the end of the sequence"), [this] { insertFrame(true); });
  mFrameButtons << button(mEditPanel, editRow1, QStringLiteral("btnDeleteFrame"), tr("Delete Frame"),
                          tr("Deletes the selected frame"), [this] { deleteFrame(); });
  mFrameButtons << button(mEditPanel, editRow1, QStringLiteral("btnMoveEarlier"), tr("Move Earlier"),
                          tr("Moves the selected frame one place towards the start"), [this] { moveFrame(-1); });
  mFrameButtons << button(mEditPanel, editRow1, QStringLiteral("btnMoveLater"), tr("Move Later"),
                          tr("Moves the selected frame one place towards the end"), [this] { moveFrame(1); });
  mFrameButtons << button(mEditPanel, editRow2, QStringLiteral("btnCopyFrame"), tr("Copy Frame Image"),
                          tr("Copies the frame to the clipboard for pasting into other applications"),
                          [this] { copyFrame(); });
  mFrameButtons << button(mEditPanel, editRow2, QStringLiteral("btnPasteFrame"), tr("Paste to Frame"),
                          tr("Pastes a frame from the clipboard to the current frame"), [this] { pasteFrame(); });
  mFrameButtons << button(mEditPanel, editRow2, QStringLiteral("btnLoadFrame"), tr("Load Frame Image"),
                          tr("Loads an image from file into the current frame"), [this] { loadFrameImage(); });
  mFrameButtons << button(mEditPanel, editRow2, QStringLiteral("btnUseAsThumb"), tr("Use Frame as Thumb"),
                          tr("Sets the selected frame as the thumbnail for this file"), [this] { useAsThumbnail(); });
  mFrameButtons << button(mEditPanel, editRow2, QStringLiteral("btnSaveFrame"), tr("Save Frame Image"),
                          tr("Saves the selected frame to a file"), [this] { saveFrameImage(); });
  mAnimate = button(mEditPanel, editRow2, QStringLiteral("btnAnimate"), tr("Animate!"),
                    tr("Animate the current GIF"), [this] { animate(mAnimate->isChecked()); });
  mAnimate->setCheckable(true);
  mDisplayPage = button(mEditPanel, editRow2, QStringLiteral("btnDisplayPage"), tr("Display Page"),
                        tr("Open the selected page in the main window"), [this] { displayPage(); });
  mZoom = zoomList(mEditPanel, QStringLiteral("cbZoom"));
  editRow1->addStretch();
  editRow1->addWidget(new QLabel(tr("Zoom:"), mEditPanel));
  editRow1->addWidget(mZoom);
  layout->addWidget(mEditPanel);

  mFilmPanel = new QWidget(this);
  auto* film = new QHBoxLayout(mFilmPanel);
  film->setContentsMargins(0, 0, 0, 0);
  button(mFilmPanel, film, QStringLiteral("btnFilmCopyFrame"), tr("Copy Frame Image"),
         tr("Copies the frame to the clipboard for pasting into other applications"), [this] { copyFrame(); });
  button(mFilmPanel, film, QStringLiteral("btnFilmUseAsThumb"), tr("Use Frame as Thumb"),
         tr("Sets the selected frame as the thumbnail for this file"), [this] { useAsThumbnail(); });
  button(mFilmPanel, film, QStringLiteral("btnFilmSaveFrame"), tr("Save Frame Image"),
         tr("Saves the selected frame to a file"), [this] { saveFrameImage(); });
  mFilmZoom = zoomList(mFilmPanel, QStringLiteral("cbFilmZoom"));
  film->addStretch();
  film->addWidget(new QLabel(tr("Zoom:"), mFilmPanel));
  film->addWidget(mFilmZoom);
  // Page 0 tells the caller that no particular page was chosen.
  auto* close = button(mFilmPanel, film, QStringLiteral("btnClose"), tr("&Close"), {}, [this] {
    mRequestedPage = 0;
    accept();
  });
  close->setDefault(true);
  layout->addWidget(mFilmPanel);

  mView = new QListWidget(this);
  mView->setObjectName(QStringLiteral("lvFrames"));
  mView->setViewMode(QListView::IconMode);
  mView->setMovement(QListView::Static);
  mView->setResizeMode(QListView::Adjust);
  mView->setWrapping(true);
  mView->setSpacing(kBorder);
  mView->setSelectionMode(QAbstractItemView::SingleSelection);
  mView->setStyleSheet(QStringLiteral("QListWidget::item:selected { border: 3px solid red; background: palette(base); color: palette(text); }"));
  connect(mView, &QListWidget::itemDoubleClicked, this, [this] { frameSettings(); });
  // Selection-dependent buttons follow the current row.
  connect(mView, &QListWidget::currentRowChanged, this, [this] { updateStates(); });
  layout->addWidget(mView, 1);

  mSaveRow = new QWidget(this);
  auto* bottom = new QHBoxLayout(mSaveRow);
  bottom->setContentsMargins(0, 0, 0, 0);
  bottom->addStretch();
  auto* saveButton = button(mSaveRow, bottom, QStringLiteral("btnSave"), tr("Save"), tr("Saves the GIF to file"),
                            [this] { (void)save(); });
  button(mSaveRow, bottom, QStringLiteral("btnSaveAs"), tr("Save as.."), tr("Saves the GIF to a new file"),
         [this] { (void)saveAs(); });
  button(mSaveRow, bottom, QStringLiteral("btnCancel"), tr("Cancel"), {}, [this] { reject(); });
  saveButton->setDefault(true);
  layout->addWidget(mSaveRow);

  for (QComboBox* list : {mZoom, mFilmZoom})
    connect(list, &QComboBox::activated, this, [this, list] { setZoom(percentOf(list->currentText())); });
  mAnimation = new QTimer(this);
  // Single-shot, because each frame restarts the timer with its own delay.
  mAnimation->setSingleShot(true);
  connect(mAnimation, &QTimer::timeout, this, [this] { nextAnimationFrame(); });
}

TdlgGIFEditor::~TdlgGIFEditor() = default;

TdlgGIFEditor::TMode TdlgGIFEditor::modeFor(const QString& fileName) {
  // The comparison is case-blind, so "a.gif" and "A.GIF" match alike; any other suffix, or none,
  // opens as TIFF.
  const QString suffix = QFileInfo(fileName).suffix().toUpper();
  if (suffix == QLatin1String("AVI")) return TMode::Film;
  if (suffix == QLatin1String("GIF")) return TMode::Gif;
  return TMode::Tiff;
}

// Shorter captions are used for narrower cells. For the first frame at 640 x 480, a cell 40 wide
// shows "1: ", 60 shows "Frame 1:" and 80 shows "1: 640 x 480".
QString TdlgGIFEditor::caption(int index, const QSize& size, int cellWidth) {
  const int n = index + 1;
  const QString dimensions = QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
  if (cellWidth < 52) return QStringLiteral("%1: ").arg(n);
  if (cellWidth < 70) return tr("Frame %1:").arg(n);
  if (cellWidth < 90) return QStringLiteral("%1: %2").arg(n).arg(dimensions);
  return tr("Frame %1:").arg(n) + dimensions;
}

// The height adds room for the caption above and the gap below, and both sides are at least 20.
// For example, a 200 x 100 first frame at 50% gives 100 x 69, and at 5% gives 20 x 24.
QSize TdlgGIFEditor::cellSize(const QSize& firstFrame, int percent) {
  return {std::max(kMinCell, firstFrame.width() * percent / 100),
          std::max(kMinCell, percent * firstFrame.height() / 100 + kUpperGap + kBottomGap)};
}

// Film mode hides editing and saving, Animate and Frame Settings show only for GIF, and Display
// Page shows only for TIFF. The title uses mFileName, so the name must be set before this call.
void TdlgGIFEditor::setMode(TMode mode) {
  mMode = mode;
  const bool film = mode == TMode::Film;
  mEditPanel->setVisible(!film);
  mSaveRow->setVisible(!film);
  mFilmPanel->setVisible(film);
  mAnimate->setVisible(mode == TMode::Gif);
  mDisplayPage->setVisible(mode == TMode::Tiff);
  mSettings->setVisible(mode == TMode::Gif);
  const QString title = film ? tr("AVI Frame Viewer") : mode == TMode::Gif ? tr("Animated GIF Editor")
                                                                            : tr("TIFF Page Editor");
  setWindowTitle(title + QStringLiteral(" - ") + mFileName);
}

// With load false (a new file) nothing is read and the call returns true with no frames. Film
// stills come only through the filmStills hook, each with a delay of 0. Other files are read
// through TPictureSaver and then parsed; any failure clears the frames and keeps the message. The
// result is false when loading was asked for and no frame arrived, including a film without the
// hook.
bool TdlgGIFEditor::loadFile(const QString& fileName, bool load, QString* error) {
  mFileName = fileName;
  mLoadedFromFile = load;
  setMode(modeFor(fileName));
  mFrames.clear();
  QString why;
  if (load && mMode == TMode::Film) {
    if (mHooks.filmStills)
      for (const QImage& still : mHooks.filmStills(fileName, kFilmStills, &why)) mFrames.append(TFrame{still, 0});
  } else if (load) {
    QByteArray bytes;
    TStatus status = TPictureSaver(mHooks.catalog ? mHooks.catalog() : nullptr).read(fileName, bytes);
    if (status) status = TMultiFrameFile::read(bytes, TMultiFrameFile::kindOf(fileName), &mFrames);
    if (!status) {
      mFrames.clear();
      why = status.message();
    }
  }
  // TIFF pages open at 10% and the others at 100%; the text set matches an existing item.
  const int zoom = mMode == TMode::Tiff ? 10 : 100;
  QComboBox* list = mMode == TMode::Film ? mFilmZoom : mZoom;
  list->setCurrentText(QStringLiteral("%1%").arg(zoom));
  setZoom(zoom);
  if (!mFrames.isEmpty()) selectFrame(0);
  updateStates();
  if (error) *error = why;
  return !load || !mFrames.isEmpty();
}

int TdlgGIFEditor::selectedFrame() const { return mView->currentRow(); }

void TdlgGIFEditor::selectFrame(int index) { mView->setCurrentRow(index); }

void TdlgGIFEditor::setZoom(int percent) {
  // Without frames mCell keeps its current value.
  if (!mFrames.isEmpty()) mCell = cellSize(mFrames.constFirst().image.size(), percent);
  refill();
}

void TdlgGIFEditor::refill() {
  // The current row is remembered because clear() loses it.
  const int current = mView->currentRow();
  mView->clear();
  // The icon area is the cell minus the caption and bottom gaps; the grid adds the border on each
  // side and one line for the text.
  const QSize picture(mCell.width(), std::max(1, mCell.height() - kUpperGap - kBottomGap));
  mView->setIconSize(picture);
  mView->setGridSize(mCell + QSize(2 * kBorder, 2 * kBorder + fontMetrics().height()));
  for (int i = 0; i < mFrames.size(); ++i) {
    const QImage& frame = mFrames[i].image;
    QPixmap cell(picture);
    cell.fill(palette().color(QPalette::Base));
    QPainter painter(&cell);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Each frame is scaled to fit while keeping its shape, then centred on a base-coloured tile.
    const QImage fitted = frame.scaled(picture, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawImage((picture.width() - fitted.width()) / 2, (picture.height() - fitted.height()) / 2, fitted);
    painter.end();
    auto* item = new QListWidgetItem(QIcon(cell), caption(i, frame.size(), mCell.width()), mView);
    if (mMode == TMode::Gif)
      item->setToolTip(tr("Shown for %1 s").arg(QLocale().toString(mFrames[i].delay / 100.0, 'f', 2)));
  }
  // The row is restored but clamped, so deleting the last frame selects the new last one, and no
  // selection (-1) becomes the first frame.
  if (!mFrames.isEmpty()) mView->setCurrentRow(std::clamp(current, 0, static_cast<int>(mFrames.size()) - 1));
  updateStates();
}

void TdlgGIFEditor::updateStates() {
  const bool playing = mAnimate->isChecked();
  const bool chosen = selectedFrame() >= 0;
  // Playing disables every frame button; the loop below also requires a selection for the named
  // ones, so Insert and Append stay usable without one.
  for (QPushButton* b : mFrameButtons) b->setEnabled(!playing);
  for (const char* name : {"btnDeleteFrame", "btnCopyFrame", "btnPasteFrame", "btnLoadFrame", "btnUseAsThumb",
                           "btnSaveFrame", "btnFrameSettings", "btnMoveEarlier", "btnMoveLater"})
    if (auto* b = findChild<QPushButton*>(QLatin1String(name))) b->setEnabled(!playing && chosen);
  mDisplayPage->setEnabled(chosen && !playing);
}

void TdlgGIFEditor::frameSettings() {
  const int index = selectedFrame();
  // Delays belong to GIF frames only; the input is limited to 0..65535 hundredths.
  if (mMode != TMode::Gif || index < 0) return;
  bool ok = false;
  const int delay = QInputDialog::getInt(this, tr("Frame Settings"),
                                         tr("Frame %1 is shown for (hundredths of a second):").arg(index + 1),
                                         mFrames[index].delay, 0, 65535, 1, &ok);
  if (ok) setDelay(index, delay);
}

void TdlgGIFEditor::setDelay(int index, int delay) {
  // An index outside the frames is ignored, and the delay is clamped to 0..65535.
  if (index < 0 || index >= mFrames.size()) return;
  mFrames[index].delay = std::clamp(delay, 0, 65535);
  refill();
}

void TdlgGIFEditor::insertFrame(bool append) {
  // The blank frame takes the first frame's size, or the cell's picture area when there are no
  // frames.
  QImage blank(mCell.width(), std::max(1, mCell.height() - kUpperGap - kBottomGap), QImage::Format_RGB32);
  if (!mFrames.isEmpty()) blank = QImage(mFrames.constFirst().image.size(), QImage::Format_RGB32);
  blank.fill(Qt::white);
  // Without a selection, an insert goes to position 0.
  const int at = append ? static_cast<int>(mFrames.size()) : std::max(0, selectedFrame());
  // New frames copy the first frame's delay, or 10 hundredths when the file is empty.
  const int delay = mFrames.isEmpty() ? 10 : mFrames.constFirst().delay;
  mFrames.insert(at, TFrame{blank, delay});
  // The first frame of an empty file sets the cell size, using the edit panel's zoom.
  if (mFrames.size() == 1) mCell = cellSize(blank.size(), percentOf(mZoom->currentText()));
  refill();
  selectFrame(at);
}

void TdlgGIFEditor::deleteFrame() {
  const int index = selectedFrame();
  if (index < 0) return;
  // refill() then moves the selection onto a frame that still exists.
  mFrames.removeAt(index);
  refill();
}

void TdlgGIFEditor::moveFrame(int step) {
  const int index = selectedFrame();
  const int to = index + step;
  // Moves past either end are ignored: the first frame cannot go earlier and the last cannot go
  // later.
  if (index < 0 || to < 0 || to >= mFrames.size()) return;
  mFrames.move(index, to);
  refill();
  selectFrame(to);
}

void TdlgGIFEditor::copyFrame() {
  const int index = selectedFrame();
  if (index >= 0) QApplication::clipboard()->setImage(mFrames[index].image);
}

void TdlgGIFEditor::pasteFrame() {
  const int index = selectedFrame();
  const QImage picture = QApplication::clipboard()->image();
  // Nothing usable on the clipboard: nothing happens.
  if (index < 0 || picture.isNull()) return;
  mFrames[index].image = picture;
  refill();
}

void TdlgGIFEditor::loadFrameImage() {
  const int index = selectedFrame();
  if (index < 0) return;
  // The chooser starts in the folder of the file being edited.
  const QString name = choose(tr("Please select an Image"), QFileInfo(mFileName).absolutePath(), {}, false);
  if (name.isEmpty()) return;
  // The image is decoded at full size; on failure a warning gives the decoder's message and the
  // frame is left as it was.
  const TDecodedPicture picture = TPictureDecoder::decode(name, {}, TPictureDecoder::TSize::Full);
  if (!picture.ok()) {
    mHooks.prompter().warning(tr("The picture %1 could not be read: %2").arg(name, picture.error));
    return;
  }
  mFrames[index].image = picture.image;
  refill();
}

void TdlgGIFEditor::saveFrameImage() {
  const int index = selectedFrame();
  if (index < 0) return;
  // The workingFolder hook, when set, gives the folder; otherwise the edited file's folder with a
  // trailing slash is used.
  const QString folder = mHooks.workingFolder ? mHooks.workingFolder() : QFileInfo(mFileName).absolutePath() + u'/';
  const QString name = choose(tr("Please choose a filename"), folder + QStringLiteral("frame.jpg"),
                              tr("Pictures (*.jpg *.jpeg *.png *.bmp *.tif *.tiff *.webp)"), true);
  if (name.isEmpty()) return;
  // The chooser does not confirm overwrites, so the question is asked here.
  if (QFileInfo::exists(name) && !replaceAgreed(name))
    return;
  const TStatus status = TSafeFile::write(name, [&](QIODevice& device) {
    // The writer's format comes from the lower-cased suffix, so "a.PNG" is written as "png".
    QImageWriter writer(&device, QFileInfo(name).suffix().toLower().toLatin1());
    return writer.write(mFrames[index].image);
  });
  if (!status)
    mHooks.prompter().warning(tr("An error was encountered while saving the current frame to %1.").arg(name));
}

void TdlgGIFEditor::useAsThumbnail() {
  const int index = selectedFrame();
  // copy() hands over an image separate from the frame list.
  if (index >= 0 && mHooks.useAsThumbnail) mHooks.useAsThumbnail(mFrames[index].image.copy());
}

void TdlgGIFEditor::displayPage() {
  const int index = selectedFrame();
  if (index < 0) return;
  // The index is kept for the caller, which opens that page after the dialog closes.
  mRequestedPage = index;
  accept();
}

void TdlgGIFEditor::animate(bool on) {
  // Setting the check here also keeps the button in step when animate is called from code.
  mAnimate->setChecked(on);
  updateStates();
  if (on && !mFrames.isEmpty()) {
    // The first step happens at once, moving the selection one frame on.
    nextAnimationFrame();
  } else {
    mAnimation->stop();
  }
}

void TdlgGIFEditor::nextAnimationFrame() {
  if (!mAnimate->isChecked() || mFrames.isEmpty()) return;
  // Wraps around: the last frame is followed by frame 0, and no selection (-1) also leads to 0.
  const int next = (selectedFrame() + 1) % static_cast<int>(mFrames.size());
  selectFrame(next);
  // A delay of 0 or 1 is played as browsers do: a tenth of a second.
  const int delay = mFrames[next].delay;
  // Delays in hundredths become milliseconds: 5 gives 50 ms, while 0 and 1 give 100 ms.
  mAnimation->start(delay <= 1 ? 100 : delay * 10);
}

QString TdlgGIFEditor::choose(const QString& title, const QString& proposed, const QString& filter, bool saving) {
  // The chooseFile hook, when set, replaces the dialog entirely.
  if (mHooks.chooseFile) return mHooks.chooseFile(title, proposed, filter);
  QFileDialog dialog(this, title, proposed, filter);
  // Overwrite confirmation is left to replaceAgreed, which callers run themselves.
  dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // When saving, the proposed file name is preselected in the dialog.
  if (saving) dialog.selectFile(QFileInfo(proposed).fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

bool TdlgGIFEditor::replaceAgreed(const QString& name) {
  // No is the default answer, so only an explicit Yes allows the overwrite.
  return mHooks.prompter().confirm(
             tr("A file already exists by the name of %1.  Are you sure you want to overwrite it?").arg(name),
             TPrompt::Yes | TPrompt::No, {}, {}, TModalResult::No, true) == TModalResult::Yes;
}

bool TdlgGIFEditor::writeTo(const QString& name) {
  QByteArray bytes;
  // The frames are encoded before the disk is touched, so an encoding failure writes nothing.
  TStatus status = TMultiFrameFile::write(mFrames, TMultiFrameFile::kindOf(name), &bytes);
  if (status) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TPictureSaver saver(mHooks.catalog ? mHooks.catalog() : nullptr);
    QByteArray old;
    // A file replaced keeps its catalog entry in step; a new one is written beside and renamed.
    if (QFileInfo::exists(name)) {
      status = saver.read(name, old);
      if (status) status = saver.replace(name, old, bytes);
    } else {
      status = TSafeFile::write(name, bytes);
    }
    // The cursor is restored before any warning appears.
    QApplication::restoreOverrideCursor();
  }
  if (!status) {
    QApplication::beep();
    mHooks.prompter().warning(tr("An error was encountered saving the file, %1.  Please ensure you have sufficient "
                                 "disk space and write access to this folder!")
                                      .arg(name) +
                                  QStringLiteral("\n\n") + status.message(),
                              tr("Save Error"));
    return false;
  }
  // The saved hook runs only after a successful write.
  if (mHooks.saved) mHooks.saved(name);
  return true;
}

bool TdlgGIFEditor::save() {
  // Films are view-only.
  if (mMode == TMode::Film) return false;
  // A new animation's name may have been taken since the editor opened.
  if (!mLoadedFromFile && QFileInfo::exists(mFileName) && !replaceAgreed(mFileName))
    return false;
  // The dialog closes only when the write succeeded.
  if (!writeTo(mFileName)) return false;
  mRequestedPage = 0;
  accept();
  return true;
}

bool TdlgGIFEditor::saveAs() {
  if (mMode == TMode::Film) return false;
  const bool gif = mMode == TMode::Gif;
  const QString filter = gif ? tr("CompuServe GIF (*.GIF *.gif)") : tr("TIFF Image (*.TIF *.tif *.TIFF *.tiff)");
  QString name = choose(tr("Please choose a filename"), mFileName, filter, true);
  if (name.isEmpty()) return false;
  // The frames are written in the editor's format, under a name that says so.
  if (TMultiFrameFile::kindOf(name) != (gif ? TMultiFrameFile::TKind::Gif : TMultiFrameFile::TKind::Tiff))
    name += gif ? QStringLiteral(".gif") : QStringLiteral(".tif");
  if (QFileInfo::exists(name) && !replaceAgreed(name))
    return false;
  if (!writeTo(name)) return false;
  // The new name becomes the edited file and the title is refreshed. mLoadedFromFile is set so a
  // later Save does not ask again about this name.
  mFileName = name;
  mLoadedFromFile = true;
  setMode(mMode);
  mRequestedPage = 0;
  accept();
  return true;
}
