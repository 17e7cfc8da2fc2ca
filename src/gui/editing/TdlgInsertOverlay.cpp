/*
 * A dialog that collects one text or picture overlay for the current image. The constructor builds
 * a single form: a text branch (caption, font, size, colour, optional solid background) and an
 * image branch (a file field with a browse button), then a position list with left/top boxes that
 * only the "Custom Position" entry enables. Nothing is read while the dialog runs; after it
 * closes, overlay() copies every field into a TImageOverlay::TOverlay, whichever branch is chosen.
 */
#include "TdlgInsertOverlay.h"

#include "TColourButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

TdlgInsertOverlay::TdlgInsertOverlay(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgInsertOverlay"));
  setWindowTitle(tr("Insert Text or Image"));
  auto* form = new QFormLayout(this);
  // The two radio buttons share this dialog as parent, so Qt's auto-exclusivity lets only one be
  // checked; text mode starts checked and overlay().text follows it.
  mTextMode = new QRadioButton(tr("Insert Text into the picture"), this);
  mTextMode->setObjectName(QStringLiteral("rbInsertText"));
  mTextMode->setChecked(true);
  form->addRow(mTextMode);
  mText = new QLineEdit(this);
  mText->setObjectName(QStringLiteral("edtInsertText"));
  mText->setToolTip(tr("%FILENAME%, %FILEDATE% and %DESCRIPTION% are replaced by the file's own."));
  form->addRow(tr("Insertion Text:"), mText);
  mText->setFocus();
  mFont = new QFontComboBox(this);
  mFont->setObjectName(QStringLiteral("cmbFontName"));
  mFont->setCurrentFont(QFont(QStringLiteral("Arial")));
  form->addRow(tr("Font Name:"), mFont);
  mSize = new QSpinBox(this);
  mSize->setObjectName(QStringLiteral("edtFontSize"));
  mSize->setRange(1, 1000);
  mSize->setValue(12);
  form->addRow(tr("Size:"), mSize);
  mColour = new TColourButton(Qt::black, tr("Color:"), this);
  form->addRow(tr("Color:"), mColour);
  mSolid = new QCheckBox(tr("Solid background"), this);
  mSolid->setObjectName(QStringLiteral("chkSolidBackground"));
  mBackground = new TColourButton(Qt::white, tr("Background color:"), this);
  form->addRow(mSolid, mBackground);
  mImageMode = new QRadioButton(tr("Insert an Image into the picture"), this);
  mImageMode->setObjectName(QStringLiteral("rbInsertImage"));
  form->addRow(mImageMode);
  auto* fileRow = new QHBoxLayout;
  mImageFile = new QLineEdit(this);
  mImageFile->setObjectName(QStringLiteral("edtInsertFile"));
  fileRow->addWidget(mImageFile);
  auto* open = new QPushButton(tr("Open..."), this);
  // Picking a file also switches to image mode. A cancelled file dialog returns an empty name and
  // changes neither the field nor the mode.
  connect(open, &QPushButton::clicked, this, [this] {
    const QString chosen = QFileDialog::getOpenFileName(this, tr("Filename:"), mImageFile->text());
    if (chosen.isEmpty()) return;
    mImageFile->setText(chosen);
    mImageMode->setChecked(true);
  });
  fileRow->addWidget(open);
  form->addRow(tr("Filename:"), fileRow);
  mPosition = new QComboBox(this);
  mPosition->setObjectName(QStringLiteral("cmbPosition"));
  // The item order must match TImageOverlay::TPosition, because overlay() casts the current index
  // straight to that enum and the default index is taken from BottomRight.
  mPosition->addItems({tr("Top Left"), tr("Top Center"), tr("Top Right"), tr("Bottom Left"),
                       tr("Bottom Center"), tr("Bottom Right"), tr("Custom Position")});
  mPosition->setCurrentIndex(static_cast<int>(TImageOverlay::TPosition::BottomRight));
  form->addRow(tr("Position:"), mPosition);
  auto* point = new QHBoxLayout;
  mLeft = new QSpinBox(this);
  mTop = new QSpinBox(this);
  for (QSpinBox* box : {mLeft, mTop}) {
    // The upper bound of 99999 only caps the spin boxes; nothing here checks the point against the
    // picture's size.
    box->setRange(0, 99999);
    point->addWidget(box);
  }
  form->addRow(tr("Left, top:"), point);
  // Left and top only matter for the custom position, so they are greyed out otherwise. Calling
  // the lambda once here sets their state for the initial BottomRight choice, before any index
  // change fires.
  const auto custom = [this] {
    const bool on = mPosition->currentIndex() == static_cast<int>(TImageOverlay::TPosition::Custom);
    mLeft->setEnabled(on);
    mTop->setEnabled(on);
  };
  connect(mPosition, &QComboBox::currentIndexChanged, this, custom);
  custom();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
}

// Every field is copied, including those of the branch not chosen; users of the result tell the
// branches apart by overlay.text.
TImageOverlay::TOverlay TdlgInsertOverlay::overlay() const {
  TImageOverlay::TOverlay overlay;
  overlay.text = mTextMode->isChecked();
  overlay.caption = mText->text();
  overlay.fontFamily = mFont->currentFont().family();
  overlay.pointSize = mSize->value();
  overlay.colour = mColour->colour();
  overlay.solidBackground = mSolid->isChecked();
  overlay.background = mBackground->colour();
  overlay.imageFile = mImageFile->text();
  overlay.position = static_cast<TImageOverlay::TPosition>(mPosition->currentIndex());
  overlay.left = mLeft->value();
  overlay.top = mTop->value();
  return overlay;
}
