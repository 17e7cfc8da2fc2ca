/*
 * Builds and runs the modal Custom Zoom dialog: a spin box and a slider kept equal through each
 * other's valueChanged signals, with ask returning the accepted spin-box value.
 */
#include "TdlgCustomZoom.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

TdlgCustomZoom::TdlgCustomZoom(int start, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgCustomZoom"));
  setWindowTitle(tr("Custom Zoom"));
  auto* layout = new QVBoxLayout(this);
  auto* question = new QLabel(tr("To what percentage shall the image be zoomed?"), this);
  layout->addWidget(question);
  mValue = new QSpinBox(this);
  mValue->setObjectName(QStringLiteral("spnZoom"));
  mValue->setRange(1, 10000);
  mValue->setSingleStep(10);
  mValue->setSuffix(QStringLiteral("%"));
  question->setBuddy(mValue);
  layout->addWidget(mValue);
  mSlider = new QSlider(Qt::Horizontal, this);
  mSlider->setObjectName(QStringLiteral("sldZoom"));
  mSlider->setRange(1, 200);
  layout->addWidget(mSlider);
  // The blocker keeps the slider's own signal from writing back into the spin box, so a value
  // above 200, e.g. 500, leaves the slider at its end while the spin box keeps 500.
  connect(mValue, &QSpinBox::valueChanged, this, [this](int value) {
    const QSignalBlocker quiet(mSlider);
    mSlider->setValue(value);
  });
  connect(mSlider, &QSlider::valueChanged, this, [this](int value) {
    const QSignalBlocker quiet(mValue);
    mValue->setValue(value);
  });
  // The spin box clamps a start outside 1 to 10,000, e.g. 0 becomes 1.
  mValue->setValue(start);
  mSlider->setValue(start);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // Selected so that typing replaces the start value.
  mValue->selectAll();
}

int TdlgCustomZoom::percent() const { return mValue->value(); }

int TdlgCustomZoom::ask(QWidget* parent, int start) {
  TdlgCustomZoom dialog(start, parent);
  return dialog.exec() == QDialog::Accepted ? dialog.percent() : -1;
}
