#pragma once

#include "imaging/TImageEffects.h"

#include <QDialog>
#include <QSize>

class QComboBox;
class QSpinBox;

// "Image Attributes": the canvas size, the colour depth and the print
// resolution of the picture.
class TdlgImageAttributes final : public QDialog {
  Q_OBJECT
 public:
  TdlgImageAttributes(QWidget* parent, QSize size, TImageEffects::TColourDepth depth, int pixelsPerInch);
  QSize pictureSize() const;
  TImageEffects::TColourDepth depth() const;
  int pixelsPerInch() const;

 private:
  QSpinBox* mWidth;
  QSpinBox* mHeight;
  QComboBox* mDepth;
  QSpinBox* mResolution;
};
