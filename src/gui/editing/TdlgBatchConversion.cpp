/*
 * Builds a four-group dialog (transformation, resize, other effects, saving) and turns its widgets
 * back into a TBatchConvert::TOptions through options(). updateStates enables each field only
 * while its radio button or check box is chosen. It also shows the JPEG "Settings..." button only
 * for a jpg/jpeg format, and only after setJpegQuality allowed it. The border and overlay dialogs
 * are created once as children, so their settings last as long as this dialog does. Accepting
 * either of them ticks the matching box. The name scheme combo keeps a separate text per scheme in
 * mSchemeTexts and swaps the line edit's content when the scheme changes.
 */
#include "TdlgBatchConversion.h"

#include "TdlgImageBorder.h"
#include "TdlgInsertOverlay.h"
#include "TdlgJpegQuality.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The range is set before the value because a QSpinBox starts at 0..99, so a value of 100 or more
// set first would be clamped to 99.
QSpinBox* spin(QWidget* parent, const char* name, int minimum, int maximum, int value) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(QLatin1String(name));
  box->setRange(minimum, maximum);
  box->setValue(value);
  return box;
}

// Returns the widget it was given, so creating and naming a widget fit in one expression.
template <typename T>
T* named(T* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

// The values are the positions of the three items added to mScheme and also the indexes into
// mSchemeTexts.
enum Scheme { kOriginal = 0, kPrefix = 1, kNumbered = 2 };

}  // namespace

// The extension is stored as each combo item's data, and jpegFormat() and options() read it back.
// The constructor selects index 1, so "jpg" stays the default only while it keeps that place.
QList<QPair<QString, QByteArray>> TdlgBatchConversion::formatList() {
  return {{tr("Compressed JPEG Image (*.jpeg)"), "jpeg"},     {tr("Compressed JPEG Image (*.jpg)"), "jpg"},
          {tr("Portable Network Graphics (*.png)"), "png"},   {tr("Tagged Image File Format (*.tif)"), "tif"},
          {tr("Tagged Image File Format (*.tiff)"), "tiff"},  {tr("WebP Image (*.webp)"), "webp"},
          {tr("Windows Bitmap (*.bmp)"), "bmp"}};
}

