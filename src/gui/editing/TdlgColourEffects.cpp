/*
 * A single dialog class serves two pages, chosen by TPage: colour adjustments (sliders and a gamma
 * spin box) or one effect with a strength. Only the chosen page's widgets are created; the other
 * page's pointers stay nullptr, and apply() and unchanged() branch on mPage before touching any of
 * them. Every control's change signal calls TEditPreview::refresh. The preview then calls back
 * into apply() through the function given to setEdit, so the same code produces both the preview
 * and the final result for the whole picture.
 */
#include "TdlgColourEffects.h"

#include "TEditPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QSlider>

// mPreview is created in the initializer list because slider() connects each new slider to it;
// mForm must likewise exist before the first slider() call.
TdlgColourEffects::TdlgColourEffects(QWidget* parent, TPage page, const QImage& picture)
    : QDialog(parent), mPage(page), mPreview(new TEditPreview(picture, this)) {
  setObjectName(page == TPage::Colours ? QStringLiteral("dlgAdjustColours")
                                       : QStringLiteral("dlgImageEffects"));
  setWindowTitle(page == TPage::Colours ? tr("Adjust Colours") : tr("Image Effects"));
  auto* layout = new QHBoxLayout(this);
  auto* side = new QWidget(this);
  mForm = new QFormLayout(side);
  if (page == TPage::Colours) {
    mBrightness = slider("sldBrightness", tr("Brightness:"), -100, 100, 0);
    mContrast = slider("sldContrast", tr("Contrast:"), -100, 100, 0);
    mSaturation = slider("sldSaturation", tr("Saturation:"), -100, 100, 0);
    mGamma = new QDoubleSpinBox(side);
    mGamma->setObjectName(QStringLiteral("edtGamma"));
    mGamma->setRange(0.1, 5);
    mGamma->setSingleStep(0.1);
    mGamma->setValue(1);
    connect(mGamma, &QDoubleSpinBox::valueChanged, mPreview, &TEditPreview::refresh);
    mForm->addRow(tr("Gamma:"), mGamma);
    mRed = slider("sldRed", tr("Red:"), -255, 255, 0);
    mGreen = slider("sldGreen", tr("Green:"), -255, 255, 0);
    mBlue = slider("sldBlue", tr("Blue:"), -255, 255, 0);
  } else {
    mEffect = new QComboBox(side);
    mEffect->setObjectName(QStringLiteral("cmbEffect"));
    // The combo index is later cast to TImageEffects::TEffect, so this item order must match that
    // enum.
    mEffect->addItems({tr("Blur"), tr("Emboss"), tr("Edge Detect"), tr("Sepia"), tr("Posterize"),
                       tr("Add Noise"), tr("Pixelate")});
    connect(mEffect, &QComboBox::currentIndexChanged, mPreview, &TEditPreview::refresh);
    mForm->addRow(tr("Effect:"), mEffect);
    mStrength = slider("sldStrength", tr("Strength:"), 1, 10, 3);
  }
  mForm->addRow(mPreview->toggle());
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  mForm->addRow(buttons);
  layout->addWidget(side);
  layout->addWidget(mPreview);
  // The lambda captures this, so the preview's edits always read the controls' current values.
  mPreview->setEdit([this](const QImage& small) { return apply(small); });
}

// Creates the slider, wires its changes to the preview refresh and adds it as a form row, so each
// control needs only one call.
QSlider* TdlgColourEffects::slider(const char* name, const QString& label, int low, int high, int value) {
  auto* slider = new QSlider(Qt::Horizontal, this);
  slider->setObjectName(QString::fromLatin1(name));
  slider->setRange(low, high);
  slider->setValue(value);
  connect(slider, &QSlider::valueChanged, mPreview, &TEditPreview::refresh);
  mForm->addRow(label, slider);
  return slider;
}

// Valid only on the Colours page, where these pointers are set. The braces fill TColourAdjust in
// field order.
TImageEffects::TColourAdjust TdlgColourEffects::adjust() const {
  return {mBrightness->value(), mContrast->value(), mSaturation->value(), mGamma->value(),
          mRed->value(),        mGreen->value(),    mBlue->value()};
}

QImage TdlgColourEffects::apply(const QImage& picture) const {
  if (mPage == TPage::Colours) return TImageEffects::adjustColours(picture, adjust());
  return TImageEffects::applyEffect(picture, static_cast<TImageEffects::TEffect>(mEffect->currentIndex()),
                                    mStrength->value());
}

// The page test comes first, so adjust() is never called on the Effects page; an effect is always
// reported as a change.
bool TdlgColourEffects::unchanged() const {
  return mPage == TPage::Colours && adjust().isIdentity();
}
