#pragma once

#include <QDialog>
#include <QImage>
#include <QRect>

class QComboBox;
class QLabel;
class QSpinBox;

// "Crop Image": the pixels to remove from each side of the picture, a
// ratio the area kept can be snapped to, and the picture with the part to
// be removed greyed.
class TdlgCrop final : public QDialog {
  Q_OBJECT
 public:
  // ratio: the remembered snap (-1 none, 0..3 the photo sizes and the screen).
  TdlgCrop(QWidget* parent, const QImage& picture, int ratio);
  // The area kept, in the picture's pixels.
  QRect kept() const;
  int ratio() const;

 private:
  void snap();
  void showArea();

  QImage mPicture;
  QSpinBox* mTop;
  QSpinBox* mLeft;
  QSpinBox* mRight;
  QSpinBox* mBottom;
  QComboBox* mRatio;
  QLabel* mShown;
  bool mSnapping = false;
};
