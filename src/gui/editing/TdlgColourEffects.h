#pragma once

#include "imaging/TImageEffects.h"

#include <QDialog>
#include <QImage>

class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QSlider;
class TEditPreview;

// "Adjust Colours" (brightness, contrast, saturation, gamma and each
// channel) or "Image Effects" (one effect and its strength), both with a
// preview of the picture.
class TdlgColourEffects final : public QDialog {
  Q_OBJECT
 public:
  enum class TPage { Colours, Effects };
  TdlgColourEffects(QWidget* parent, TPage page, const QImage& picture);
  // The edit chosen, for the whole picture.
  QImage apply(const QImage& picture) const;
  // Nothing would change.
  bool unchanged() const;
  TEditPreview* preview() const { return mPreview; }

 private:
  QSlider* slider(const char* name, const QString& label, int low, int high, int value);
  TImageEffects::TColourAdjust adjust() const;

  TPage mPage;
  TEditPreview* mPreview;
  QSlider* mBrightness = nullptr;
  QSlider* mContrast = nullptr;
  QSlider* mSaturation = nullptr;
  QDoubleSpinBox* mGamma = nullptr;
  QSlider* mRed = nullptr;
  QSlider* mGreen = nullptr;
  QSlider* mBlue = nullptr;
  QComboBox* mEffect = nullptr;
  QSlider* mStrength = nullptr;
  QFormLayout* mForm;
};
