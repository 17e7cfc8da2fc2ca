#pragma once

#include <QDialog>
#include <QSize>

class QCheckBox;
class QSpinBox;

// "Image Resize Dialog": the new size in pixels and in percent (each pair
// follows the other), "Maintain Aspect Ratio of image" and "High Quality".
class TdlgImageResize final : public QDialog {
  Q_OBJECT
 public:
  TdlgImageResize(QWidget* parent, QSize current);
  QSize newSize() const;
  bool highQuality() const;
  // Both percentages at 100: nothing to do.
  bool unchanged() const;

 private:
  // One side changed (in pixels or percent): the other fields follow.
  void follow(bool width, bool percent);

  QSize mCurrent;
  QSpinBox* mWidth;
  QSpinBox* mHeight;
  QSpinBox* mWidthPercent;
  QSpinBox* mHeightPercent;
  QCheckBox* mAspect;
  QCheckBox* mQuality;
  bool mFollowing = false;
};
