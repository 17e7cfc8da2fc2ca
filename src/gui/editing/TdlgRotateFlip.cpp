/*
 * A dialog for a clockwise turn and horizontal or vertical flips, with a preview. The background
 * colour row is shown only for angles that are not multiples of 90, the only case where corners
 * are uncovered. The preview's edit function runs the turn first and the flips after, using the
 * same getters a caller reads once the dialog is accepted.
 */
#include "TdlgRotateFlip.h"

#include "TColourButton.h"
#include "TEditPreview.h"
#include "imaging/TImageEffects.h"
#include "imaging/TImageTransform.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

TdlgRotateFlip::TdlgRotateFlip(QWidget* parent, const QImage& picture)
    : QDialog(parent), mPreview(new TEditPreview(picture, this)) {
  setObjectName(QStringLiteral("dlgRotateFlip"));
  setWindowTitle(tr("Rotate and Flip Image"));
  auto* layout = new QVBoxLayout(this);
  auto* turn = new QHBoxLayout;
  turn->addWidget(new QLabel(tr("Rotate it"), this));
  mDegrees = new QSpinBox(this);
  mDegrees->setObjectName(QStringLiteral("edtDegrees"));
  // The range includes 360 so the box can reach a full turn. degrees() maps it back to 0.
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
  layout->addWidget(mPreview->toggle());
  layout->addWidget(mPreview);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // The background matters only for angles that are not quarter turns.
  connect(mDegrees, &QSpinBox::valueChanged, this,
          [this](int value) { mBackgroundRow->setVisible(value % 90 != 0); });
  // The initial value 0 emits no valueChanged, so the row is hidden here by hand.
  mBackgroundRow->setVisible(false);
  // The preview makes the same steps as OK: the turn, then the flips.
  connect(mDegrees, &QSpinBox::valueChanged, mPreview, &TEditPreview::refresh);
  connect(mHorizontal, &QCheckBox::toggled, mPreview, &TEditPreview::refresh);
  connect(mVertical, &QCheckBox::toggled, mPreview, &TEditPreview::refresh);
  connect(mBackground, &TColourButton::colourChanged, mPreview, &TEditPreview::refresh);
  mPreview->setEdit([this](const QImage& small) {
    using TImageTransform::TTransform;
    const int angle = degrees();
    // Quarter turns, including 0, go through the lossless transform. Any other angle, such as 45,
    // is resampled by TImageEffects::rotate, which fills the uncovered corners with the chosen
    // background.
    QImage shown = angle % 90 == 0 ? TImageTransform::apply(small, TTransform::rotateClockwise(angle))
                                   : TImageEffects::rotate(small, angle, background());
    if (flipHorizontally()) shown = TImageTransform::apply(shown, TTransform::horizontalFlip());
    if (flipVertically()) shown = TImageTransform::apply(shown, TTransform::verticalFlip());
    return shown;
  });
}

int TdlgRotateFlip::degrees() const {
  // For example, 360 gives 0, and 270 stays 270.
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
