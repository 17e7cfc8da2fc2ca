#include "TdlgRotateFlip.h"

#include "TColourButton.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

TdlgRotateFlip::TdlgRotateFlip(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgRotateFlip"));
  setWindowTitle(tr("Rotate and Flip Image"));
  auto* layout = new QVBoxLayout(this);
  auto* turn = new QHBoxLayout;
  turn->addWidget(new QLabel(tr("Rotate it"), this));
  mDegrees = new QSpinBox(this);
  mDegrees->setObjectName(QStringLiteral("edtDegrees"));
  mDegrees->setRange(0, 360);
  turn->addWidget(mDegrees);
  turn->addWidget(new QLabel(tr("degrees clockwise"), this));
  layout->addLayout(turn);
  mHorizontal = new QCheckBox(tr("Flip it horizontally"), this);
  mVertical = new QCheckBox(tr("Flip it vertically"), this);
  layout->addWidget(mHorizontal);
  layout->addWidget(mVertical);
  mBackgroundRow = new QWidget(this);
  auto* row = new QHBoxLayout(mBackgroundRow);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new QLabel(tr("Background color:"), mBackgroundRow));
  mBackground = new TColourButton(Qt::white, tr("Background color:"), mBackgroundRow);
  row->addWidget(mBackground);
  layout->addWidget(mBackgroundRow);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // The background matters only for angles that are not quarter turns.
  connect(mDegrees, &QSpinBox::valueChanged, this,
          [this](int value) { mBackgroundRow->setVisible(value % 90 != 0); });
  mBackgroundRow->setVisible(false);
}

int TdlgRotateFlip::degrees() const {
  return mDegrees->value() % 360;
}

bool TdlgRotateFlip::flipHorizontally() const {
  return mHorizontal->isChecked();
}

bool TdlgRotateFlip::flipVertically() const {
  return mVertical->isChecked();
}

QColor TdlgRotateFlip::background() const {
  return mBackground->colour();
}