TdlgBatchConversion::TdlgBatchConversion(QWidget* parent, const QString& programFolder) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgBatchConversion"));
  setWindowTitle(tr("Batch Conversion"));
  mBorderDialog = new TdlgImageBorder(this, programFolder);
  mOverlayDialog = new TdlgInsertOverlay(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Please choose the operations you would like to apply to the selected files"), this));

  auto* transformation = new QGroupBox(tr("Transformation"), this);
  auto* tGrid = new QGridLayout(transformation);
  mNoTransform = named(new QRadioButton(tr("None"), transformation), "rbNoTransform");
  mNoTransform->setChecked(true);
  mRotate = named(new QRadioButton(tr("Rotate Image:"), transformation), "rbRotate");
  mDegrees = spin(transformation, "edtRotateDegrees", 0, 360, 90);
  mFlipHorizontal = named(new QRadioButton(tr("Flip Image Horizontally"), transformation), "rbFlipHorizontal");
  mFlipVertical = named(new QRadioButton(tr("Flip Image Vertically"), transformation), "rbFlipVertical");
  tGrid->addWidget(mNoTransform, 0, 0);
  tGrid->addWidget(mRotate, 1, 0);
  tGrid->addWidget(mDegrees, 1, 1);
  tGrid->addWidget(new QLabel(tr("degrees clockwise"), transformation), 1, 2);
  tGrid->addWidget(mFlipHorizontal, 2, 0);
  tGrid->addWidget(mFlipVertical, 3, 0);
  layout->addWidget(transformation);

  auto* resize = new QGroupBox(tr("Resize"), this);
  auto* rGrid = new QGridLayout(resize);
  mNoResize = named(new QRadioButton(tr("None"), resize), "rbNoResize");
  mNoResize->setChecked(true);
  mPercent = named(new QRadioButton(tr("Resize by percentage:"), resize), "rbResizePercent");
  mWidthPercent = spin(resize, "edtWidthPercent", 1, 10000, 100);
  mHeightPercent = spin(resize, "edtHeightPercent", 1, 10000, 100);
  mDimensions = named(new QRadioButton(tr("Resize by Dimensions"), resize), "rbResizeDimensions");
  // Falls back to 1920 x 1080 without a parent or screen. qBound then keeps the preset inside the
  // spin boxes' 10..10000 range, so a 12000-pixel-wide screen gives 10000.
  const QSize screen = parent && parent->screen() ? parent->screen()->size() : QSize(1920, 1080);
  mWidth = spin(resize, "edtResizeWidth", 10, 10000, qBound(10, screen.width(), 10000));
  mHeight = spin(resize, "edtResizeHeight", 10, 10000, qBound(10, screen.height(), 10000));
  mAspect = named(new QCheckBox(tr("Maintain Aspect Ratio of Image"), resize), "cbMaintainAspect");
  mAspect->setChecked(true);
  mNoStretch = named(new QCheckBox(tr("Do not stretch images smaller than this size"), resize), "cbNoStretch");
  rGrid->addWidget(mNoResize, 0, 0);
  rGrid->addWidget(mPercent, 1, 0);
  rGrid->addWidget(new QLabel(tr("Width %:"), resize), 1, 1);
  rGrid->addWidget(mWidthPercent, 1, 2);
  rGrid->addWidget(new QLabel(tr("Height %:"), resize), 1, 3);
  rGrid->addWidget(mHeightPercent, 1, 4);
  rGrid->addWidget(mDimensions, 2, 0);
  rGrid->addWidget(new QLabel(tr("Width:"), resize), 2, 1);
  rGrid->addWidget(mWidth, 2, 2);
  rGrid->addWidget(new QLabel(tr("Height:"), resize), 2, 3);
  rGrid->addWidget(mHeight, 2, 4);
  rGrid->addWidget(mAspect, 3, 0, 1, 5);
  rGrid->addWidget(mNoStretch, 4, 0, 1, 5);
  layout->addWidget(resize);
  // With the aspect kept, the two percentages go together.
  connect(mWidthPercent, &QSpinBox::valueChanged, this, [this](int value) {
    if (mAspect->isChecked()) mHeightPercent->setValue(value);
  });
  connect(mHeightPercent, &QSpinBox::valueChanged, this, [this](int value) {
    if (mAspect->isChecked()) mWidthPercent->setValue(value);
  });

  auto* other = new QGroupBox(tr("Other"), this);
  auto* oGrid = new QGridLayout(other);
  mDepth = named(new QCheckBox(tr("Set Image Color Depth:"), other), "cbColorDepth");
  mDepths = named(new QComboBox(other), "cmbColorDepth");
  mDepths->addItems({tr("Monochrome"), tr("16 Color Image"), tr("256 Color Image"), tr("24-Bit Color Image")});
  mDepths->setCurrentIndex(3);
  mEnhance = named(new QCheckBox(tr("Perform automatic color enhancement"), other), "cbEnhance");
  mBorder = named(new QCheckBox(tr("Add a Border to the images:"), other), "cbBorder");
  auto* borderSettings = named(new QPushButton(tr("Settings..."), other), "btnBorderSettings");
  // exec() is modal; accepting ticks "Add a Border", and cancelling leaves the box as it was.
  connect(borderSettings, &QPushButton::clicked, mBorderDialog, [this] {
    if (mBorderDialog->exec() == QDialog::Accepted) mBorder->setChecked(true);
  });
  mOverlay = named(new QCheckBox(tr("Apply text or an image to the files:"), other), "cbOverlay");
  auto* overlaySettings = named(new QPushButton(tr("Settings..."), other), "btnOverlaySettings");
  connect(overlaySettings, &QPushButton::clicked, mOverlayDialog, [this] {
    if (mOverlayDialog->exec() == QDialog::Accepted) mOverlay->setChecked(true);
  });
  oGrid->addWidget(mDepth, 0, 0);
  oGrid->addWidget(mDepths, 0, 1);
  oGrid->addWidget(mEnhance, 1, 0, 1, 2);
  oGrid->addWidget(mBorder, 2, 0);
  oGrid->addWidget(borderSettings, 2, 1);
  oGrid->addWidget(mOverlay, 3, 0);
  oGrid->addWidget(overlaySettings, 3, 1);
  layout->addWidget(other);

  auto* saving = new QGroupBox(tr("Saving"), this);
  auto* sGrid = new QGridLayout(saving);
  mFormat = named(new QComboBox(saving), "cmbSaveFormat");
  for (const auto& [caption, extension] : formatList()) mFormat->addItem(caption, extension);
  // Index 1 is the "jpg" entry of formatList().
  mFormat->setCurrentIndex(1);
  mQualityButton = named(new QPushButton(tr("Settings..."), saving), "btnJpegSettings");
  connect(mQualityButton, &QPushButton::clicked, this, &TdlgBatchConversion::chooseQuality);
  mFolder = named(new QLineEdit(saving), "edtSaveFolder");
  auto* open = named(new QPushButton(tr("Open"), saving), "btnSaveFolder");
  connect(open, &QPushButton::clicked, this, [this] {
    const QString chosen = QFileDialog::getExistingDirectory(this, tr("Save to Folder:"), mFolder->text());
    if (!chosen.isEmpty()) mFolder->setText(chosen);
  });
  mScheme = named(new QComboBox(saving), "cmbSaveName");
  mScheme->addItems({tr("Use original filename"), tr("Add Prefix to filename"), tr("Generate numbered filename")});
  // mSchemeTexts[kOriginal] stays empty, because that scheme's text is never used in the pattern.
  mSchemeTexts[kPrefix] = QStringLiteral("Conv_");
  mSchemeTexts[kNumbered] = QStringLiteral("Image ");
  // The scheme is set before currentIndexChanged is connected, so the lambda does not fire here;
  // mShownScheme starts at 1 to match.
  mScheme->setCurrentIndex(kPrefix);
  mNameText = named(new QLineEdit(mSchemeTexts[kPrefix], saving), "edtSaveName");
  // Saves the text typed under the scheme shown until now, then shows the new scheme's text. For
  // example, typing "Holiday_" under the prefix scheme and switching to numbered stores "Holiday_"
  // and shows "Image "; switching back brings "Holiday_" back.
  connect(mScheme, &QComboBox::currentIndexChanged, this, [this](int scheme) {
    mSchemeTexts[mShownScheme] = mNameText->text();
    mShownScheme = scheme;
    mNameText->setText(mSchemeTexts[scheme]);
    updateStates();
  });
  mDeleteOriginals = named(new QCheckBox(tr("Delete Original Image"), saving), "cbDeleteOriginal");
  mHighQuality = named(new QCheckBox(tr("High Quality"), saving), "cbHighQuality");
  mHighQuality->setChecked(true);
  // Each field of the saving group has its key (Alt and the underlined letter).
  const auto label = [saving](const QString& text, QWidget* buddy) {
    auto* made = new QLabel(text, saving);
    made->setBuddy(buddy);
    return made;
  };
  sGrid->addWidget(label(tr("Save &Format:"), mFormat), 0, 0);
  sGrid->addWidget(mFormat, 0, 1);
  sGrid->addWidget(mQualityButton, 0, 2);
  sGrid->addWidget(label(tr("Save to F&older:"), mFolder), 1, 0);
  sGrid->addWidget(mFolder, 1, 1);
  sGrid->addWidget(open, 1, 2);
  sGrid->addWidget(label(tr("Save &Name:"), mScheme), 2, 0);
  sGrid->addWidget(mScheme, 2, 1);
  sGrid->addWidget(mNameText, 2, 2);
  sGrid->addWidget(mDeleteOriginals, 3, 0, 1, 3);
  sGrid->addWidget(mHighQuality, 4, 0, 1, 3);
  layout->addWidget(saving);

  // Choosing a radio button fires toggled twice, once for the button turned off and once for the
  // one turned on. updateStates only reads the current state, so running it twice does no harm.
  for (QRadioButton* button : {mNoTransform, mRotate, mFlipHorizontal, mFlipVertical, mNoResize, mPercent, mDimensions})
    connect(button, &QRadioButton::toggled, this, &TdlgBatchConversion::updateStates);
  for (QCheckBox* box : {mDepth, mAspect})
    connect(box, &QCheckBox::toggled, this, &TdlgBatchConversion::updateStates);
  connect(mFormat, &QComboBox::currentIndexChanged, this, &TdlgBatchConversion::updateStates);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // Runs once so the enabled fields match the defaults before the dialog is first shown.
  updateStates();
}

