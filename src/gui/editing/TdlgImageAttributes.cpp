/*
 * Builds the "Image Attributes" dialog: two spin boxes for the width and height, a combo box for
 * the colour depth and one spin box for the pixels per inch, all preset from the constructor's
 * arguments. After the dialog is accepted, the three accessors read the edited values straight
 * from these widgets.
 */
#include "TdlgImageAttributes.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Every number field here accepts 1 to 9999 and steps by 10. QSpinBox clamps the preset value, so
// a resolution of 0 shows as 1 and a width of 12000 shows as 9999.
QSpinBox* spinBox(QWidget* parent, const char* name, int value) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setRange(1, 9999);
  box->setSingleStep(10);
  box->setValue(value);
  return box;
}

}  // namespace

TdlgImageAttributes::TdlgImageAttributes(QWidget* parent, QSize size, TImageEffects::TColourDepth depth,
                                         int pixelsPerInch)
    : QDialog(parent) {
  setObjectName(QStringLiteral("dlgImageAttributes"));
  setWindowTitle(tr("Image Attributes"));
  auto* layout = new QVBoxLayout(this);
  auto* dimensions = new QGroupBox(tr("Image Dimensions:"), this);
  auto* sizeForm = new QFormLayout(dimensions);
  mWidth = spinBox(dimensions, "edtAttrWidth", size.width());
  mHeight = spinBox(dimensions, "edtAttrHeight", size.height());
  sizeForm->addRow(tr("Width (pixels):"), mWidth);
  sizeForm->addRow(tr("Height (pixels):"), mHeight);
  layout->addWidget(dimensions);
  auto* colour = new QGroupBox(tr("Color Depth:"), this);
  auto* colourLayout = new QVBoxLayout(colour);
  mDepth = new QComboBox(colour);
  mDepth->setObjectName(QStringLiteral("cmbColorDepth"));
  // The item order stands for the depth values. The depth is cast to an index here and back in
  // depth(), so any added or reordered item must keep the two in step.
  mDepth->addItems({tr("Monochrome"), tr("16 Color Image"), tr("256 Color Image"), tr("24-Bit Color Image")});
  mDepth->setCurrentIndex(static_cast<int>(depth));
  colourLayout->addWidget(mDepth);
  layout->addWidget(colour);
  auto* print = new QGroupBox(tr("Print Resolution:"), this);
  auto* printForm = new QFormLayout(print);
  mResolution = spinBox(print, "edtPixelsPerInch", pixelsPerInch);
  printForm->addRow(tr("Pixels per Inch:"), mResolution);
  layout->addWidget(print);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

QSize TdlgImageAttributes::pictureSize() const {
  return {mWidth->value(), mHeight->value()};
}

TImageEffects::TColourDepth TdlgImageAttributes::depth() const {
  return static_cast<TImageEffects::TColourDepth>(mDepth->currentIndex());
}

int TdlgImageAttributes::pixelsPerInch() const {
  return mResolution->value();
}
