#pragma once

#include <QColor>
#include <QDialog>
#include <QImage>

class QCheckBox;
class QSpinBox;
class TColourButton;
class TEditPreview;

// "Rotate and Flip Image": a turn in degrees clockwise, flips, and the
// background of the corners a turn by an angle other than a quarter uncovers,
// with a preview of the picture.
class TdlgRotateFlip final : public QDialog {
  Q_OBJECT
 public:
  TdlgRotateFlip(QWidget* parent, const QImage& picture);
  int degrees() const;
  bool flipHorizontally() const;
  bool flipVertically() const;
  QColor background() const;
  TEditPreview* preview() const { return mPreview; }

 private:
  QSpinBox* mDegrees;
  QCheckBox* mHorizontal;
  QCheckBox* mVertical;
  TColourButton* mBackground;
  QWidget* mBackgroundRow;
  TEditPreview* mPreview;
};
