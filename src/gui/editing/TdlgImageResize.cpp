/*
 * Builds the resize dialog, which links pixel and percent fields for both sides against the
 * original size kept in mCurrent. Editing any field runs follow(), which updates the partner field
 * of the same side and, while the aspect box is checked, both fields of the other side. newSize()
 * and unchanged() read the result once the dialog closes.
 */
#include "TdlgImageResize.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QScopedValueRollback>
#include <QSpinBox>

#include <cmath>

namespace {

QSpinBox* field(QWidget* parent, const char* name) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setRange(1, 9999);
  return box;
}

}  // namespace

TdlgImageResize::TdlgImageResize(QWidget* parent, QSize current) : QDialog(parent), mCurrent(current) {
  setObjectName(QStringLiteral("dlgImageResize"));
  setWindowTitle(tr("Image Resize Dialog"));
  auto* grid = new QGridLayout(this);
  mWidth = field(this, "edtWidth");
  mHeight = field(this, "edtHeight");
  mWidthPercent = field(this, "edtWidthPercent");
  mHeightPercent = field(this, "edtHeightPercent");
  grid->addWidget(new QLabel(tr("Width (pixels):"), this), 0, 0);
  grid->addWidget(mWidth, 0, 1);
  grid->addWidget(new QLabel(tr("Width (%):"), this), 0, 2);
  grid->addWidget(mWidthPercent, 0, 3);
  grid->addWidget(new QLabel(tr("Height (pixels):"), this), 1, 0);
  grid->addWidget(mHeight, 1, 1);
  grid->addWidget(new QLabel(tr("Height (%):"), this), 1, 2);
  grid->addWidget(mHeightPercent, 1, 3);
  mAspect = new QCheckBox(tr("Maintain Aspect Ratio of image"), this);
  mAspect->setChecked(true);
  grid->addWidget(mAspect, 2, 0, 1, 4);
  mQuality = new QCheckBox(tr("High Quality"), this);
  mQuality->setChecked(true);
  grid->addWidget(mQuality, 3, 0, 1, 4);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  grid->addWidget(buttons, 4, 0, 1, 4);
  // These values are set before the signals are connected, so filling the fields does not run
  // follow() against half-set fields.
  mWidth->setValue(current.width());
  mHeight->setValue(current.height());
  mWidthPercent->setValue(100);
  mHeightPercent->setValue(100);
  connect(mWidth, &QSpinBox::valueChanged, this, [this] { follow(true, false); });
  connect(mHeight, &QSpinBox::valueChanged, this, [this] { follow(false, false); });
  connect(mWidthPercent, &QSpinBox::valueChanged, this, [this] { follow(true, true); });
  connect(mHeightPercent, &QSpinBox::valueChanged, this, [this] { follow(false, true); });
}

// The setValue calls below fire valueChanged again. The mFollowing flag turns those nested calls
// into no-ops, and the rollback clears it on every return, including the early one.
void TdlgImageResize::follow(bool width, bool percent) {
  if (mFollowing) return;
  const QScopedValueRollback<bool> guard(mFollowing, true);
  QSpinBox* pixels = width ? mWidth : mHeight;
  QSpinBox* share = width ? mWidthPercent : mHeightPercent;
  // qMax(1, side) prevents division by zero when the original side is 0. Examples on an 800-pixel
  // width: 401 px gives 401*100/800 = 50 %, and 33 % gives lround(264.0) = 264 px.
  const int side = width ? mCurrent.width() : mCurrent.height();
  // Pixels from percent are rounded; percent from pixels is truncated.
  if (percent)
    pixels->setValue(static_cast<int>(std::lround(side * share->value() / 100.0)));
  else
    share->setValue(pixels->value() * 100 / qMax(1, side));
  // With the aspect box unchecked, only the edited side changes.
  if (!mAspect->isChecked()) return;
  QSpinBox* otherPixels = width ? mHeight : mWidth;
  QSpinBox* otherShare = width ? mHeightPercent : mWidthPercent;
  const int otherSide = width ? mCurrent.height() : mCurrent.width();
  // The ratio comes from the resulting pixels, not from the percent. For an 800x600 original, a
  // width of 400 gives a ratio of 0.5, so the height becomes lround(300.0) = 300. The other side's
  // percent is copied from this side rather than recomputed, so it can differ slightly from that
  // side's own pixel value.
  const double ratio = static_cast<double>(pixels->value()) / qMax(1, side);
  otherPixels->setValue(qMax(1, static_cast<int>(std::lround(otherSide * ratio))));
  otherShare->setValue(share->value());
}

QSize TdlgImageResize::newSize() const {
  return {mWidth->value(), mHeight->value()};
}

bool TdlgImageResize::highQuality() const {
  return mQuality->isChecked();
}

// This is true when neither side differs from the size the dialog opened with, for example after
// OK with no edits.
bool TdlgImageResize::unchanged() const {
  return newSize() == mCurrent;
}
