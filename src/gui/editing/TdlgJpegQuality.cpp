/*
 * A modal prompt for JPEG quality in the range 1 to 100. A slider and a spin box are linked both
 * ways so either can be used, and the spin box holds the value quality() returns. The "use as
 * default" box is shown only when offerDefault is true.
 */
#include "TdlgJpegQuality.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

TdlgJpegQuality::TdlgJpegQuality(QWidget* parent, int quality, bool offerDefault) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgJpegQuality"));
  setWindowTitle(tr("JPEG Quality Setting"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("JPEG quality (%):"), this));
  auto* row = new QHBoxLayout;
  auto* slider = new QSlider(Qt::Horizontal, this);
  slider->setRange(1, 100);
  mQuality = new QSpinBox(this);
  mQuality->setObjectName(QStringLiteral("edtJpegQuality"));
  mQuality->setRange(1, 100);
  // The two-way link does not loop forever: setValue with an unchanged value emits no
  // valueChanged, so each change goes back and forth once and stops.
  connect(slider, &QSlider::valueChanged, mQuality, &QSpinBox::setValue);
  connect(mQuality, &QSpinBox::valueChanged, slider, &QSlider::setValue);
  // The value is set after the connections so the slider follows it. An out-of-range caller value
  // is clamped, so 0 becomes 1 and 150 becomes 100.
  mQuality->setValue(qBound(1, quality, 100));
  row->addWidget(slider, 1);
  row->addWidget(mQuality);
  layout->addLayout(row);
  mDefault = new QCheckBox(tr("Use this setting as the default and do not ask again"), this);
  mDefault->setObjectName(QStringLiteral("chkJpegDefault"));
  // When hidden, the box stays unchecked, so useAsDefault() then returns false.
  mDefault->setVisible(offerDefault);
  layout->addWidget(mDefault);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // The number is selected so typing replaces it at once.
  mQuality->setFocus();
  mQuality->selectAll();
}

int TdlgJpegQuality::quality() const {
  return mQuality->value();
}

bool TdlgJpegQuality::useAsDefault() const {
  return mDefault->isChecked();
}