// Each dependent field follows its controlling button, so disabled fields still hold values that
// options() simply does not read.
void TdlgBatchConversion::updateStates() {
  mDegrees->setEnabled(mRotate->isChecked());
  mWidthPercent->setEnabled(mPercent->isChecked());
  mHeightPercent->setEnabled(mPercent->isChecked());
  mWidth->setEnabled(mDimensions->isChecked());
  mHeight->setEnabled(mDimensions->isChecked());
  mNoStretch->setEnabled(mDimensions->isChecked());
  mDepths->setEnabled(mDepth->isChecked());
  mNameText->setEnabled(mScheme->currentIndex() != kOriginal);
  // mQualityAskable starts false, so the button stays hidden until setJpegQuality(…, true) is
  // called.
  mQualityButton->setVisible(jpegFormat() && mQualityAskable);
  // Ticking "Maintain Aspect Ratio" copies the width percentage into the height. For example, 150
  // and 120 become 150 and 150.
  if (mAspect->isChecked()) mHeightPercent->setValue(mWidthPercent->value());
}

// The quality dialog starts at mQuality, and cancelling keeps the old value.
void TdlgBatchConversion::chooseQuality() {
  TdlgJpegQuality dialog(this, mQuality, false);
  dialog.setWindowTitle(tr("What JPEG quality setting do you want to use for these images?"));
  if (dialog.exec() == QDialog::Accepted) mQuality = dialog.quality();
}

// Only an empty (or all-blank) folder is filled, so a folder the user typed survives later
// presets.
void TdlgBatchConversion::presetFolder(const QString& folder) {
  if (mFolder->text().trimmed().isEmpty()) mFolder->setText(folder);
}

void TdlgBatchConversion::setJpegQuality(int quality, bool askable) {
  // Out-of-range values are clamped: 0 becomes 1 and 150 becomes 100.
  mQuality = qBound(1, quality, 100);
  mQualityAskable = askable;
  updateStates();
}

bool TdlgBatchConversion::jpegFormat() const {
  const QByteArray format = mFormat->currentData().toByteArray();
  return format == "jpg" || format == "jpeg";
}

bool TdlgBatchConversion::deleteOriginals() const {
  return mDeleteOriginals->isChecked();
}

QString TdlgBatchConversion::folder() const {
  return mFolder->text().trimmed();
}

// A non-empty error marks failure. The early returns leave the options only partly filled, so the
// caller must check error before using them.
TBatchConvert::TOptions TdlgBatchConversion::options(QString& error) const {
  TBatchConvert::TOptions options;
  TBatchConvert::TRecipe& recipe = options.recipe;
  error.clear();
  if (folder().isEmpty()) {
    error = tr("You have not specified a folder to save your converted files to.");
    return options;
  }
  const int scheme = mScheme->currentIndex();
  const QString text = mNameText->text();
  if (scheme != kOriginal && text.isEmpty()) {
    error = tr("You have specified a new filename or prefix for your converted files.");
    return options;
  }
  options.folder = folder();
  // "{name}" is the placeholder for the original name. For example, the prefix "Conv_" gives
  // "Conv_{name}", while the numbered scheme passes its text, such as "Image ", unchanged.
  options.pattern = scheme == kOriginal ? QStringLiteral("{name}")
                    : scheme == kPrefix ? text + QStringLiteral("{name}")
                                        : text;
  if (mRotate->isChecked()) {
    // The spin box allows 0..360, and % 360 turns 360 into 0. The whole multiple of 90 becomes the
    // transform and the rest becomes recipe.angle: 135 gives rotateClockwise(90) and an angle of
    // 45.
    const int degrees = mDegrees->value() % 360;
    recipe.transform = TImageTransform::TTransform::rotateClockwise(degrees - degrees % 90);
    recipe.angle = degrees % 90;
  } else if (mFlipHorizontal->isChecked()) {
    recipe.transform = TImageTransform::TTransform::horizontalFlip();
  } else if (mFlipVertical->isChecked()) {
    recipe.transform = TImageTransform::TTransform::verticalFlip();
  }
  // Percent and dimensions are exclusive radio buttons, so at most one of these two blocks fills
  // its fields.
  if (mPercent->isChecked()) recipe.percent = {mWidthPercent->value(), mHeightPercent->value()};
  if (mDimensions->isChecked()) {
    recipe.resize = {mWidth->value(), mHeight->value()};
    recipe.keepAspect = mAspect->isChecked();
    recipe.noStretch = mNoStretch->isChecked();
  }
  recipe.enhance = mEnhance->isChecked();
  // The combo index is converted directly, so the item order (Monochrome, 16, 256, 24-bit) must
  // follow the values of TColourDepth position by position.
  if (mDepth->isChecked()) recipe.depth = TImageEffects::TColourDepth(mDepths->currentIndex());
  if (mBorder->isChecked()) {
    recipe.borderWidth = mBorderDialog->borderWidth();
    recipe.borderColour = mBorderDialog->colour();
    if (mBorderDialog->textured()) {
      // The texture is read now, so a missing or unreadable file is reported before any file is
      // converted; a failed read leaves a null image.
      QImageReader reader(mBorderDialog->textureFile());
      recipe.borderTexture = reader.read();
      if (recipe.borderTexture.isNull()) {
        error = tr("An error was encountered while loading the file, %1.  It may be corrupted or no longer available")
                    .arg(mBorderDialog->textureFile());
        return options;
      }
    }
  }
  if (mOverlay->isChecked()) recipe.overlay = mOverlayDialog->overlay();
  recipe.highQuality = mHighQuality->isChecked();
  recipe.quality = mQuality;
  recipe.format = mFormat->currentData().toByteArray();
  options.deleteOriginals = mDeleteOriginals->isChecked();
  // The check runs on the fully filled options. On failure the error takes its message and
  // recipe.format is emptied.
  if (const TStatus status = TBatchConvert::check(options); !status) {
    error = status.message();
    recipe.format.clear();
  }
  return options;
}
